#include "RowStore.h"
#include "data/Database.h"

#include <QSqlRecord>

Outcome RowStore::save(const QString &table, qint64 &num, const QVariantMap &values)
{
    try {
        Transaction tx(m_db);
        qint64 saved = num;
        if (num == 0) {
            saved = m_db.insert(table, values);
        } else if (m_db.update(table, values, QStringLiteral("\"Num\" = ?"), {num}) == 0) {
            return Outcome::refused(QStringLiteral("수정하던 자료가 지워졌습니다.\r\r목록을 다시 확인하세요."));
        }
        tx.commit();
        num = saved;
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome RowStore::remove(const QString &table, qint64 num)
{
    try {
        m_db.remove(table, QStringLiteral("\"Num\" = ?"), {num});
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

QVariantMap RowStore::load(const QString &table, qint64 num, const QStringList &fields)
{
    const TableDef *t = FindTable(table);
    QVariantMap r;
    if (!t)
        return r;
    const QList<QSqlRecord> rows =
        m_db.records(QStringLiteral("SELECT * FROM \"%1\" WHERE \"Num\" = ?").arg(t->name), {num});
    if (rows.isEmpty())
        return r;
    for (const QString &f : fields)
        r.insert(f, rows.first().value(f));
    return r;
}
