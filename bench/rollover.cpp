// The yearly birthday roll-over over 100,000 customers, half of them with a
// lunar birthday. Run by hand: bench_rollover [--server] [customers]
// (--server: on the PostgreSQL server named by TAMVO_TEST_PGHOST).
// The anchor is one raw UPDATE of the same three columns of every customer.
#include "BenchData.h"
#include "calendar/BirthDayRollover.h"
#include "common/Clock.h"
#include "data/CreateDB.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool server = bench::takeFlag(argc, argv, "--server");
    const int customers = argc > 1 ? qMax(1, atoi(argv[1])) : 100000;
    Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));

    bench::BenchData data(server);
    Database db(QStringLiteral("bench"));
    db.open(AliasSource(QStringLiteral("Tamvo")));

    // Birthdays 1940-2009, every other one lunar; four in ten have an
    // anniversary, half of those lunar.
    QRandomGenerator rng(20240301);
    int lunarBirthdays = 0, anniversaries = 0, lunarAnniversaries = 0;
    {
        Transaction tx(db);
        for (int i = 0; i < customers; ++i) {
            const QDate birth(1940 + int(rng.bounded(70)), 1 + int(rng.bounded(12)), 1 + int(rng.bounded(28)));
            const bool lunar = i % 2 == 0;
            lunarBirthdays += lunar;
            QVariantMap row{{"Gono", QString("%1").arg(i + 1, 7, 10, QChar('0'))},
                            {"gName", QStringLiteral("고객")},
                            {"BirthDay", birth.toString("yyyy-MM-dd")},
                            {"BEm", lunar ? QStringLiteral("음") : QStringLiteral("양")}};
            if (rng.bounded(10) < 4) {
                const bool lunarMarry = rng.bounded(2) == 0;
                ++anniversaries;
                lunarAnniversaries += lunarMarry;
                row.insert("MarryDay", birth.addYears(25 + int(rng.bounded(10))).toString("yyyy-MM-dd"));
                row.insert("MEm", lunarMarry ? QStringLiteral("음") : QStringLiteral("양"));
            }
            db.insert("Gomast", row);
        }
        tx.commit();
    }

    // The rule alone, without the database: as the pass runs it (each
    // lunar answer converted once and reused), and with one converter call
    // per date for comparison.
    QElapsedTimer t;
    {
        QSqlQuery q = db.exec("SELECT BirthDay, BEm, MarryDay, MEm FROM Gomast ORDER BY Num");
        QList<QStringList> rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()};

        TSolarLunar converter(ClockToday);
        BirthDayRollover rule(db, converter);
        t.start();
        for (const QStringList &r : rows)
            rule.compute(r[0], r[1], r[2], r[3]);
        double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("rule as the pass runs it:       %8.0f ms  %9.0f customers/s\n", ms, customers / ms * 1000);

        TSolarLunar plain(ClockToday);
        t.start();
        for (const QStringList &r : rows) {
            plain.ThisYearDate(r[0].toStdString(), r[1].toStdString());
            if (!r[2].isEmpty())
                plain.ThisYearDate(r[2].toStdString(), r[3].toStdString());
        }
        ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("one converter call per date:    %8.0f ms  %9.0f customers/s\n", ms, customers / ms * 1000);
    }

    TSolarLunar converter(ClockToday);
    BirthDayRollover rollover(db, converter);
    int last = 0;
    t.start();
    const int n = rollover.run([&](int done, int) { last = done; });
    const double ms = double(t.nsecsElapsed()) / 1e6;

    // The anchor: the same columns of every customer in one raw statement.
    t.start();
    {
        Transaction tx(db);
        db.exec(QStringLiteral("UPDATE \"Gomast\" SET \"YbirthDay\" = \"BirthDay\", \"YMarryDay\" = \"MarryDay\", "
                               "\"Nai\" = COALESCE(\"Nai\", 0) + 1"));
        tx.commit();
    }
    const double raw = double(t.nsecsElapsed()) / 1e6;

    std::printf("engine %s, customers %d: lunar birthdays %d, anniversaries %d (lunar %d)\n",
                qPrintable(data.engineName()), customers, lunarBirthdays, anniversaries, lunarAnniversaries);
    std::printf("whole roll-over pass:           %8.0f ms  %9.0f customers/s  (%d done, progress %d)\n", ms,
                n / ms * 1000, n, last);
    std::printf("raw UPDATE of every customer:   %8.0f ms\n", raw);
    std::printf("target: under 1500 ms for 100000 customers -> %s\n",
                customers == 100000 ? (ms < 1500 ? "met" : "NOT met") : "n/a");
    std::printf("roll-over / raw update = %.2f\n", ms / raw);
    return 0;
}
