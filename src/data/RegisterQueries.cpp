#include "RegisterQueries.h"
#include "Database.h"
#include "QueryModel.h"

std::optional<QString> RegisterQueries::lastSupplierCode()
{
    const Dialect &d = m_db.dialect();
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("SELECT \"Code\" FROM \"Company\" ORDER BY %1, %2 LIMIT 1")
            .arg(d.orderTerm(d.ci(QStringLiteral("Code")), true), d.orderTerm(QStringLiteral("\"Num\""), true)));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0).toString();
}

QString RegisterQueries::supplierName(const QString &code)
{
    return m_db
        .scalar(QStringLiteral("SELECT \"Sangho\" FROM \"Company\" WHERE %1 ORDER BY \"Num\" LIMIT 1")
                    .arg(m_db.dialect().ciEquals(QStringLiteral("Code"))),
                {code})
        .toString();
}

bool RegisterQueries::supplierExists(const QString &code)
{
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM \"Company\" WHERE %1")
                    .arg(m_db.dialect().ciEquals(QStringLiteral("Code"))),
                {code})
        .toLongLong() > 0;
}

void RegisterQueries::openSuppliersByName(QueryModel &model)
{
    const Dialect &d = m_db.dialect();
    // Trade names in plain text order, as the picker always listed them.
    model.setTable(QString());
    model.open(QStringLiteral("SELECT \"Code\" AS \"코드\", \"Sangho\" AS \"상호\" FROM \"Company\" ORDER BY %1, \"Num\"")
                   .arg(d.orderTerm(QStringLiteral("\"Sangho\""))));
}

QString RegisterQueries::greatestGiftCode()
{
    return m_db.scalar(QStringLiteral("SELECT MAX(\"SaunCode\") FROM \"Saunpum\"")).toString();
}
