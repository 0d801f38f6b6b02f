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
