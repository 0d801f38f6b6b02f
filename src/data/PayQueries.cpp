/*
 * Runs the SQL a money posting needs: taking the day's running number from the SalesCode counter
 * and making the transaction code from it, writing the Pay row and its Sales lines under that
 * code, reading and locking the customer row, applying relative changes to its totals, and
 * deleting a customer's rows. Statements repeated by every posting go through the kept calls of
 * Database. On a server, selects of rows about to change add FOR UPDATE and insertNumbered folds
 * counter, Pay row and lines into one statement; on SQLite each step runs on its own.
 */
#include "PayQueries.h"
#include "Database.h"
#include "DeletionLog.h"

#include "SalesQueries.h"

#include <QSqlQuery>

namespace {
// Appended to a SELECT of rows the transaction goes on to change: locked on
// the server until it ends. SQLite's writer is alone already.
QString forUpdate(const Database &db)
{
    // Empty on SQLite, so the same statement text serves both engines.
    return db.isServer() ? QStringLiteral(" FOR UPDATE") : QString();
}

// The order matters: firstCustomer reads these columns by position, Num at 0 through BonusJanPay
// at 6.
const QString kCustomerFields =
    QStringLiteral("\"Num\", \"Gono\", \"gName\", \"gLevel\", \"Outpay\", \"MiPay\", \"BonusJanPay\"");
} // namespace

// --- the daily counter ---

int PayQueries::takeDailyNumber(const QString &date)
{
    // One statement: the row lock it takes is the only wait between
    // counters, and it lasts from here to the commit.
    const QString bump = QStringLiteral("UPDATE \"SalesCode\" SET \"Cnt\" = COALESCE(\"Cnt\", 0) + 1 WHERE \"Num\" = "
                                        "(SELECT \"Num\" FROM \"SalesCode\" WHERE \"GDate\" = ? ORDER BY \"Num\" LIMIT 1) "
                                        "RETURNING \"Cnt\"");
    // Only the day's oldest counter row (lowest Num) is bumped if there are several; an empty
    // result means the day has none yet.
    QList<QSqlRecord> day = m_db.recordsKept(bump, {date});
    if (!day.isEmpty())
        return day.first().value(0).toInt();
    // The day's first number: its row is made under the numbering lock; a
    // counter that waited for it finds the row the other made.
    if (const QString lock = m_db.dialect().lockNumbering(numbering()); !lock.isEmpty()) {
        m_db.execKept(lock).finish();
        // Retried after the lock: a poster that made the row while this one waited leaves it to be
        // bumped, not duplicated.
        day = m_db.recordsKept(bump, {date});
        if (!day.isEmpty())
            return day.first().value(0).toInt();
    }
    // The new row starts at 1, which is the number returned.
    m_db.insertKept(QStringLiteral("SalesCode"), {{QStringLiteral("GDate"), date}, {QStringLiteral("Cnt"), 1}});
    return 1;
}

QString PayQueries::salesCode(const QString &date, int number)
{
    // Worked: date text YYYY-MM-DD with number 42 gives YYYYMMDD00042; the padding never cuts, so
    // 123456 stays six digits.
    return QString(date).remove(QLatin1Char('-')) + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

namespace {
// A bound value in a SELECT list as the server must type it to store it.
QString typedMark(const TableDef &t, const QString &field)
{
    const FieldDef *f = t.field(field);
    // A field the table lacks falls back to text.
    switch (f ? f->type : FieldType::Text) {
    case FieldType::Integer:
    case FieldType::Boolean:
        return QStringLiteral("CAST(? AS integer)");
    case FieldType::Float:
        return QStringLiteral("CAST(? AS double precision)");
    default:
        return QStringLiteral("CAST(? AS text)");
    }
}

QString quotedList(const QStringList &fields)
{
    QStringList q;
    // Names are wrapped in quotes as given, with no escaping.
    for (const QString &f : fields)
        q << QLatin1Char('"') + f + QLatin1Char('"');
    return q.join(QLatin1Char(','));
}
} // namespace

qint64 PayQueries::insertNumbered(const QString &date, QVariantMap &pay, QList<QVariantMap> &lines)
{
    const QString salesCodeField = QStringLiteral("SalesCode");
    // The Pay row and every line get the same code, and only once that code is fixed.
    const auto stamp = [&](const QString &code) {
        pay.insert(salesCodeField, code);
        for (QVariantMap &l : lines)
            l.insert(salesCodeField, code);
    };
    if (m_db.isServer()) {
        // The counter, the row and its lines in one statement: the counter
        // row is updated, the code made from it, the row written unless the
        // code is taken, the lines written with the row's code.
        pay.remove(salesCodeField);
        QList<QVariantMap> rows;
        for (QVariantMap l : std::as_const(lines)) {
            // The stale code is dropped from each line; the statement adds the Pay row's code
            // itself.
            l.remove(salesCodeField);
            rows << Database::checkValues(*FindTable(QStringLiteral("Sales")), l);
        }
        const QVariantMap p = Database::checkValues(*FindTable(QStringLiteral("Pay")), pay);
        bool sameFields = true;
        for (const QVariantMap &r : rows)
            sameFields = sameFields && !r.isEmpty() && r.keys() == rows.first().keys();
        if (sameFields) {
            // The first two marks take the date for the counter lookup and its hyphen-free text as
            // the code's prefix.
            QVariantList params{date, QString(date).remove(QLatin1Char('-'))};
            QStringList payMarks;
            for (auto it = p.begin(); it != p.end(); ++it) {
                payMarks << typedMark(*FindTable(QStringLiteral("Pay")), it.key());
                params << it.value();
            }
            // n bumps the counter, c makes the code with five-digit padding below 100000 as
            // salesCode does, and p writes the Pay row unless a unique key already holds the code.
            QString sql = QStringLiteral(
                              "WITH n AS (UPDATE \"SalesCode\" SET \"Cnt\" = COALESCE(\"Cnt\", 0) + 1 WHERE \"Num\" = "
                              "(SELECT \"Num\" FROM \"SalesCode\" WHERE \"GDate\" = ? ORDER BY \"Num\" LIMIT 1) RETURNING \"Cnt\"), "
                              "c AS (SELECT \"Cnt\", CAST(? AS text) || CASE WHEN \"Cnt\" < 100000 "
                              "THEN lpad(CAST(\"Cnt\" AS text), 5, '0') ELSE CAST(\"Cnt\" AS text) END AS code FROM n), "
                              "p AS (INSERT INTO \"Pay\" (%1,\"SalesCode\") SELECT %2, c.code FROM c "
                              "ON CONFLICT DO NOTHING RETURNING \"Num\", \"SalesCode\")")
                              .arg(quotedList(p.keys()), payMarks.join(QLatin1Char(',')));
            if (!rows.isEmpty()) {
                const QStringList fields = rows.first().keys();
                QStringList values, names;
                for (int i = 0; i < fields.size(); ++i)
                    names << QStringLiteral("c%1").arg(i);
                for (int k = 0; k < rows.size(); ++k) {
                    // Each VALUES row starts with its index, so ORDER BY v.ord writes the lines in
                    // the order given.
                    QStringList marks{QString::number(k)};
                    for (const QString &f : fields) {
                        marks << typedMark(*FindTable(QStringLiteral("Sales")), f);
                        params << rows[k].value(f);
                    }
                    values << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
                }
                // In the order given, as one by one they would be numbered.
                sql += QStringLiteral(", l AS (INSERT INTO \"Sales\" (%1,\"SalesCode\") SELECT v.%2, p.\"SalesCode\" "
                                      "FROM p CROSS JOIN (VALUES %3) AS v(ord,%4) ORDER BY v.ord RETURNING 1)")
                           .arg(quotedList(fields), names.join(QStringLiteral(", v.")), values.join(QLatin1Char(',')),
                                names.join(QLatin1Char(',')));
            }
            // The LEFT JOIN keeps c's row when p wrote nothing, so a taken code comes back as a
            // null Num rather than as no row; the lines join p and are then not written either.
            sql += QStringLiteral(" SELECT c.\"Cnt\", p.\"Num\", p.\"SalesCode\" FROM c LEFT JOIN p ON true");
            for (;;) {
                const QList<QSqlRecord> r = m_db.recordsKept(sql, params);
                // No row at all means n found no counter row; the loop below makes it.
                if (r.isEmpty())
                    break; // the day has no counter row yet
                if (!r.first().value(1).isNull()) {
                    stamp(r.first().value(2).toString());
                    return r.first().value(1).toLongLong();
                }
                // The code was taken: the counter has moved on, try the next.
            }
        }
    }
    // Taken for SQLite, for lines with differing fields and for a day without a counter row; a
    // code already used (a counter set back) loops to the next number, and the lines are written
    // only after their Pay row.
    for (;;) {
        const QString code = salesCode(date, takeDailyNumber(date));
        stamp(code);
        if (const qint64 num = insertPayIfNew(pay)) {
            SalesQueries(m_db).insertLines(lines);
            return num;
        }
    }
}

int PayQueries::dailyCount(const QString &date)
{
    // A day without a counter row gives a null value, which toInt turns into 0.
    return m_db
        .scalar(QStringLiteral("SELECT \"Cnt\" FROM \"SalesCode\" WHERE \"GDate\" = ? ORDER BY \"Num\" LIMIT 1"), {date})
        .toInt();
}

bool PayQueries::salesCodeUsed(const QString &salesCode)
{
    return !m_db.recordsKept(QStringLiteral("SELECT 1 FROM \"Pay\" WHERE \"SalesCode\" = ? LIMIT 1"), {salesCode}).isEmpty();
}

// --- the customer ---

std::optional<PayQueries::Customer> PayQueries::firstCustomer(const QString &where, const QVariant &param, bool toChange)
{
    // The condition holds one ? for param; ORDER BY Num LIMIT 1 picks the earliest entry when
    // several rows match, for example numbers differing only in case.
    const QList<QSqlRecord> r = m_db.recordsKept(
        QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 ORDER BY \"Num\" LIMIT 1%3")
            .arg(kCustomerFields, where, toChange ? forUpdate(m_db) : QString()),
        {param});
    if (r.isEmpty())
        return std::nullopt;
    const QSqlRecord &c = r.first();
    Customer out;
    out.num = c.value(0).toLongLong();
    out.gono = c.value(1).toString();
    out.name = c.value(2).toString();
    out.level = c.value(3).toString();
    // Null totals read as 0.
    out.outpay = c.value(4).toDouble();
    out.unpaid = c.value(5).toDouble();
    out.points = c.value(6).toDouble();
    return out;
}

std::optional<PayQueries::Customer> PayQueries::customer(const QString &gono)
{
    // ciEquals from the dialect makes the number compare without letter case on either engine.
    return firstCustomer(m_db.dialect().ciEquals(QStringLiteral("Gono")), gono);
}

std::optional<PayQueries::Customer> PayQueries::customerByKey(qint64 num)
{
    return firstCustomer(QStringLiteral("\"Num\" = ?"), num);
}

std::optional<PayQueries::Customer> PayQueries::customerToChange(const QString &gono)
{
    return firstCustomer(m_db.dialect().ciEquals(QStringLiteral("Gono")), gono, true);
}

std::optional<PayQueries::Customer> PayQueries::customerToChangeByKey(qint64 num)
{
    return firstCustomer(QStringLiteral("\"Num\" = ?"), num, true);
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
    // Worked: outpay 5000, points 0, unpaid -2000 set only Outpay and MiPay, binding 5000 then
    // -2000.
    for (const auto &t : totals) {
        if (t.delta == 0)
            continue;
        sets << QStringLiteral("\"%1\" = COALESCE(\"%1\", 0) + ?").arg(QString::fromLatin1(t.field));
        params << t.delta;
    }
    if (!visitDay.isEmpty()) {
        // A visit counts only when the stored LastDate sorts before visitDay as text, so a second
        // posting on the same day or a backdated one adds none; visitDay is bound once for each of
        // the three marks.
        sets << QStringLiteral("\"Incount\" = CASE WHEN COALESCE(\"LastDate\", '') < ? THEN COALESCE(\"Incount\", 0) + 1 "
                               "ELSE \"Incount\" END")
             << QStringLiteral("\"LastDate\" = CASE WHEN COALESCE(\"LastDate\", '') < ? THEN ? ELSE \"LastDate\" END");
        params << visitDay << visitDay << visitDay;
    }
    // Nothing to change means no statement runs.
    if (sets.isEmpty())
        return;
    // Num binds last because the WHERE mark follows all the SET marks.
    params << num;
    m_db.execKept(QStringLiteral("UPDATE \"Gomast\" SET %1 WHERE \"Num\" = ?").arg(sets.join(QStringLiteral(", "))), params)
        .finish();
}

// --- transactions ---

qint64 PayQueries::insertPay(const QVariantMap &row)
{
    return m_db.insertKept(QStringLiteral("Pay"), row);
}

qint64 PayQueries::insertPayIfNew(const QVariantMap &row)
{
    // Checked like every write; without a target both engines skip a row
    // a unique key already holds, and the transaction goes on.
    const QVariantMap v = Database::checkValues(*FindTable(QStringLiteral("Pay")), row);
    QStringList cols, marks;
    QVariantList params;
    for (auto it = v.begin(); it != v.end(); ++it) {
        cols << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        params << it.value();
    }
    QSqlQuery &q = m_db.execKept(QStringLiteral("INSERT INTO \"Pay\" (%1) VALUES (%2) ON CONFLICT DO NOTHING%3")
                                     .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')),
                                          m_db.dialect().returningKey(QStringLiteral("Num"))),
                                 params);
    qint64 num = 0;
    // On the server the new Num comes from the result row; on SQLite from lastInsertId when a row
    // was written. A skipped row gives 0 either way.
    if (m_db.isServer())
        num = q.next() ? q.value(0).toLongLong() : 0;
    else if (q.numRowsAffected() > 0)
        num = q.lastInsertId().toLongLong();
    // Releases the kept statement's result so its next use starts clean.
    q.finish();
    return num;
}

std::optional<QSqlRecord> PayQueries::payRow(qint64 num, bool toChange)
{
    // Reads every column; with toChange the row stays locked on a server until the transaction
    // ends.
    const QList<QSqlRecord> r = m_db.records(
        QStringLiteral("SELECT * FROM \"Pay\" WHERE \"Num\" = ?") + (toChange ? forUpdate(m_db) : QString()), {num});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

bool PayQueries::removePay(qint64 num)
{
    // True only when the deletion logged through DeletionLog removed at least one row.
    return DeletionLog(m_db).remove(QStringLiteral("Pay"), QStringLiteral("\"Num\" = ?"), {num}) > 0;
}

int PayQueries::removeRowsOfNumber(const QString &gono)
{
    // A customer without a number owns no rows: an empty number would
    // match the rows of every other customer without one.
    if (gono.trimmed().isEmpty())
        return 0;
    // The same case-blind condition and number serve all three deletes.
    const QString where = m_db.dialect().ciEquals(QStringLiteral("Gono"));
    const int pays = DeletionLog(m_db).remove(QStringLiteral("Pay"), where, {gono});
    DeletionLog(m_db).remove(QStringLiteral("Sales"), where, {gono});
    // Yeyak rows are deleted directly, not through DeletionLog as the Pay and Sales rows are.
    m_db.remove(QStringLiteral("Yeyak"), where, {gono});
    return pays;
}

void PayQueries::removeCustomerRow(qint64 num)
{
    // Deletes the Gomast row only; the customer's transactions are deleted by removeRowsOfNumber.
    m_db.remove(QStringLiteral("Gomast"), QStringLiteral("\"Num\" = ?"), {num});
}
