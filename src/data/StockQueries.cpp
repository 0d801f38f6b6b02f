#include "StockQueries.h"
#include "TableDefs.h"
#include "Database.h"
#include "DeletionLog.h"
#include "QueryModel.h"

namespace {

const QString kPurchase = QStringLiteral("매입");
const QString kReturn = QStringLiteral("반품");

// The conditions every list and total shares, with their parameters.
QString periodWhere(const QString &comCode, QVariantList *params, const QString &from, const QString &to)
{
    QString where = QStringLiteral("\"GDate\" >= ? AND \"GDate\" <= ?");
    *params << from << to;
    if (!comCode.isEmpty()) {
        where += QStringLiteral(" AND \"ComCode\" = ?");
        *params << comCode;
    }
    return where;
}

} // namespace

qint64 StockQueries::insertMovement(const QVariantMap &row)
{
    return m_db.insertKept(QStringLiteral("SangInOut"), row);
}

std::optional<QSqlRecord> StockQueries::movement(qint64 num)
{
    const QList<QSqlRecord> r = m_db.records(QStringLiteral("SELECT * FROM \"SangInOut\" WHERE \"Num\" = ?"), {num});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

bool StockQueries::updateMovement(qint64 num, double danga, double su, double outPay)
{
    return m_db.update(QStringLiteral("SangInOut"),
                       {{QStringLiteral("Danga"), danga}, {QStringLiteral("Su"), su}, {QStringLiteral("OutPay"), outPay}},
                       QStringLiteral("\"Num\" = ?"), {num})
           > 0;
}

bool StockQueries::removeMovement(qint64 num)
{
    return DeletionLog(m_db).remove(QStringLiteral("SangInOut"), QStringLiteral("\"Num\" = ?"), {num}) > 0;
}

void StockQueries::openList(QueryModel &model, const QString &kind, const QString &from, const QString &to,
                            const QString &comCode)
{
    QVariantList params;
    QString where = periodWhere(comCode, &params, from, to);
    if (kind == kPurchase || kind == kReturn) {
        where += QStringLiteral(" AND \"GJong\" = ?");
        params << kind;
    }
    model.setTable(QStringLiteral("SangInOut"));
    // Ordered as the date index reads (through the dialect, so the server
    // walks the index instead of sorting).
    model.open(QStringLiteral("SELECT \"Num\", \"GJong\", \"GDate\", \"GWeek\", \"GTime\", \"SangCode\", \"Barcode\", "
                              "\"SangName\", \"Danga\", \"Su\", \"OutPay\" FROM \"SangInOut\" WHERE %1 %2")
                   .arg(where, m_db.dialect().orderByIndex(*FindTable(QStringLiteral("SangInOut")), QStringLiteral("iGDate"))),
               params);
}

StockQueries::Totals StockQueries::totals(const QString &from, const QString &to, const QString &comCode)
{
    QVariantList params;
    const QString where = periodWhere(comCode, &params, from, to);
    Totals t;
    for (const QSqlRecord &r : m_db.records(
             QStringLiteral("SELECT \"GJong\", SUM(\"OutPay\") FROM \"SangInOut\" WHERE %1 GROUP BY \"GJong\"").arg(where),
             params)) {
        if (r.value(0).toString() == kPurchase)
            t.purchases = r.value(1).toDouble();
        else if (r.value(0).toString() == kReturn)
            t.returns = r.value(1).toDouble();
    }
    return t;
}
