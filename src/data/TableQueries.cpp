#include "TableQueries.h"
#include "Database.h"
#include "QueryModel.h"

namespace {
const TableDef &known(const QString &table)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    return *t;
}
} // namespace

void TableQueries::openInIndexOrder(QueryModel &model, const QString &table, const QString &indexName)
{
    const TableDef &t = known(table);
    model.setTable(t.name);
    model.open(QStringLiteral("SELECT * FROM \"%1\" ").arg(t.name) + m_db.dialect().orderByIndex(t, indexName));
}

bool TableQueries::hasRow(const QString &table, qint64 key)
{
    const TableDef &t = known(table);
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?").arg(t.name, t.primaryKey), {key}).toInt() > 0;
}

void TableQueries::compactOnServer(const QString &table)
{
    const TableDef *t = FindTable(table);
    if (!t || !m_db.isServer())
        throw DbError(QStringLiteral("정리할 수 없는 자료입니다: %1").arg(table));
    // Plain statements, one at a time: VACUUM refuses to run inside a transaction.
    m_db.exec(QStringLiteral("VACUUM (ANALYZE) \"%1\"").arg(t->name));
    m_db.exec(QStringLiteral("REINDEX TABLE \"%1\"").arg(t->name));
}
