// The cash book at 50,000 entries: recomputing every running balance,
// posting one entry (with its balances recomputed in the same transaction)
// early in the book, where every later balance moves, and at its end, and a
// period deletion with its carried-forward entry. With --server, the same on
// the PostgreSQL server named by TAMVO_TEST_PGHOST.
//   bench_cashbook [entries] [runs] [--server]
#include "BenchData.h"
#include "accounts/CashBook.h"
#include "common/TextUtil.h"
#include "data/AccountQueries.h"
#include "data/RowEditor.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

using namespace bench;

namespace {

// Entries spread over the days from 2004-01-01, several a day, in the order
// a shop writes them; balances left stale for the first recalculation.
void fill(Database &db, int entries)
{
    Transaction tx(db);
    const QString sql = QStringLiteral("INSERT INTO \"Account\" (\"GDate\", \"GaejungCode\", \"GaejungName\", "
                                       "\"InOutText\", \"Inpay\", \"Outpay\") VALUES (?, ?, ?, ?, ?, ?)");
    const QDate start(2004, 1, 1);
    for (int i = 0; i < entries; ++i) {
        const bool income = i % 3 == 0;
        db.execKept(sql, {DateText(start.addDays(i / 25)), income ? QStringLiteral("0001") : QStringLiteral("0002"),
                          income ? QStringLiteral("매출") : QStringLiteral("경비"), QStringLiteral("출납 %1").arg(i),
                          income ? 30000.0 + i % 7 * 1000 : 0.0, income ? 0.0 : 9000.0 + i % 5 * 500})
            .finish();
    }
    tx.commit();
}

RowEditor entryOn(const QString &date)
{
    return RowEditor::forInsert(QStringLiteral("Account"), {{QStringLiteral("GDate"), date},
                                                            {QStringLiteral("GaejungCode"), QStringLiteral("0002")},
                                                            {QStringLiteral("GaejungName"), QStringLiteral("경비")},
                                                            {QStringLiteral("InOutText"), QStringLiteral("벤치")},
                                                            {QStringLiteral("Inpay"), 0.0},
                                                            {QStringLiteral("Outpay"), 1000.0}});
}

void report(const char *what, std::vector<double> v)
{
    const Stats s = stats(std::move(v));
    std::printf("%-52s median %8.1f ms  p95 %8.1f ms  max %8.1f ms\n", what, s.median, s.p95, s.max);
}

} // namespace

int main(int argc, char **argv)
{
    const bool server = takeFlag(argc, argv, "--server");
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    BenchData data(server);
    Database db(QStringLiteral("cashbook"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    std::printf("%s, %d entries, %d runs each\n", qPrintable(data.engineName()), entries, runs);

    QElapsedTimer t;
    t.start();
    fill(db, entries);
    std::printf("%-52s %8.1f ms\n", "fill (not the program's path)", ms(t));

    CashBook book(db);
    t.restart();
    if (!book.recalc().ok())
        return 1;
    std::printf("%-52s %8.1f ms\n", "recalculation, every balance rewritten", ms(t));

    std::vector<double> same, early, late, del;
    for (int i = 0; i < runs; ++i) {
        t.restart();
        book.recalc();
        same.push_back(ms(t));
    }
    const QString last = db.scalar(QStringLiteral("SELECT MAX(\"GDate\") FROM \"Account\"")).toString();
    for (int i = 0; i < runs; ++i) {
        // Early in the book: every balance after it moves.
        RowEditor e = entryOn(QStringLiteral("2004-01-02"));
        t.restart();
        if (!book.post(e).ok())
            return 1;
        early.push_back(ms(t));
        RowEditor l = entryOn(last);
        t.restart();
        if (!book.post(l).ok())
            return 1;
        late.push_back(ms(t));
    }
    for (int i = 0; i < runs; ++i) {
        // One month each time, from the start of the book; the carried-forward
        // entry goes to the end, so the balances after the month all move.
        const QDate from = QDate(2004, 1, 1).addMonths(i);
        int before = AccountQueries(db).entryCount();
        t.restart();
        if (!book.deletePeriod(DateText(from), DateText(from.addMonths(1).addDays(-1)), last).ok())
            return 1;
        del.push_back(ms(t));
        if (i == 0)
            std::printf("period deletion removed %d entries\n", before + 1 - AccountQueries(db).entryCount());
    }
    report("recalculation, nothing to rewrite", same);
    report("post one entry early in the book (+ all balances)", early);
    report("post one entry at the end of the book", late);
    report("delete a month (sums, delete, carry, balances)", del);

    // The books agree with a balance worked out apart.
    double bal = 0;
    bool right = true;
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"Inpay\", \"Outpay\", \"Janpay\" FROM \"Account\" "
                                                         "ORDER BY \"GDate\", \"Num\""))) {
        bal += r.value(0).toDouble() - r.value(1).toDouble();
        right = right && r.value(2).toDouble() == bal;
    }
    std::printf("balances %s, %d entries\n", right ? "right" : "WRONG", AccountQueries(db).entryCount());
    return right ? 0 : 1;
}
