#include "PayQueries.h"
#include "Database.h"
#include "DeletionLog.h"

#include <QSqlQuery>

namespace {
const QString kCustomerFields =
    QStringLiteral("\"Num\", \"Gono\", \"gName\", \"gLevel\", \"Outpay\", \"MiPay\", \"BonusJanPay\"");
} // namespace

// --- the daily counter ---

int PayQueries::takeDailyNumber(const QString &date)
{
    const QList<QSqlRecord> day = m_db.recordsKept(
        QStringLiteral("SELECT \"Num\", \"Cnt\" FROM \"SalesCode\" WHERE \"GDate\" = ? ORDER BY \"Num\" LIMIT 1"), {date});
    if (day.isEmpty()) {
        m_db.insertKept(QStringLiteral("SalesCode"), {{QStringLiteral("GDate"), date}, {QStringLiteral("Cnt"), 1}});
        return 1;
    }
    const int n = day.first().value(1).toInt() + 1;
    m_db.execKept(QStringLiteral("UPDATE \"SalesCode\" SET \"Cnt\" = ? WHERE \"Num\" = ?"), {n, day.first().value(0)}).finish();
    return n;
}

int PayQueries::dailyCount(const QString &date)
{
    return m_db
        .scalar(QStringLiteral("SELECT \"Cnt\" FROM \"SalesCode\" WHERE \"GDate\" = ? ORDER BY \"Num\" LIMIT 1"), {date})
        .toInt();
}

bool PayQueries::salesCodeUsed(const QString &salesCode)
{
    return !m_db.recordsKept(QStringLiteral("SELECT 1 FROM \"Pay\" WHERE \"SalesCode\" = ? LIMIT 1"), {salesCode}).isEmpty();
}

// --- the customer ---

std::optional<PayQueries::Customer> PayQueries::firstCustomer(const QString &where, const QVariant &param)
{
    const QList<QSqlRecord> r = m_db.recordsKept(
        QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 ORDER BY \"Num\" LIMIT 1").arg(kCustomerFields, where), {param});
    if (r.isEmpty())
        return std::nullopt;
    const QSqlRecord &c = r.first();
    Customer out;
    out.num = c.value(0).toLongLong();
    out.gono = c.value(1).toString();
    out.name = c.value(2).toString();
    out.level = c.value(3).toString();
    out.outpay = c.value(4).toDouble();
    out.unpaid = c.value(5).toDouble();
    out.points = c.value(6).toDouble();
    return out;
}

std::optional<PayQueries::Customer> PayQueries::customer(const QString &gono)
{
    return firstCustomer(m_db.dialect().ciEquals(QStringLiteral("Gono")), gono);
}

std::optional<PayQueries::Customer> PayQueries::customerByKey(qint64 num)
{
    return firstCustomer(QStringLiteral("\"Num\" = ?"), num);
}

void PayQueries::addToCustomer(qint64 num, double outpay, double points, double unpaid, const QString &visitDay)
{
    // Relative changes, so a total another writer stored meanwhile is kept.
    QStringList sets;
    QVariantList params;
    const struct
    {
        const char *field;
        double delta;
    } totals[] = {{"Outpay", outpay}, {"BonusJanPay", points}, {"MiPay", unpaid}};
    for (const auto &t : totals) {
        if (t.delta == 0)
            continue;
        sets << QStringLiteral("\"%1\" = COALESCE(\"%1\", 0) + ?").arg(QString::fromLatin1(t.field));
        params << t.delta;
    }
    if (!visitDay.isEmpty()) {
        sets << QStringLiteral("\"Incount\" = CASE WHEN COALESCE(\"LastDate\", '') < ? THEN COALESCE(\"Incount\", 0) + 1 "
                               "ELSE \"Incount\" END")
             << QStringLiteral("\"LastDate\" = CASE WHEN COALESCE(\"LastDate\", '') < ? THEN ? ELSE \"LastDate\" END");
        params << visitDay << visitDay << visitDay;
    }
    if (sets.isEmpty())
        return;
    params << num;
    m_db.execKept(QStringLiteral("UPDATE \"Gomast\" SET %1 WHERE \"Num\" = ?").arg(sets.join(QStringLiteral(", "))), params)
        .finish();
}

// --- transactions ---

qint64 PayQueries::insertPay(const QVariantMap &row)
{
    return m_db.insertKept(QStringLiteral("Pay"), row);
}

std::optional<QSqlRecord> PayQueries::payRow(qint64 num)
{
    const QList<QSqlRecord> r = m_db.records(QStringLiteral("SELECT * FROM \"Pay\" WHERE \"Num\" = ?"), {num});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

bool PayQueries::removePay(qint64 num)
{
    return DeletionLog(m_db).remove(QStringLiteral("Pay"), QStringLiteral("\"Num\" = ?"), {num}) > 0;
}

int PayQueries::removeRowsOfNumber(const QString &gono)
{
    // A customer without a number owns no rows: an empty number would
    // match the rows of every other customer without one.
    if (gono.trimmed().isEmpty())
        return 0;
    const QString where = m_db.dialect().ciEquals(QStringLiteral("Gono"));
    const int pays = DeletionLog(m_db).remove(QStringLiteral("Pay"), where, {gono});
    DeletionLog(m_db).remove(QStringLiteral("Sales"), where, {gono});
    m_db.remove(QStringLiteral("Yeyak"), where, {gono});
    return pays;
}

void PayQueries::removeCustomerRow(qint64 num)
{
    m_db.remove(QStringLiteral("Gomast"), QStringLiteral("\"Num\" = ?"), {num});
}
