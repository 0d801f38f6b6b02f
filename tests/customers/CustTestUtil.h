/*
 * Free inline helpers in namespace custtest for the customer tests: they build a customer's value
 * map, insert Pay, Sales and Yeyak rows with fixed dates and amounts, count rows or fetch one
 * Gomast row, make the engine refuse updates, and look up named child widgets. They keep no state,
 * and each data helper acts only on the Database it is handed.
 */
#pragma once
// Shared fixture pieces of the customer tests.
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "common/Clock.h"
#include "data/Dm.h"

#include <QSqlRecord>
#include <QVariantMap>

namespace custtest {

// The number and name are inserted after more is copied, so they win over the same keys in more.
inline QVariantMap customer(const QString &gono, const QString &name, const QVariantMap &more = {})
{
    QVariantMap m = more;
    m.insert(QStringLiteral("Gono"), gono);
    m.insert(QStringLiteral("gName"), name);
    return m;
}

// Defaults make a sale of 10000 dated 2005-05-01, so rows of one customer differ by SalesCode
// unless the other arguments are given.
inline void addPay(Database &db, const QString &gono, const QString &code, const QString &kind = QStringLiteral("판매"),
                   const QString &date = QStringLiteral("2005-05-01"), double sum = 10000)
{
    db.insert(QStringLiteral("Pay"), {{QStringLiteral("Gono"), gono},
                                      {QStringLiteral("SalesCode"), code},
                                      {QStringLiteral("Gjong"), kind},
                                      {QStringLiteral("GDate"), date},
                                      {QStringLiteral("SumPay"), sum}});
}

inline void addSalesLine(Database &db, const QString &gono, const QString &code, const QString &name)
{
    db.insert(QStringLiteral("Sales"), {{QStringLiteral("Gono"), gono},
                                        {QStringLiteral("SalesCode"), code},
                                        {QStringLiteral("Gjong"), QStringLiteral("판매")},
                                        {QStringLiteral("SangName"), name},
                                        {QStringLiteral("Danga"), 5000.0},
                                        {QStringLiteral("Su"), 2},
                                        {QStringLiteral("SumPay"), 10000.0}});
}

inline void addYeyak(Database &db, const QString &gono, const QString &bigo)
{
    db.insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), gono},
                                        {QStringLiteral("GDate"), QStringLiteral("2005-05-01")},
                                        {QStringLiteral("YDate"), QStringLiteral("2005-05-20")},
                                        {QStringLiteral("Bigo"), bigo}});
}

// Reads the first column of the query's result as an int, which turns a null result into 0.
inline int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Gives an empty record when no row has that Gono, which tests check with isEmpty, and the first
// row when there are several.
inline QSqlRecord customerRow(Database &db, const QString &gono)
{
    const auto r = db.records(QStringLiteral("SELECT * FROM \"Gomast\" WHERE \"Gono\" = ?"), {gono});
    return r.isEmpty() ? QSqlRecord() : r.first();
}

// Makes the engine refuse every update of a `table` row for which `when`
// (a condition on OLD) holds, failing with `message`: a storage error in
// the middle of a posting, on either engine.
inline void refuseUpdates(Database &db, const QString &table, const QString &when, const QString &message)
{
    // The server needs a plpgsql function plus a row trigger, while SQLite gets a TEMP trigger
    // that lasts only as long as this connection. message is placed inside a quoted SQL literal,
    // so it must not hold a single quote, and when is pasted in as raw SQL. The names refuse and
    // refuse_update are fixed, so this can be set up once per database.
    if (db.isServer()) {
        db.exec(QStringLiteral("CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION '%1'; END $$")
                    .arg(message));
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON \"%1\" FOR EACH ROW WHEN (%2) "
                               "EXECUTE FUNCTION refuse_update()")
                    .arg(table, when));
    } else {
        db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON \"%1\" WHEN %2 "
                               "BEGIN SELECT RAISE(ABORT, '%3'); END")
                    .arg(table, when, message));
    }
}

// Finds a descendant by type and object name; a miss only warns and returns null, so callers must
// check the result before use.
template <class T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

} // namespace custtest
