#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

class Database;

// The sold, returned and given lines of a transaction (Sales), the stock
// they move (Sangpum.Jaego) and the scratch lines of an open dialog
// (SalesTmp).
class SalesQueries
{
public:
    explicit SalesQueries(Database &db) : m_db(db) {}

    // --- lines of a transaction ---
    void insertLine(const QVariantMap &row); // checked like every write
    // The lines of one transaction in one statement, in the order given.
    void insertLines(const QList<QVariantMap> &rows);
    // Every line of the transaction number, in the order written.
    QList<QSqlRecord> linesOf(const QString &salesCode);
    int removeLinesOf(const QString &salesCode);

    // --- stock ---
    // Jaego of the first product (in entry order) with this code, letter
    // case ignored, changes by delta (an empty count counts as 0). False
    // when no product has the code: nothing changes then.
    bool addToStock(const QString &sangCode, int delta);

    // --- the scratch lines (SalesTmp) ---
    void clearScratch();
    QList<QSqlRecord> scratchLines(); // in the order added
    qint64 addScratchLine(const QVariantMap &row);

private:
    Database &m_db;
};
