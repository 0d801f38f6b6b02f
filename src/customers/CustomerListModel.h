#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

class Database;

// The customer list in customer-number order, read a page at a time as the
// grid asks for rows, so drawing the first screen of 100,000 customers reads
// one page, and scrolling reads the next page by key from the last one.
// Finding the row of a number is a count on the number index.
class CustomerListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CustomerListModel(Database &db, QObject *parent = nullptr);

    // Gono, gName, gLevel, YbirthDay, YMarryDay, Sex, Nai, Email.
    static const QStringList &fields();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    // Recounts and forgets every page read (after a posting).
    void refresh();
    // Row of the first customer with this number (letter case ignored), -1
    // when none. The rows around it are read at once by their key, so
    // showing it needs no further reads.
    int rowOf(const QString &gono) const;
    QString gonoAt(int row) const;
    QVariant valueAt(int row, const QString &field) const;

    static constexpr int kPageSize = 128;
    int pagesRead() const { return m_pagesRead; } // pages fetched since construction

private:
    using Row = QVector<QVariant>; // queryFields(): the shown fields, then Num
    static const QStringList &queryFields();
    static int gonoColumn() { return 0; }
    static int numColumn() { return int(fields().size()); }
    const QVector<Row> *page(int p) const;
    void keepPage(int p, const QVector<Row> &rows) const;
    void readAround(int row, const QString &gono) const;
    QString middleKey() const;

    Database &m_db;
    int m_count = 0;
    mutable QHash<int, QVector<Row>> m_pages;
    mutable QList<int> m_recent; // most recently used last
    mutable QString m_middleKey;    // number at the middle row when the list had m_middleCount rows
    mutable int m_middleCount = -1; // -1: not read yet
    mutable int m_pagesRead = 0;
};
