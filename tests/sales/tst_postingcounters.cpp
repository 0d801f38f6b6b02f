// Two counters on one server posting sales at the same moment, to the same
// customers and products: every transaction number is handed out once,
// none is skipped (not even by postings rolled back after taking theirs),
// and the totals and stock add up afterwards.
//
// Each counter is a separate process: this test program started again with
// --sales-worker.
#include "PostingTestUtil.h"
#include "support/TestEnv.h"

#include "common/Clock.h"
#include "data/Alias.h"
#include "sales/PostingService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace postingtest;

namespace {

// Passed as the first argument when the test starts this program again; main checks for it before
// handing control to QTest, so the same binary serves as the test and as each counter.
const char *kWorkerFlag = "--sales-worker";
const QString kDay = QStringLiteral("2004-03-07");

// Connects, says READY, waits for "go", posts `count` sales and prints each
// transaction number; exits 0 only when none was refused or failed. With
// `failEvery` n, every n-th posting fails after taking its number, just
// before its lines are written, and is rolled back ("ROLLED").
int runWorker(const QString &aliasFile, quint32 seed, int count, int failEvery)
{
    // A failed open prints a FAILED line and returns 2, so the parent sees both a failure in the
    // output and a nonzero exit code.
    AliasConfig::setConfigFile(aliasFile);
    Database db(QStringLiteral("counter"));
    try {
        db.open(AliasSource(QStringLiteral("Tamvo")));
    } catch (const DbError &e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 2;
    }
    // Rates come from the first Setup row; value(0) yields an empty record when the table has no
    // rows.
    const QList<QSqlRecord> setup = db.records(QStringLiteral("SELECT * FROM \"Setup\""));
    PostingService service(db, RateSettings::fromSetup(setup.value(0)));
    QRandomGenerator rng(seed);
    // READY then waiting for "go" lets the parent release both counters together, so their
    // postings overlap. The flush is needed because stdout is a pipe here and would otherwise stay
    // buffered.
    std::printf("READY\n");
    std::fflush(stdout);
    // Reads at most 15 characters; end of input or anything not starting with "go" ends the worker
    // with 2 before any posting.
    char go[16] = {};
    if (!std::fgets(go, sizeof go, stdin) || std::strncmp(go, "go", 2) != 0)
        return 2;

    int failed = 0;
    bool failThis = false;
    // failThis is captured by reference, so the flag that the loop sets for each posting is the
    // one the hook sees while that posting runs.
    service.setStepHook([&failThis](const QString &step) {
        if (failThis && step == QLatin1String("pay"))
            throw DbError(QStringLiteral("시험 중단"));
    });
    // Taken after "go" and printed in DONE, so the parent can check that the two counters' posting
    // intervals overlapped.
    const qint64 first = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        // With failEvery 5, postings 4, 9, 14, … fail, which is 60 of 300, leaving the 240 the
        // parent expects.
        failThis = failEvery > 0 && i % failEvery == failEvery - 1;
        SaleInput in;
        // Only the shop customers 00001 to 00003, so both counters compete for the same customer
        // rows.
        in.gono = QStringLiteral("0000%1").arg(rng.bounded(3) + 1);
        in.date = kDay;
        double due = 0;
        for (int n = int(rng.bounded(3)) + 1; n > 0; --n) {
            const SaleLine l = line(int(rng.bounded(4)), rng.bounded(3) + 1);
            due += l.amount();
            in.lines << l;
        }
        // Card is a whole number of hundreds between 0 and due, and cash takes the rest, so card
        // plus cash is exactly due. For example, due 2500 gives bounded(26), and a card of 1200
        // leaves 1300 in cash.
        in.card = 100.0 * rng.bounded(int(due / 100) + 1);
        in.cash = due - in.card.toDouble();
        const PostingResult r = service.postSale(in);
        // A rolled-back posting counts only if it failed with exactly the hook's message. A
        // posting meant to fail that went through, or any other failure, is counted in failed.
        if (failThis && r.outcome.kind == Outcome::Kind::Failed && r.message() == QStringLiteral("시험 중단")) {
            std::printf("ROLLED\n");
        } else if (r.ok() && !failThis) {
            std::printf("POSTED %s\n", r.salesCode.toUtf8().constData());
        } else {
            ++failed;
            // Carriage returns are replaced so that each message stays on the single line that
            // parse reads.
            std::printf("FAILED %s\n", QString(r.message()).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
        }
    }
    std::printf("DONE %lld %lld\n", first, QDateTime::currentMSecsSinceEpoch());
    std::fflush(stdout);
    // Exit code 3 means at least one posting was refused or failed unexpectedly.
    return failed == 0 ? 0 : 3;
}

// What one worker printed, gathered by parse; first and last are the millisecond times from its
// DONE line.
struct Report
{
    QStringList posted, failures;
    int rolledBack = 0;
    qint64 first = 0, last = 0;
    bool done = false;
};

// Lines that match none of the prefixes, such as READY, are ignored; done stays false if the
// worker never reached DONE.
Report parse(const QByteArray &out)
{
    Report r;
    for (const QByteArray &raw : out.split('\n')) {
        const QString l = QString::fromUtf8(raw);
        if (l.startsWith(QLatin1String("POSTED ")))
            r.posted << l.mid(7);
        else if (l == QLatin1String("ROLLED"))
            ++r.rolledBack;
        else if (l.startsWith(QLatin1String("FAILED ")))
            r.failures << l.mid(7);
        else if (l.startsWith(QLatin1String("DONE "))) {
            // DONE is printed as "DONE first last", so fields 1 and 2 are the two timestamps.
            r.first = l.section(QLatin1Char(' '), 1, 1).toLongLong();
            r.last = l.section(QLatin1Char(' '), 2, 2).toLongLong();
            r.done = true;
        }
    }
    return r;
}

} // namespace

class TstPostingCounters : public QObject
{
    Q_OBJECT

private slots:
    void twoCountersPostingAtOnce_data();
    void twoCountersPostingAtOnce();
};

void TstPostingCounters::twoCountersPostingAtOnce_data()
{
    QTest::addColumn<int>("failEvery");
    QTest::newRow("every posting goes through") << 0;
    QTest::newRow("every fifth rolled back after taking its number") << 5;
}

void TstPostingCounters::twoCountersPostingAtOnce()
{
    QFETCH(int, failEvery);
    TestEnv env;
    if (!env.db().isServer())
        QSKIP("one program per SQLite data folder: the folder lock refuses a second counter");
    fillShop(env.db());
    const int perCounter = 300;
    // The number of successful postings per counter: 300 - 300/5 = 240 with failEvery 5, otherwise
    // all 300.
    const int posted = failEvery ? perCounter - perCounter / failEvery : perCounter;

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // Seeds 7 and 8 give the two counters different random sales.
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kWorkerFlag), env.aliasFile(), QString::number(i + 7), QString::number(perCounter),
                  QString::number(failEvery)});
        QVERIFY(p->waitForStarted());
        workers.push_back(std::move(p));
    }
    std::vector<QByteArray> said(workers.size());
    for (size_t i = 0; i < workers.size(); ++i) {
        QElapsedTimer t;
        t.start();
        // Polls in 100 ms steps for up to 30 s, and stops early if the worker has already exited.
        while (!said[i].contains("READY\n") && t.elapsed() < 30000 && workers[i]->state() == QProcess::Running)
            if (workers[i]->waitForReadyRead(100))
                said[i] += workers[i]->readAllStandardOutput();
        QVERIFY2(said[i].contains("READY\n"), said[i].constData());
    }
    // "go" is written only after both workers said READY, so neither starts posting alone.
    for (auto &p : workers)
        p->write("go\n");
    for (auto &p : workers)
        p->waitForBytesWritten(5000);

    std::vector<Report> reports;
    QStringList all;
    for (size_t i = 0; i < workers.size(); ++i) {
        QProcess &p = *workers[i];
        QVERIFY2(p.waitForFinished(300000), "a counter did not finish its sales");
        said[i] += p.readAllStandardOutput();
        reports.push_back(parse(said[i]));
        const Report &r = reports.back();
        // Failures are checked before the exit code so that their messages show in the test
        // output.
        QVERIFY2(r.failures.isEmpty(), qPrintable(r.failures.join(QLatin1Char('\n'))));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY(r.done);
        QCOMPARE(r.posted.size(), posted);
        QCOMPARE(r.rolledBack, perCounter - posted);
        all += r.posted;
    }
    // Each counter started before the other finished, so their posting intervals overlapped.
    QVERIFY2(reports[0].first < reports[1].last && reports[1].first < reports[0].last, "the two counters did not overlap");

    // The numbers of what went through, each once, none skipped, one
    // counter row for the day.
    QStringList expected;
    // The codes must cover 1 to 2*posted with no gap (480 when failEvery is 5). Rolled-back
    // postings took numbers, so this holds only if their numbers were handed out again.
    for (int n = 1; n <= 2 * posted; ++n)
        expected << PostingService::salesCodeOf(kDay, n);
    all.sort();
    QCOMPARE(all, expected);
    Database &db = env.db();
    QStringList stored;
    // One Pay row per successful posting with exactly these codes, and none left behind by a
    // rolled-back posting.
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"SalesCode\" FROM \"Pay\" ORDER BY \"SalesCode\"")))
        stored << r.value(0).toString();
    QCOMPARE(stored, expected);
    // A single counter row exists, and its count equals the numbers actually used, not the numbers
    // taken.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"SalesCode\"")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT \"Cnt\" FROM \"SalesCode\" WHERE \"GDate\" = ?"), {kDay}).toInt(), 2 * posted);
    // The helper's checks of totals and stock over the whole data.
    const QStringList problems = invariantProblems(db);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Six arguments: program, flag, alias file, seed, count and failEvery.
    if (argc >= 6 && qstrcmp(argv[1], kWorkerFlag) == 0)
        return runWorker(QString::fromLocal8Bit(argv[2]), quint32(std::atoi(argv[3])), std::atoi(argv[4]), std::atoi(argv[5]));
    TstPostingCounters t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_postingcounters.moc"
