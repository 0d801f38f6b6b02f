// How each engine reads the transactions of a shop with 1,000,000 of them:
// the plan and the median time of a one-month range over Pay and over Sales
// (a sum, and every row in date order) and of the sold lines of one
// transaction (the detail view's own query, which must take an index and
// stay under 1 ms). Runs on SQLite, then on the PostgreSQL server named by
// TAMVO_TEST_PGHOST when there is one (a fresh schema, dropped afterwards
// unless --keep).
//   bench_plans [--sqlite-only] [--server-only] [--keep] [customers] [transactions]
#include "BenchData.h"
#include "data/QueryModel.h"
#include "data/TransactionQueries.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlRecord>

using namespace bench;

namespace {

// The plan as the engine prints it. PostgreSQL takes the values written
// in (it cannot prepare an EXPLAIN); they are generated dates and codes.
QStringList planOf(Database &db, const QString &sql, const QVariantList &params)
{
    QStringList lines;
    if (db.isServer()) {
        QString text = sql;
        for (const QVariant &p : params)
            text.replace(text.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + p.toString() + QLatin1Char('\''));
        for (const QSqlRecord &r : db.records(QStringLiteral("EXPLAIN ") + text))
            lines << r.value(0).toString();
    } else {
        for (const QSqlRecord &r : db.records(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
            lines << r.value(3).toString();
    }
    return lines;
}

void printPlan(const QString &title, const QStringList &plan)
{
    std::printf("  %s\n", qPrintable(title));
    for (const QString &l : plan)
        std::printf("      %s\n", qPrintable(l));
}

QVariantList monthRange(int i)
{
    const int m = i % 12 + 1;
    return {QStringLiteral("2005-%1-01").arg(m, 2, 10, QLatin1Char('0')),
            m == 12 ? QStringLiteral("2006-01-01") : QStringLiteral("2005-%1-01").arg(m + 1, 2, 10, QLatin1Char('0'))};
}

void runOn(bool server, bool keep, int customers, int transactions)
{
    BenchData data(server);
    if (keep)
        data.keepSchema();
    data.fill(customers, transactions);
    Database db(QStringLiteral("plans"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    const Dialect &d = db.dialect();
    QElapsedTimer t;

    // One month over Pay and over Sales, as period analysis reads them.
    for (const char *table : {"Pay", "Sales"}) {
        const QString range = QStringLiteral("FROM \"%1\" WHERE \"GDate\" >= ? AND \"GDate\" < ?").arg(QLatin1String(table));
        const QString sum = QStringLiteral("SELECT count(*), sum(\"SumPay\") ") + range;
        const QString rows = QStringLiteral("SELECT * ") + range + QStringLiteral(" ORDER BY ") +
                             d.orderTerm(QStringLiteral("\"GDate\"")) + QStringLiteral(", \"Num\"");
        std::vector<double> sums, reads;
        int inMonth = 0;
        for (int i = 0; i < 13; ++i) {
            t.start();
            const QList<QSqlRecord> r = db.records(sum, monthRange(i));
            sums.push_back(ms(t));
            inMonth = r.value(0).value(0).toInt();
        }
        for (int i = 0; i < 3; ++i) {
            t.start();
            db.records(rows, monthRange(i));
            reads.push_back(ms(t));
        }
        std::printf("one month of %s (%d rows): sum median %.1f ms, every row median %.1f ms\n", table, inMonth,
                    stats(sums).median, stats(reads).median);
        printPlan(sum, planOf(db, sum, monthRange(4)));
        printPlan(rows, planOf(db, rows, monthRange(4)));
    }

    // The sold lines of one transaction, through the detail view's query.
    {
        std::vector<double> v;
        QRandomGenerator rng(5);
        QString sql;
        int wrong = 0;
        for (int i = 0; i < 101; ++i) {
            int x = int(rng.bounded(transactions)) + 1;
            if (x % 7 == 0)
                x = x > 1 ? x - 1 : 1; // a sale, so it has a line
            QueryModel lines(db);
            t.start();
            TransactionQueries(db).openLinesOf(lines, salesCodeOf(x, transactions));
            v.push_back(ms(t));
            if (lines.rowCount() != 1)
                ++wrong;
            sql = lines.sqlText();
        }
        const Stats s = stats(v);
        std::printf("sold lines of one transaction: median %.3f ms, p95 %.3f ms, max %.3f ms (target < 1 ms)%s\n",
                    s.median, s.p95, s.max, wrong ? qPrintable(QStringLiteral("; %1 without their line").arg(wrong)) : "");
        const QStringList plan = planOf(db, sql, {salesCodeOf(12345, transactions)});
        printPlan(sql, plan);
        const bool indexed = plan.join(QLatin1Char('\n')).contains(db.isServer() ? QStringLiteral("Index Scan using")
                                                                                 : QStringLiteral("USING INDEX"));
        std::printf("  %s\n", indexed ? "on an index" : "NOT ON AN INDEX");
    }
}

} // namespace

int main(int argc, char **argv)
{
    const bool sqliteOnly = takeFlag(argc, argv, "--sqlite-only");
    const bool serverOnly = takeFlag(argc, argv, "--server-only");
    const bool keep = takeFlag(argc, argv, "--keep");
    QCoreApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int transactions = argc > 2 ? std::atoi(argv[2]) : 1000000;
    if (!serverOnly)
        runOn(false, false, customers, transactions);
    if (!sqliteOnly) {
        if (TestServer::active())
            runOn(true, keep, customers, transactions);
        else
            std::printf("no server: set TAMVO_TEST_PGHOST (and TAMVO_TEST_PGUSER) to run on PostgreSQL too\n");
    }
    return 0;
}
