#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Database;

// One settlement result as the screen shows it: a header, one row per
// group and the total row "총계". Numbers are kept exact; the texts are
// formatted ",0" only for showing, and the totals add the exact values.
struct SettlementTable
{
    int kind = -1;
    QString caption;
    QStringList headers;
    int textColumns = 1;        // leading text columns, left-aligned
    int totalSpan = 1;          // columns the "총계" label spans
    QList<int> summedColumns;   // columns the total row adds up
    QList<QVariantList> rows;   // text for text columns, double for numbers
    QVector<double> totals;     // by column; 0 where not summed

    int columnCount() const { return int(headers.size()); }
    int rowCount() const { return int(rows.size()) + 1; } // with the total row
    bool isSummed(int column) const { return summedColumns.contains(column); }
    // The shown text of a cell; row rows.size() is the total row.
    QString text(int row, int column) const;
    // The exact number of a cell; invalid for text cells and unsummed total cells.
    QVariant number(int row, int column) const;
};

class Settlement
{
public:
    // Runs a kind over the period (kind 5 ignores it). Throws DbError.
    static SettlementTable run(Database &db, int kind, const QString &from, const QString &to);
    // The table of rows as the statement of that kind returns them.
    static SettlementTable fromRows(int kind, const QList<QVariantList> &rows);
    static QString totalCaption() { return QStringLiteral("총계"); }

private:
    static SettlementTable start(int kind);
    static void addRow(SettlementTable &t, const QVariantList &values);
    static void finish(SettlementTable &t);
};
