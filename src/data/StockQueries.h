#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

class Database;
class QueryModel;

// Stock received from and returned to suppliers (SangInOut): the rows of a
// movement, the list of a period and its totals. The stock itself moves
// through SalesQueries::addToStock, as for sales.
class StockQueries
{
public:
    explicit StockQueries(Database &db) : m_db(db) {}

    // The kind of number held under Transaction::lockNumbering while
    // movements are written: a correction or deletion reads the stored row
    // under it, so two of them never both take the same effect back.
    static QString numbering() { return QStringLiteral("SangInOut"); }

    qint64 insertMovement(const QVariantMap &row); // checked like every write; returns Num
    std::optional<QSqlRecord> movement(qint64 num);
    // Price, quantity and amount of a movement; false when it is gone.
    bool updateMovement(qint64 num, double danga, double su, double outPay);
    bool removeMovement(qint64 num);

    // The list of the period from..to (date texts, bounds included); kind
    // "매입" or "반품" narrows it, empty or "전체" does not; a supplier code
    // narrows it when not empty. Ordered by date, then Num.
    void openList(QueryModel &model, const QString &kind, const QString &from, const QString &to,
                  const QString &comCode);
    struct Totals
    {
        double purchases = 0, returns = 0;
        double net() const { return purchases - returns; }
    };
    // Purchases and returns of the period and supplier, whatever the kind shown.
    Totals totals(const QString &from, const QString &to, const QString &comCode);

private:
    Database &m_db;
};
