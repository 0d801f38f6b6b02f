// Money events killed part-way (SIGKILL, as a power cut or a killed
// program would end them): a child process posts sales, returns, payments
// and gifts and deletes transactions and customers in a loop, and is killed
// at every write step of each kind, held there, and at random moments.
// After each kill the data passes its integrity check and every
// transaction is wholly there or wholly absent: the checks of
// postingtest::invariantProblems hold over the whole data, and a posting
// killed before its commit left the data exactly as the last finished one.
//
// The child is this test program started again with --posting-child.
#include "PostingTestUtil.h"
#include "support/ChildHold.h"
#include "support/TestEnv.h"

#include "common/Clock.h"
#include "data/Alias.h"
#include "sales/PostingService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <cstdio>

using namespace postingtest;

namespace {

// Marks a start of this program as the child to be killed; main checks it before handing control
// to QTest.
const char *kChildFlag = "--posting-child";

// Each line is flushed at once, because output still in the buffer when SIGKILL arrives would be
// lost and the parent would misjudge where the child stopped.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// SHA-1 hex of the money tables' dump; two data states are treated as equal when their dumps are
// equal.
QString stateHash(Database &db)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(dumpMoneyTables(db).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The child's loop: each operation picked at random from what the data
// holds now, amounts in hundreds of won so every sum is exact.
class Child
{
public:
    Child(Database &db, quint32 seed) : m_db(db), m_rng(seed), m_service(db, rates(db)) {}

    // The hook matches "operation:step", for example "sale:number". It holds only once at least
    // `skip` operations have finished, so later attempts reach the point with more data in place.
    // HOLD is said before holding so the parent knows exactly where the child stands.
    void setHold(const QString &target, int skip)
    {
        m_service.setStepHook([this, target, skip](const QString &step) {
            const QString at = m_op + QLatin1Char(':') + step;
            if (at == target && m_done >= skip) {
                say(QStringLiteral("HOLD ") + at);
                holdUntilKilled();
            }
        });
    }

    void run()
    {
        // The START hash is the baseline when the child is killed inside its very first operation.
        say(QStringLiteral("START ") + stateHash(m_db));
        // The bound is never meant to be reached; the parent kills the child long before.
        for (int i = 0; i < 100000; ++i) {
            const QString outcome = step();
            ++m_done;
            // The hash is the last field so the parent can take it even though an operation name
            // such as "delete customer" contains a space.
            say(QStringLiteral("DONE %1 %2 %3").arg(m_op, outcome, stateHash(m_db)));
        }
    }

private:
    static RateSettings rates(Database &db)
    {
        const QList<QSqlRecord> setup = db.records(QStringLiteral("SELECT * FROM \"Setup\""));
        return RateSettings::fromSetup(setup.value(0));
    }

    int pick(int n) { return int(m_rng.bounded(n)); }
    // A random multiple of 100 from 0 to max, or 0 when max is under 100. For example, 350 gives
    // pick(4) and so 0, 100, 200 or 300.
    double hundreds(double max) { return max < 100 ? 0 : 100.0 * pick(int(max / 100) + 1); }
    QString date() { return pick(3) ? QStringLiteral("2004-03-07") : QStringLiteral("2004-03-08"); }

    QList<QSqlRecord> rows(const QString &sql) { return m_db.records(sql); }
    double balance(const QString &gono)
    {
        return m_db.scalar(QStringLiteral("SELECT \"BonusJanPay\" FROM \"Gomast\" WHERE \"Gono\" = ?"), {gono}).toDouble();
    }
    QString anyCustomer()
    {
        const QList<QSqlRecord> all = rows(QStringLiteral("SELECT \"Gono\" FROM \"Gomast\" ORDER BY \"Num\""));
        return all.value(pick(int(all.size()))).value(0).toString();
    }
    // Sales and returns go to the shop's own customers only, so the customers
    // made here can be deleted without taking sold lines (and the stock
    // they explain) with them.
    QString shopCustomer() { return QStringLiteral("0000%1").arg(pick(3) + 1); }

    QString step()
    {
        // Weights out of 100: sale 30, return 10, payment 15, gift 10, delete transaction 20, new
        // customer 7, delete customer 8.
        const int roll = pick(100);
        if (roll < 30)
            return sale(false);
        if (roll < 40)
            return sale(true);
        if (roll < 55)
            return payment();
        if (roll < 65)
            return gift();
        if (roll < 85)
            return deleteTransaction();
        if (roll < 92)
            return newCustomer();
        return deleteCustomer();
    }

    // The outcome word written into the DONE line: the sales code or "done" on success, otherwise
    // "refused".
    static QString said(const PostingResult &r) { return r.ok() ? r.salesCode : QStringLiteral("refused"); }
    static QString said(const Outcome &o) { return o.ok() ? QStringLiteral("done") : QStringLiteral("refused"); }

    QString sale(bool isReturn)
    {
        m_op = isReturn ? QStringLiteral("return") : QStringLiteral("sale");
        SaleInput in;
        in.kind = isReturn ? SaleInput::Kind::Return : SaleInput::Kind::Sale;
        in.gono = shopCustomer();
        in.date = date();
        double due = 0;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            SaleLine l = line(pick(4), 1 + pick(3));
            // The discount is up to a tenth of the line amount, in hundreds.
            l.dcPay = hundreds(l.amount() / 10);
            // Half of the lines carry their product code in lower case.
            if (pick(2))
                l.sangCode = l.sangCode.toLower();
            due += l.amount() - l.dcPay;
            in.lines << l;
        }
        // A return uses up to a quarter of the due amount in points. A sale uses up to half of it,
        // capped by the customer's BonusJanPay balance.
        const double points = isReturn ? hundreds(due / 4) : hundreds(std::min(due / 2, balance(in.gono)));
        const double card = hundreds(due - points);
        // One posting in four leaves an unpaid part. Cash takes the rest, so points, card, unpaid
        // and cash add up to due.
        const double unpaid = pick(4) ? 0 : hundreds(due - points - card);
        in.pointsUsed = points;
        in.card = card;
        in.cash = due - points - card - unpaid;
        // A card company is set only when part of the sale is paid by card.
        if (card > 0)
            in.cardCompany = QStringLiteral("삼성");
        return said(m_service.postSale(in));
    }

    QString payment()
    {
        m_op = QStringLiteral("payment");
        PaymentInput in;
        in.gono = anyCustomer();
        in.date = date();
        // Cash is from 100 to 10000, in hundreds.
        in.cash = 100.0 * (1 + pick(100));
        in.card = hundreds(5000);
        return said(m_service.postPayment(in));
    }

    QString gift()
    {
        m_op = QStringLiteral("gift");
        GiftInput in;
        in.gono = anyCustomer();
        in.date = date();
        const QList<QSqlRecord> catalogue = rows(QStringLiteral("SELECT \"SaunCode\", \"SaunName\", \"Point\" FROM \"Saunpum\""));
        const int n = 1 + pick(2);
        for (int i = 0; i < n; ++i) {
            // Each gift is drawn from the Saunpum catalogue with its code, name and point cost.
            const QSqlRecord g = catalogue.value(pick(int(catalogue.size())));
            in.gifts << GiftChoice{g.value(0).toString(), g.value(1).toString(), g.value(2).toDouble()};
        }
        return said(m_service.postGift(in));
    }

    QString deleteTransaction()
    {
        m_op = QStringLiteral("delete");
        const QList<QSqlRecord> all = rows(QStringLiteral("SELECT \"Num\" FROM \"Pay\" ORDER BY \"Num\""));
        // With no transaction to delete, a sale is posted instead; sale sets m_op to "sale", so
        // its DONE line and any hold use sale's steps.
        if (all.isEmpty())
            return sale(false);
        return said(m_service.deleteTransaction(all.value(pick(int(all.size()))).value(0).toLongLong()));
    }

    QString newCustomer()
    {
        m_op = QStringLiteral("customer");
        // "K" plus 8 zero-padded digits; the K prefix is how deleteCustomer finds only the
        // customers made here.
        const QString gono = QStringLiteral("K%1").arg(m_rng.generate() % 100000000, 8, 10, QLatin1Char('0'));
        // The customer and its Yeyak row are written under one Transaction, so a kill leaves both
        // or neither.
        Transaction tx(m_db);
        addCustomer(m_db, gono, QStringLiteral("손님"), pick(2) ? QStringLiteral("VIP") : QStringLiteral("실버"));
        m_db.insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), gono}, {QStringLiteral("Bigo"), QStringLiteral("첫 방문")}});
        tx.commit();
        return gono;
    }

    QString deleteCustomer()
    {
        m_op = QStringLiteral("delete customer");
        // Only customers made by newCustomer are deleted, which leaves the shop customers and
        // their sold lines in place.
        const QList<QSqlRecord> made = rows(QStringLiteral("SELECT \"Num\" FROM \"Gomast\" WHERE \"Gono\" LIKE 'K%' ORDER BY \"Num\""));
        if (made.isEmpty())
            return newCustomer();
        return said(m_service.deleteCustomer(made.value(pick(int(made.size()))).value(0).toLongLong()));
    }

    Database &m_db;
    QRandomGenerator m_rng;
    PostingService m_service;
    QString m_op;
    // Counts finished operations; the hold hook compares it with skip.
    int m_done = 0;
};

// Any DbError, whether on open or during the loop, prints FAILED and exits 1; the parent fails the
// test on that word.
int runChild(const QString &aliasFile, quint32 seed, const QString &target, int skip)
{
    AliasConfig::setConfigFile(aliasFile);
    Database db(QStringLiteral("child"));
    try {
        db.open(AliasSource(QStringLiteral("Tamvo")));
        Child child(db, seed);
        // "none" installs no hook; the free-running rounds use it.
        if (target != QLatin1String("none"))
            child.setHold(target, skip);
        say(QStringLiteral("READY"));
        child.run();
    } catch (const DbError &e) {
        say(QStringLiteral("FAILED ") + e.message());
        return 1;
    }
    return 0;
}

// Where the child may stand when it is killed: every write step of every kind.
QStringList holdPoints()
{
    QStringList points;
    const auto add = [&](const char *op, std::initializer_list<const char *> steps) {
        for (const char *s : steps)
            points << QString::fromLatin1(op) + QLatin1Char(':') + QString::fromLatin1(s);
    };
    // Each name must be a step that the service passes to its hook. A name it never passes is
    // never held at, and the test then reports it as missed.
    add("sale", {"lock", "customer", "stock 1", "stock 2", "stock 3", "number", "pay", "lines", "commit"});
    add("return", {"lock", "customer", "stock 1", "stock 2", "number", "pay", "lines", "commit"});
    add("payment", {"lock", "customer", "number", "pay", "commit"});
    add("gift", {"lock", "customer", "number", "pay", "lines", "commit"});
    add("delete", {"lock", "stock 1", "stock 2", "lines", "customer", "pay", "commit"});
    add("delete customer", {"lock", "rows", "customer", "commit"});
    return points;
}

struct Killed
{
    QByteArray said;
    QString held;     // the hold point it was killed at; empty when killed running
    QString lastHash; // state after the last operation that finished
    int done = 0;
};

// Starts the child and kills it once it holds, or after `runFor` ms.
Killed runAndKill(const QString &aliasFile, quint32 seed, const QString &target, int skip, int runFor)
{
    Killed k;
    QProcess child;
    // stderr goes straight to the test's output, while stdout is captured for parsing.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildFlag), aliasFile, QString::number(seed), target, QString::number(skip)});
    if (!child.waitForStarted())
        return k;
    QElapsedTimer t;
    t.start();
    QElapsedTimer sinceReady;
    const auto heard = [&](const char *what) { return k.said.contains(what); };
    // Waits at most 2 minutes, checking output every 20 ms.
    while (child.state() == QProcess::Running && t.elapsed() < 120000) {
        if (child.waitForReadyRead(20))
            k.said += child.readAllStandardOutput();
        // On FAILED or HOLD the wait stops and the child is killed at once.
        if (heard("FAILED") || heard("HOLD "))
            break;
        // runFor starts counting at the first READY; -1 means waiting only for a hold, a failure
        // or the time limit.
        if (runFor >= 0 && heard("READY")) {
            if (!sinceReady.isValid())
                sinceReady.start();
            if (sinceReady.elapsed() >= runFor)
                break;
        }
    }
    child.kill(); // SIGKILL
    child.waitForFinished(10000);
    k.said += child.readAllStandardOutput();
    // The whole output is parsed only after the kill, so lastHash ends as the state after the last
    // operation the child reported as finished.
    for (const QByteArray &raw : k.said.split('\n')) {
        const QString l = QString::fromUtf8(raw);
        if (l.startsWith(QLatin1String("START ")))
            k.lastHash = l.mid(6);
        else if (l.startsWith(QLatin1String("DONE "))) {
            // Section -1 takes the hash even when the operation name has a space.
            k.lastHash = l.section(QLatin1Char(' '), -1);
            ++k.done;
        } else if (l.startsWith(QLatin1String("HOLD ")))
            k.held = l.mid(5);
    }
    return k;
}

} // namespace

class TstPostingKill : public QObject
{
    Q_OBJECT

private slots:
    void killedAtEveryStepAndAtRandom();
};

void TstPostingKill::killedAtEveryStepAndAtRandom()
{
    TestEnv env(false);
    const QString aliasFile = env.aliasFile();
    {
        // The block closes the filling connection before any child opens the data.
        Database db(QStringLiteral("fill"));
        db.open(AliasSource(QStringLiteral("Tamvo")));
        fillShop(db);
    }
    // A fresh connection after each kill reads the data as the killed child left it.
    const auto check = [&](const Killed &k, const QString &context) {
        Database db(QStringLiteral("check"));
        db.open(AliasSource(QStringLiteral("Tamvo")));
        if (!db.isServer()) {
            const QString integrity = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
            QVERIFY2(integrity == QLatin1String("ok"), qPrintable(context + QStringLiteral(": ") + integrity));
        }
        const QStringList problems = invariantProblems(db);
        QVERIFY2(problems.isEmpty(), qPrintable(context + QStringLiteral(":\n") + problems.join(QLatin1Char('\n'))));
        // Killed before its commit: exactly as the last finished operation left it.
        if (!k.held.isEmpty())
            QVERIFY2(stateHash(db) == k.lastHash, qPrintable(context + QStringLiteral(": the held operation left a trace")));
    };

    const QStringList points = holdPoints();
    QSet<QString> heldAt;
    int kills = 0, operations = 0;
    quint32 seed = 1;
    for (const QString &target : points) {
        // A few rounds in case the point needs a state the first seeds do
        // not reach (a sale of a product to delete, say).
        for (int attempt = 0; attempt < 5 && !heldAt.contains(target); ++attempt) {
            // skip cycles through 0, 1 and 2 across attempts; -1 means kill only at the hold.
            const Killed k = runAndKill(aliasFile, seed++, target, attempt % 3, -1);
            QVERIFY2(!k.said.contains("FAILED"), k.said.constData());
            QVERIFY2(!k.said.isEmpty(), "the child said nothing");
            ++kills;
            operations += k.done;
            // With no hold, the child ended or hit the time limit without reaching the point, so
            // the next seed is tried.
            if (k.held.isEmpty())
                continue;
            QCOMPARE(k.held, target);
            heldAt.insert(k.held);
            check(k, target);
            // A failed QVERIFY inside check returns only from the lambda, so the test stops here
            // itself.
            if (QTest::currentTestFailed())
                return;
        }
    }
    const QStringList missed = QSet<QString>(points.cbegin(), points.cend()).subtract(heldAt).values();
    // At least 20 distinct points must have been held, and below, every listed point at least
    // once.
    QVERIFY2(heldAt.size() >= 20, qPrintable(QStringLiteral("held at only: ") + heldAt.values().join(QLatin1String(", "))));
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never held at: ") + missed.join(QLatin1String(", "))));

    // Free-running, killed wherever it happens to be (often inside a commit).
    for (int round = 0; round < 12; ++round) {
        // The run time grows from 30 ms to 30 + 37*11 = 437 ms, with seeds 1000 to 1011, so kills
        // land at different places.
        const Killed k = runAndKill(aliasFile, 1000 + round, QStringLiteral("none"), 0, 30 + 37 * round);
        QVERIFY2(!k.said.contains("FAILED"), k.said.constData());
        ++kills;
        operations += k.done;
        check(k, QStringLiteral("free-running round %1").arg(round));
        if (QTest::currentTestFailed())
            return;
    }
    Database db(QStringLiteral("final"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    const int pays = db.scalar(QStringLiteral("SELECT count(*) FROM \"Pay\"")).toInt();
    qInfo("%d kills, %d operations finished between them, %d transactions left", kills, operations, pays);
    // After all the kills, some transactions remain and more than 100 operations finished in
    // total.
    QVERIFY(pays > 0);
    QVERIFY(operations > 100);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Six arguments: program, flag, alias file, seed, hold target and skip.
    if (argc >= 6 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), quint32(std::atoi(argv[3])), QString::fromLocal8Bit(argv[4]),
                        std::atoi(argv[5]));
    TstPostingKill t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_postingkill.moc"
