#include "PrintQueries.h"
#include "Database.h"

std::optional<QSqlRecord> PrintQueries::transaction(const QString &salesCode)
{
    const QList<QSqlRecord> r = m_db.records(
        QStringLiteral("SELECT * FROM \"Pay\" WHERE \"SalesCode\" = ? AND \"Gjong\" IN ('판매', '반품') ORDER BY \"Num\" LIMIT 1"),
        {salesCode});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

QSqlRecord PrintQueries::shop()
{
    const QList<QSqlRecord> r = m_db.records(QStringLiteral("SELECT * FROM \"User\" ORDER BY \"No\" LIMIT 1"));
    return r.isEmpty() ? QSqlRecord() : r.first();
}

QList<QSqlRecord> PrintQueries::refillBarcodeLabels(const QList<QVariantMap> &rows)
{
    Transaction tx(m_db);
    m_db.remove(QStringLiteral("Barcode"), QString());
    for (const QVariantMap &r : rows)
        m_db.insert(QStringLiteral("Barcode"), r);
    QList<QSqlRecord> out =
        m_db.records(QStringLiteral("SELECT \"Barcode\", \"SangpumName\", \"Danga\" FROM \"Barcode\" ORDER BY \"Num\""));
    tx.commit();
    return out;
}
