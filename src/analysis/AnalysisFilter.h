#pragma once
#include "data/AnalysisQueries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One range condition of the analysis screen: low <= column <= high.
struct TMyCollectionItem
{
    QString Name;                       // the column's caption
    AnalysisQueries::Condition Filter;  // field and typed bounds
    QString FilterLabel;                // ("low <= 조건 <= high")
};

// The conditions of the current analysis, in the order they were given.
class TMyCollection
{
public:
    // A condition from the bounds as typed. Numbers are read after the
    // thousands separators are taken out ("-5,000" is -5000, "2.5" is 2.5);
    // an empty bound leaves that side open. Text that is not a number in a
    // number column, or no bound at all, gives nullopt and the reason in
    // *error.
    static std::optional<TMyCollectionItem> make(const QString &name, const QString &field, bool numeric,
                                                 const QString &low, const QString &high, QString *error);
    static QString labelOf(const QString &low, const QString &high);

    // Replaces a condition of the same Name, wherever it stands, by this one at the end.
    void add(const TMyCollectionItem &item);
    void clear() { m_items.clear(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    int count() const { return int(m_items.size()); }
    const QList<TMyCollectionItem> &items() const { return m_items; }
    QList<AnalysisQueries::Condition> conditions() const;
    // The lines of the condition panel: Name + "  :  " + FilterLabel.
    QStringList panelLines() const;

private:
    QList<TMyCollectionItem> m_items;
};
