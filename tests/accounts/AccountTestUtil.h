#pragma once
#include "data/Dm.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include <QSqlRecord>
#include <QStringList>

// Cash book fixtures: entries and codes put straight into the tables, the
// book read back whole, and a reference of what every balance must be.
namespace accounttest {

inline qint64 addEntry(Database &db, const QString &date, const QString &code, double in, double out,
                       const QString &text = QString(), const QString &name = QString())
{
    return db.insert(QStringLiteral("Account"), {{QStringLiteral("GDate"), date},
                                                 {QStringLiteral("GaejungCode"), code},
                                                 {QStringLiteral("GaejungName"), name.isEmpty() ? QStringLiteral("계정") + code : name},
                                                 {QStringLiteral("InOutText"), text},
                                                 {QStringLiteral("Inpay"), in},
                                                 {QStringLiteral("Outpay"), out}});
}

inline qint64 addCode(Database &db, const QString &code, const QString &name, const QString &kind)
{
    return db.insert(QStringLiteral("GaeJung"), {{QStringLiteral("GaejungCode"), code},
                                                 {QStringLiteral("GaejungName"), name},
                                                 {QStringLiteral("Gubun"), kind}});
}

// Every field of every entry, in Num order, as one text per entry.
inline QStringList dump(Database &db)
{
    QStringList r;
    for (const QSqlRecord &rec : db.records(QStringLiteral("SELECT * FROM \"Account\" ORDER BY \"Num\""))) {
        QStringList f;
        for (int i = 0; i < rec.count(); ++i)
            f << rec.fieldName(i).toLower() + QLatin1Char('=') + (rec.value(i).isNull() ? QStringLiteral("<null>") : rec.value(i).toString());
        r << f.join(QLatin1Char('|'));
    }
    return r;
}

// Balances by Num as stored.
inline QList<double> balances(Database &db)
{
    QList<double> r;
    for (const QSqlRecord &rec : db.records(QStringLiteral("SELECT \"Janpay\" FROM \"Account\" ORDER BY \"Num\"")))
        r << rec.value(0).toDouble();
    return r;
}

// What every balance must be, worked out apart from the code under test:
// book order is date, then Num.
inline QList<double> expectedBalances(Database &db)
{
    struct E
    {
        QString date;
        qint64 num;
        double delta;
    };
    QList<E> es;
    for (const QSqlRecord &rec : db.records(QStringLiteral("SELECT \"GDate\", \"Num\", \"Inpay\", \"Outpay\" FROM \"Account\"")))
        es.append({rec.value(0).toString(), rec.value(1).toLongLong(), rec.value(2).toDouble() - rec.value(3).toDouble()});
    std::sort(es.begin(), es.end(), [](const E &a, const E &b) { return a.date != b.date ? a.date < b.date : a.num < b.num; });
    QMap<qint64, double> byNum;
    double bal = 0;
    for (const E &e : es)
        byNum[e.num] = bal += e.delta;
    return byNum.values();
}

// Makes the engine refuse one kind of write to Account, as a full disk or a
// lost server would half-way through a posting. `when` is a trigger
// condition on NEW or OLD.
inline void failOn(Database &db, const QString &event, const QString &when)
{
    if (TestServer::active()) {
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION tamvo_forced_failure() RETURNS trigger AS $$ "
                               "BEGIN RAISE EXCEPTION 'forced failure'; END $$ LANGUAGE plpgsql"));
        db.exec(QStringLiteral("CREATE TRIGGER forced_failure BEFORE %1 ON \"Account\" FOR EACH ROW WHEN (%2) "
                               "EXECUTE FUNCTION tamvo_forced_failure()")
                    .arg(event, when));
    } else {
        db.exec(QStringLiteral("CREATE TRIGGER forced_failure BEFORE %1 ON \"Account\" FOR EACH ROW WHEN %2 "
                               "BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                    .arg(event, when));
    }
}

} // namespace accounttest
