// Two counters posting sales on one PostgreSQL server at once, against one
// counter alone: each counter is a process of its own (this program started
// again with --counter) posting 3-line sales to customers and products
// picked at random, as fast as it can. Prints the sales per second of each
// run, how long the statement that takes the transaction number runs alone
// and beside the other counter (the difference is the wait for the other's
// number, as a share of a posting) and checks the totals: every number of
// the day once and none skipped, the stock and the customers' sales totals
// moved by exactly what was posted. Targets: two counters at least 1.5
// times one on 2 cores, and the wait under 10% of a posting. The last line
// is the ratio.
//   bench_counters --server [sales per counter] [customers] [products]
// (products 3: every sale sells the same three, the busiest case.)
#include "BenchData.h"
#include "common/Clock.h"
#include "data/Alias.h"
#include "sales/PostingService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstring>
#include <memory>

using namespace bench;

namespace {

const QString kDay = QStringLiteral("2006-01-02");

QString productCode(int k)
{
    return QStringLiteral("P%1").arg(k + 1, 4, 10, QLatin1Char('0'));
}

double unitPrice(int k)
{
    return 1000.0 * (1 + k % 20);
}

// Sales of one counter: three different products, 1 to 3 of each, part by
// card. Counter `which` of `of` takes every of-th customer.
SaleInput saleFor(QRandomGenerator &rng, int which, int of, int customers, int products)
{
    SaleInput in;
    const int mine = qMax(1, customers / of);
    in.gono = gono(int(rng.bounded(mine)) * of + which + 1);
    in.date = kDay;
    double due = 0;
    QList<int> picked;
    while (picked.size() < qMin(3, products)) {
        const int k = int(rng.bounded(products));
        if (!picked.contains(k))
            picked << k;
    }
    for (int k : picked) {
        SaleLine l;
        l.sangCode = productCode(k);
        l.barcode = QStringLiteral("880") + l.sangCode;
        l.sangName = QStringLiteral("상품 ") + l.sangCode;
        l.inPay = unitPrice(k) / 2;
        l.danga = unitPrice(k);
        l.su = 1 + rng.bounded(3);
        due += l.amount();
        in.lines << l;
    }
    in.card = 1000.0;
    in.cash = due - 1000;
    return in;
}

// The counter process: connects, says READY, waits for "go", posts and
// says what it posted and how long each part took.
int runCounter(const QString &aliasFile, int which, int of, int sales, int customers, int products)
{
    AliasConfig::setConfigFile(aliasFile);
    Database db(QStringLiteral("counter"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    PostingService service(db, RateSettings());
    QRandomGenerator rng(quint32(1000 + which));

    // Time in the statements that take the number, any wait for the other
    // counter included: the "number" step, and a "lock" step right before
    // it (a lock taken at the start, which holds the number to the commit).
    QElapsedTimer t;
    QStringList steps;
    QList<double> at;
    service.setStepHook([&](const QString &step) {
        steps << step;
        at << ms(t);
    });
    const auto numberingOf = [&] {
        double d = 0;
        for (int i = 0; i < steps.size(); ++i) {
            const double took = at[i] - (i ? at[i - 1] : 0);
            if (steps[i] == QLatin1String("number")
                || (steps[i] == QLatin1String("lock") && steps.value(i + 1) == QLatin1String("number")))
                d += took;
        }
        return d;
    };
    std::printf("READY\n");
    std::fflush(stdout);
    char go[16] = {};
    if (!std::fgets(go, sizeof go, stdin) || std::strncmp(go, "go", 2) != 0)
        return 2;

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    double posting = 0, numbering = 0, sold = 0, stock = 0;
    for (int i = 0; i < sales; ++i) {
        const SaleInput in = saleFor(rng, which, of, customers, products);
        steps.clear();
        at.clear();
        t.start();
        const PostingResult r = service.postSale(in);
        posting += ms(t);
        numbering += numberingOf();
        if (!r.ok()) {
            std::printf("FAILED %s\n", qPrintable(QString(r.message()).replace(QLatin1Char('\r'), QLatin1Char(' '))));
            return 3;
        }
        for (const SaleLine &l : in.lines) {
            sold += l.amount();
            stock += l.su;
        }
    }
    std::printf("DONE %lld %lld %.3f %.3f %.0f %.0f\n", start, QDateTime::currentMSecsSinceEpoch(), posting, numbering,
                sold, stock);
    std::fflush(stdout);
    return 0;
}

struct Run
{
    double salesPerSecond = 0, postingMs = 0, numberingMs = 0, sold = 0, stock = 0;
    double lockWaitShare = 0; // of the counters' time, sampled on the server
};

// `counters` processes at once, `sales` each; dies on any failure.
Run runCounters(const QString &aliasFile, int counters, int sales, int customers, int products)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < counters; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--counter"), aliasFile, QString::number(i), QString::number(counters),
                  QString::number(sales), QString::number(customers), QString::number(products)});
        if (!p->waitForStarted()) {
            std::fprintf(stderr, "a counter did not start\n");
            std::exit(1);
        }
        procs.push_back(std::move(p));
    }
    std::vector<QByteArray> said(procs.size());
    for (size_t i = 0; i < procs.size(); ++i) {
        while (!said[i].contains("READY\n") && procs[i]->state() == QProcess::Running)
            if (procs[i]->waitForReadyRead(1000))
                said[i] += procs[i]->readAllStandardOutput();
        if (!said[i].contains("READY\n")) {
            std::fprintf(stderr, "a counter did not get ready: %s\n", said[i].constData());
            std::exit(1);
        }
    }
    for (auto &p : procs) {
        p->write("go\n");
        p->waitForBytesWritten(5000);
    }
    // While they post, how many of them wait for a lock another holds
    // (with customers and products apart, the day's counter row), as the
    // server sees it.
    Database watch(QStringLiteral("watch"));
    watch.open(AliasSource(QStringLiteral("Tamvo")));
    QSqlQuery waits = watch.prepared(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                                    "AND datname = current_database()"));
    qint64 samples = 0, waiting = 0;
    for (bool running = true; running;) {
        if (waits.exec() && waits.next())
            waiting += waits.value(0).toInt();
        ++samples;
        running = false;
        for (auto &p : procs)
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(3))
                running = true;
    }
    Run run;
    run.lockWaitShare = double(waiting) / double(samples * counters);
    qint64 first = std::numeric_limits<qint64>::max(), last = 0;
    double posting = 0, numbering = 0;
    for (size_t i = 0; i < procs.size(); ++i) {
        procs[i]->waitForFinished(-1);
        said[i] += procs[i]->readAllStandardOutput();
        const QList<QByteArray> lines = said[i].trimmed().split('\n');
        const QList<QByteArray> done = lines.last().split(' ');
        if (done.value(0) != "DONE" || done.size() < 7) {
            std::fprintf(stderr, "a counter failed: %s\n", said[i].constData());
            std::exit(1);
        }
        first = qMin(first, done[1].toLongLong());
        last = qMax(last, done[2].toLongLong());
        posting += done[3].toDouble();
        numbering += done[4].toDouble();
        run.sold += done[5].toDouble();
        run.stock += done[6].toDouble();
    }
    run.salesPerSecond = counters * sales * 1000.0 / double(qMax<qint64>(1, last - first));
    run.postingMs = posting / (counters * sales);
    run.numberingMs = numbering / (counters * sales);
    return run;
}

double sumOf(Database &db, const QString &sql)
{
    return db.scalar(sql).toDouble();
}

// The day's numbers are 1..count, each once, as is its counter; stock and
// sales totals moved by what the counters posted.
void check(Database &db, int count, double sold, double stock, double outpayBefore, double stockBefore)
{
    QStringList problems;
    const QList<QSqlRecord> codes = db.records(
        QStringLiteral("SELECT \"SalesCode\" FROM \"Pay\" WHERE \"GDate\" = ? ORDER BY \"SalesCode\""), {kDay});
    if (codes.size() != count)
        problems << QStringLiteral("%1 transactions on the day, %2 posted").arg(codes.size()).arg(count);
    for (int n = 0; n < codes.size(); ++n)
        if (codes[n].value(0).toString() != PostingService::salesCodeOf(kDay, n + 1)) {
            problems << QStringLiteral("number %1 is %2").arg(n + 1).arg(codes[n].value(0).toString());
            break;
        }
    const int counter = db.scalar(QStringLiteral("SELECT \"Cnt\" FROM \"SalesCode\" WHERE \"GDate\" = ?"), {kDay}).toInt();
    if (counter != count)
        problems << QStringLiteral("the day's counter says %1").arg(counter);
    const double outpay = sumOf(db, QStringLiteral("SELECT sum(\"Outpay\") FROM \"Gomast\""));
    if (outpay - outpayBefore != sold)
        problems << QStringLiteral("customers' sales totals moved by %1, sold %2").arg(outpay - outpayBefore).arg(sold);
    const double left = sumOf(db, QStringLiteral("SELECT sum(\"Jaego\") FROM \"Sangpum\""));
    if (stockBefore - left != stock)
        problems << QStringLiteral("stock moved by %1, sold %2").arg(stockBefore - left).arg(stock);
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "totals do not add up:\n%s\n", qPrintable(problems.join(QLatin1Char('\n'))));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 8 && std::strcmp(argv[1], "--counter") == 0)
        return runCounter(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]), std::atoi(argv[7]));
    const bool server = takeFlag(argc, argv, "--server");
    if (!server) {
        std::fprintf(stderr, "two counters need the server: bench_counters --server (SQLite keeps one program per data folder)\n");
        return 2;
    }
    const int sales = argc > 1 ? qMax(10, std::atoi(argv[1])) : 2000;
    const int customers = argc > 2 ? qMax(2, std::atoi(argv[2])) : 10000;
    const int products = argc > 3 ? qMax(3, std::atoi(argv[3])) : 500;

    BenchData data(true);
    data.fill(customers, customers * 10);
    Database db(QStringLiteral("counters"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    {
        Transaction tx(db);
        for (int k = 0; k < products; ++k)
            db.insert(QStringLiteral("Sangpum"), {{QStringLiteral("SangCode"), productCode(k)},
                                                  {QStringLiteral("BarCode"), QStringLiteral("880") + productCode(k)},
                                                  {QStringLiteral("SangName"), QStringLiteral("상품 ") + productCode(k)},
                                                  {QStringLiteral("InPay"), unitPrice(k) / 2},
                                                  {QStringLiteral("Danga"), unitPrice(k)},
                                                  {QStringLiteral("Jaego"), 1000000}});
        tx.commit();
    }
    db.exec(QStringLiteral("ANALYZE"));
    const QString aliasFile = AliasConfig::configFile();
    const double outpayBefore = sumOf(db, QStringLiteral("SELECT sum(\"Outpay\") FROM \"Gomast\""));
    const double stockBefore = sumOf(db, QStringLiteral("SELECT sum(\"Jaego\") FROM \"Sangpum\""));

    // A short warm-up of each process kind is not needed: both runs start
    // cold the same way (new processes, new connections).
    const Run one = runCounters(aliasFile, 1, sales, customers, products);
    std::printf("PostgreSQL: %d customers, %d products, one counter, %d 3-line sales: %.0f sales/s, "
                "a posting %.3f ms, its number %.3f ms\n",
                customers, products, sales, one.salesPerSecond, one.postingMs, one.numberingMs);
    std::fflush(stdout);
    const Run two = runCounters(aliasFile, 2, sales, customers, products);
    std::printf("PostgreSQL: %d customers, %d products, two counters at once, %d 3-line sales each: %.0f sales/s, "
                "a posting %.3f ms, its number %.3f ms\n",
                customers, products, sales, two.salesPerSecond, two.postingMs, two.numberingMs);
    std::printf("waiting for a lock the other counter holds: %.1f%% of a counter's time (sampled %s)\n",
                100.0 * two.lockWaitShare, "on the server");
    check(db, 3 * sales, one.sold + two.sold, one.stock + two.stock, outpayBefore, stockBefore);
    std::printf("totals checked: numbers 1..%d of the day once each, stock and sales totals as posted\n", 3 * sales);
    std::printf("two counters / one counter = %.2f\n", two.salesPerSecond / one.salesPerSecond);
    return 0;
}
