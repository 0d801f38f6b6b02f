/*
 * Reads a customer by number with a case-insensitive match on Gono, raises that customer's
 * IssueCnt inside a transaction, and reads the shop title from the first Setup row by No; each
 * call goes through the shared Database and its dialect.
 */
#include "CardQueries.h"
#include "Database.h"

#include <QSqlRecord>

std::optional<CardQueries::Customer> CardQueries::customer(const QString &gono)
{
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("SELECT \"Gono\", \"gName\", \"IssueCnt\", \"BonusJanPay\" FROM \"Gomast\" WHERE %1 "
                       "ORDER BY \"Num\" LIMIT 1")
            .arg(m_db.dialect().ciEquals(QStringLiteral("Gono"))),
        {gono});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &r = rows.first();
    return Customer{r.value(0).toString(), r.value(1).toString(), r.value(2).toInt(), r.value(3).toDouble()};
}

std::optional<int> CardQueries::bumpIssueCount(const QString &gono)
{
    Transaction tx(m_db);
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("SELECT \"Num\", \"IssueCnt\" FROM \"Gomast\" WHERE %1 ORDER BY \"Num\" LIMIT 1")
            .arg(m_db.dialect().ciEquals(QStringLiteral("Gono"))),
        {gono});
    if (rows.isEmpty())
        return std::nullopt;
    // The count is read and rewritten inside the same transaction, and the update is keyed on Num,
    // so only the first matching row (lowest Num) changes even when several rows share the number.
    const int next = rows.first().value(1).toInt() + 1;
    m_db.exec(QStringLiteral("UPDATE \"Gomast\" SET \"IssueCnt\" = ? WHERE \"Num\" = ?"),
              {next, rows.first().value(0).toLongLong()});
    tx.commit();
    return next;
}

QString CardQueries::cardTitle()
{
    return m_db.scalar(QStringLiteral("SELECT \"Title\" FROM \"Setup\" ORDER BY \"No\" LIMIT 1")).toString();
}
