#include "AccountQueries.h"
#include "Database.h"
#include "DeletionLog.h"
#include "QueryModel.h"

namespace {
const QString kPeriod = QStringLiteral("\"GDate\" >= ? AND \"GDate\" <= ?");

AccountQueries::Line lineOf(const QSqlRecord &r)
{
    AccountQueries::Line l;
    l.date = r.value(QStringLiteral("GDate")).toString();
    l.code = r.value(QStringLiteral("GaejungCode")).toString();
    l.name = r.value(QStringLiteral("GaejungName")).toString();
    l.text = r.value(QStringLiteral("InOutText")).toString();
    l.in = r.value(QStringLiteral("Inpay")).toDouble();
    l.out = r.value(QStringLiteral("Outpay")).toDouble();
    l.balance = r.value(QStringLiteral("Janpay")).toDouble();
    return l;
}
} // namespace

std::optional<QSqlRecord> AccountQueries::entry(qint64 num)
{
    const QList<QSqlRecord> r = m_db.records(QStringLiteral("SELECT * FROM \"Account\" WHERE \"Num\" = ?"), {num});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

bool AccountQueries::removeEntry(qint64 num)
{
    return DeletionLog(m_db).remove(QStringLiteral("Account"), QStringLiteral("\"Num\" = ?"), {num}) > 0;
}

int AccountQueries::entryCount()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Account\"")).toInt();
}

void AccountQueries::openList(QueryModel &model, const QString &from, const QString &to)
{
    model.setTable(QStringLiteral("Account"));
    model.open(QStringLiteral("SELECT * FROM \"Account\" WHERE %1 ORDER BY \"GDate\", \"Num\"").arg(kPeriod), {from, to});
}

double AccountQueries::balanceBefore(const QString &from)
{
    return m_db.scalar(QStringLiteral("SELECT SUM(COALESCE(\"Inpay\", 0) - COALESCE(\"Outpay\", 0)) FROM \"Account\" "
                                      "WHERE \"GDate\" < ?"),
                       {from})
        .toDouble();
}

AccountQueries::Totals AccountQueries::totals(const QString &from, const QString &to)
{
    Totals t;
    const QList<QSqlRecord> r = m_db.records(
        QStringLiteral("SELECT SUM(\"Inpay\"), SUM(\"Outpay\") FROM \"Account\" WHERE %1").arg(kPeriod), {from, to});
    if (!r.isEmpty()) {
        t.in = r.first().value(0).toDouble();
        t.out = r.first().value(1).toDouble();
    }
    return t;
}

int AccountQueries::recalcBalances(const QString &from, const Progress &progress)
{
    const QString delta = QStringLiteral("COALESCE(\"Inpay\", 0) - COALESCE(\"Outpay\", 0)");
    double base = 0;
    QString where;
    QVariantList params;
    if (!from.isEmpty()) {
        base = m_db.scalar(QStringLiteral("SELECT SUM(%1) FROM \"Account\" WHERE \"GDate\" < ?").arg(delta), {from}).toDouble();
        where = QStringLiteral("WHERE \"GDate\" >= ?");
        params << from;
    }
    const int total = progress ? m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Account\" %1").arg(where), params).toInt() : 0;
    if (progress)
        progress(0, total);
    // One statement: the running sum in book order (date, then Num), written
    // only where the stored balance differs.
    QSqlQuery q = m_db.exec(
        QStringLiteral("UPDATE \"Account\" SET \"Janpay\" = r.run FROM ("
                       "SELECT \"Num\", CAST(? AS DOUBLE PRECISION) + SUM(%1) OVER (ORDER BY \"GDate\", \"Num\" "
                       "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS run FROM \"Account\" %2) r "
                       "WHERE \"Account\".\"Num\" = r.\"Num\" AND (\"Account\".\"Janpay\" IS NULL OR \"Account\".\"Janpay\" <> r.run)")
            .arg(delta, where),
        QVariantList{base} + params);
    if (progress)
        progress(total, total);
    return q.numRowsAffected();
}

QString AccountQueries::entryDate(qint64 num)
{
    return m_db.scalar(QStringLiteral("SELECT \"GDate\" FROM \"Account\" WHERE \"Num\" = ?"), {num}).toString();
}

AccountQueries::Totals AccountQueries::removePeriod(const QString &from, const QString &to, int *removed)
{
    const Totals t = totals(from, to);
    const int n = DeletionLog(m_db).remove(QStringLiteral("Account"), kPeriod, {from, to});
    if (removed)
        *removed = n;
    return t;
}

QStringList AccountQueries::usedCodes()
{
    QStringList codes;
    for (const QSqlRecord &r : m_db.records(QStringLiteral("SELECT \"GaejungCode\" FROM \"GaeJung\" UNION "
                                                           "SELECT \"GaejungCode\" FROM \"Account\"")))
        if (!r.value(0).isNull())
            codes << r.value(0).toString();
    return codes;
}

int AccountQueries::entriesWithCode(const QString &code)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Account\" WHERE \"GaejungCode\" = ?"), {code}).toInt();
}

std::optional<QSqlRecord> AccountQueries::codeRow(const QString &code)
{
    const QList<QSqlRecord> r = m_db.records(
        QStringLiteral("SELECT * FROM \"GaeJung\" WHERE \"GaejungCode\" = ? ORDER BY \"Num\""), {code});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

void AccountQueries::openCodes(QueryModel &model)
{
    model.setTable(QStringLiteral("GaeJung"));
    model.open(QStringLiteral("SELECT * FROM \"GaeJung\" ORDER BY \"GaejungCode\", \"Num\""));
}

QList<AccountQueries::Line> AccountQueries::ledger(const QString &from, const QString &to)
{
    QList<Line> r;
    for (const QSqlRecord &rec : m_db.records(
             QStringLiteral("SELECT \"GDate\", \"GaejungCode\", \"GaejungName\", \"InOutText\", \"Inpay\", \"Outpay\", "
                            "\"Janpay\" FROM \"Account\" WHERE %1 ORDER BY \"GDate\", \"Num\"")
                 .arg(kPeriod),
             {from, to}))
        r << lineOf(rec);
    return r;
}

QList<AccountQueries::Line> AccountQueries::totalsByAccount(const QString &from, const QString &to)
{
    QList<Line> r;
    for (const QSqlRecord &rec : m_db.records(
             QStringLiteral("SELECT \"GaejungCode\", \"GaejungName\", SUM(\"Inpay\") AS \"Inpay\", "
                            "SUM(\"Outpay\") AS \"Outpay\" FROM \"Account\" WHERE %1 "
                            "GROUP BY \"GaejungCode\", \"GaejungName\" ORDER BY \"GaejungCode\", \"GaejungName\"")
                 .arg(kPeriod),
             {from, to}))
        r << lineOf(rec);
    return r;
}

QList<AccountQueries::Line> AccountQueries::ledgerByAccount(const QString &from, const QString &to)
{
    // Only entries booked to a registered code, under the register's name:
    // an unregistered code (the carried-forward "0000" among them) has no
    // account to list it under. A code registered twice still lists once.
    QList<Line> r;
    for (const QSqlRecord &rec : m_db.records(
             QStringLiteral("SELECT a.\"GDate\", a.\"GaejungCode\", "
                            "(SELECT g.\"GaejungName\" FROM \"GaeJung\" g "
                            "WHERE g.\"GaejungCode\" = a.\"GaejungCode\" ORDER BY g.\"Num\" LIMIT 1) AS \"GaejungName\", "
                            "a.\"InOutText\", a.\"Inpay\", a.\"Outpay\", a.\"Janpay\" FROM \"Account\" a "
                            "WHERE a.\"GDate\" >= ? AND a.\"GDate\" <= ? "
                            "AND EXISTS (SELECT 1 FROM \"GaeJung\" g WHERE g.\"GaejungCode\" = a.\"GaejungCode\") "
                            "ORDER BY a.\"GaejungCode\", a.\"GDate\", a.\"Num\""),
             {from, to}))
        r << lineOf(rec);
    return r;
}
