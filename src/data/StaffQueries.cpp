#include "StaffQueries.h"
#include "Database.h"

int StaffQueries::count()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Damdang\"")).toInt();
}

QStringList StaffQueries::names()
{
    QStringList r;
    for (const QSqlRecord &rec : m_db.records(QStringLiteral("SELECT \"dName\" FROM \"Damdang\" ORDER BY \"Num\"")))
        r << rec.value(0).toString();
    return r;
}

std::optional<StaffQueries::Login> StaffQueries::staffForLogin(const QString &name)
{
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("SELECT \"Num\", \"Passwd\", \"Level\" FROM \"Damdang\" WHERE %1 ORDER BY \"Num\" LIMIT 1")
            .arg(m_db.dialect().ciEquals(QStringLiteral("dName"))),
        {name});
    if (rows.isEmpty())
        return std::nullopt;
    return Login{rows.first().value(0).toLongLong(), rows.first().value(1).toString(), rows.first().value(2).toString()};
}

bool StaffQueries::hasPassword(qint64 num)
{
    return !m_db.scalar(QStringLiteral("SELECT \"Passwd\" FROM \"Damdang\" WHERE \"Num\" = ?"), {num})
                .toString()
                .trimmed()
                .isEmpty();
}

QSqlRecord StaffQueries::entryRow(qint64 num)
{
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("SELECT \"Num\", \"dName\", \"Level\", \"BirthDay\", \"Em\", \"YBirthDay\", \"Tel1\", \"Tel2\", "
                       "\"handphone\" FROM \"Damdang\" WHERE \"Num\" = ?"),
        {num});
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

bool StaffQueries::mustChangePassword(qint64 num)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"PasswdReset\" WHERE \"DamdangNum\" = ?"), {num}).toInt() > 0;
}

void StaffQueries::setMustChangePassword(qint64 num, bool mustChange)
{
    Transaction tx(m_db);
    m_db.remove(QStringLiteral("PasswdReset"), QStringLiteral("\"DamdangNum\" = ?"), {num});
    if (mustChange)
        m_db.insert(QStringLiteral("PasswdReset"), {{QStringLiteral("DamdangNum"), num}});
    tx.commit();
}

void StaffQueries::setOwnPassword(qint64 num, const QString &hash)
{
    Transaction tx(m_db);
    if (m_db.update(QStringLiteral("Damdang"), {{QStringLiteral("Passwd"), hash}}, QStringLiteral("\"Num\" = ?"), {num}) != 1)
        throw DbError(QStringLiteral("담당자를 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    m_db.remove(QStringLiteral("PasswdReset"), QStringLiteral("\"DamdangNum\" = ?"), {num});
    tx.commit();
}
