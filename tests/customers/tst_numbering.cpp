// Two counters on one server registering new customers at the same moment:
// each is handed the next number before the entry dialog, so both are often
// handed the same one, and the posting must take the next free number
// instead without telling anyone.
//
// Each counter is a separate process: this test program started again with
// --numbering-worker, doing what the customer screen does for a new customer.
#include "CustTestUtil.h"
#include "customers/CustomerService.h"
#include "data/Alias.h"
#include "data/RowEditor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace custtest;

namespace {

const char *kWorkerFlag = "--numbering-worker";

// The worker: connects as the program does, says READY, waits for "go" on
// its input, then registers `count` customers named "<label> <i>" one after
// another. Prints each stored number, refusals as the user would see them,
// and a closing line; exits 0 only when nothing was refused.
int runWorker(const QString &aliasFile, const QString &label, int count)
{
    AliasConfig::setConfigFile(aliasFile);
    std::unique_ptr<TDm> dm;
    try {
        dm = std::make_unique<TDm>(AliasSource(QStringLiteral("Tamvo")));
    } catch (const DbError &e) {
        std::printf("REFUSED %s\n", e.message().toUtf8().constData());
        return 2;
    }
    Dm = dm.get();
    std::printf("READY\n");
    std::fflush(stdout);
    char line[16] = {};
    if (!std::fgets(line, sizeof line, stdin) || std::strncmp(line, "go", 2) != 0)
        return 2;

    int refused = 0, retried = 0;
    const qint64 first = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2").arg(label).arg(i);
        try {
            // As the insert button does: the name check, then a number,
            // then the entry dialog's posting.
            CustomerService::nameExists(dm->db(), name);
            const int readEnd = CustomerService::readEnd(dm->setupValue(QStringLiteral("ReadEnd")));
            const QString handed = CustomerService::nextNumber(dm->db(), readEnd);
            RowEditor rec = RowEditor::forInsert(QStringLiteral("Gomast"),
                                                 CustomerService::newCustomerValues(handed, name, Clock::today()));
            CustomerService::post(dm->db(), rec, true, readEnd);
            const QString stored = rec.text(QStringLiteral("Gono"));
            if (stored != handed)
                ++retried;
            std::printf("STORED %s %s\n", stored.toUtf8().constData(), name.toUtf8().constData());
        } catch (const DbError &e) {
            ++refused;
            std::printf("REFUSED %s\n", QString(e.message()).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
        }
    }
    std::printf("DONE %lld %lld %d\n", first, QDateTime::currentMSecsSinceEpoch(), retried);
    std::fflush(stdout);
    Dm = nullptr;
    return refused == 0 ? 0 : 3;
}

struct WorkerReport
{
    QMap<QString, QString> stored; // number -> name
    QStringList refusals;
    qint64 first = 0, last = 0;
    int retried = 0;
    bool done = false;
};

WorkerReport parseReport(const QByteArray &out)
{
    WorkerReport r;
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("STORED "))) {
            const QString rest = line.mid(7);
            const qsizetype sp = rest.indexOf(QLatin1Char(' '));
            r.stored.insert(rest.left(sp), rest.mid(sp + 1));
        } else if (line.startsWith(QLatin1String("REFUSED "))) {
            r.refusals << line.mid(8);
        } else if (line.startsWith(QLatin1String("DONE "))) {
            const QStringList p = line.split(QLatin1Char(' '));
            r.first = p.value(1).toLongLong();
            r.last = p.value(2).toLongLong();
            r.retried = p.value(3).toInt();
            r.done = true;
        }
    }
    return r;
}

} // namespace

class TstNumbering : public QObject
{
    Q_OBJECT

private slots:
    void twoCountersNeverKeepOneNumber();
};

void TstNumbering::twoCountersNeverKeepOneNumber()
{
    TestEnv env;
    if (!env.db().isServer())
        QSKIP("one program per SQLite data folder: the folder lock refuses a second counter");
    const int perCounter = 200;
    const QStringList labels{QStringLiteral("가계산대"), QStringLiteral("나계산대")};

    std::vector<std::unique_ptr<QProcess>> workers;
    for (const QString &label : labels) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setReadChannel(QProcess::StandardOutput);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kWorkerFlag), env.aliasFile(), label, QString::number(perCounter)});
        QVERIFY(p->waitForStarted());
        workers.push_back(std::move(p));
    }
    // Both connected before either starts, then started together.
    std::vector<QByteArray> said(workers.size());
    for (size_t i = 0; i < workers.size(); ++i) {
        QElapsedTimer t;
        t.start();
        while (!said[i].contains("READY\n") && t.elapsed() < 30000 && workers[i]->state() == QProcess::Running)
            if (workers[i]->waitForReadyRead(100))
                said[i] += workers[i]->readAllStandardOutput();
        QVERIFY2(said[i].contains("READY\n"), said[i].constData());
    }
    for (auto &p : workers)
        p->write("go\n");
    for (auto &p : workers)
        p->waitForBytesWritten(5000);

    std::vector<WorkerReport> reports;
    for (size_t i = 0; i < workers.size(); ++i) {
        QProcess &p = *workers[i];
        QVERIFY2(p.waitForFinished(180000), "a counter did not finish its registrations");
        said[i] += p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        reports.push_back(parseReport(said[i]));
        const WorkerReport &r = reports.back();
        QVERIFY2(r.refusals.isEmpty(), qPrintable(labels[int(i)] + QStringLiteral(": ") + r.refusals.join(QLatin1Char('\n'))));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, err.constData());
        QVERIFY(r.done);
        QCOMPARE(r.stored.size(), perCounter);
    }
    // The counters really worked side by side, not one after the other.
    QVERIFY2(reports[0].first < reports[1].last && reports[1].first < reports[0].last,
             "the two counters did not overlap");
    qInfo("numbers taken by the other counter meanwhile and replaced: %d and %d", reports[0].retried,
          reports[1].retried);

    // Every number once, none skipped, and each stored where its counter said.
    Database &db = env.db();
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 2 * perCounter);
    QMap<QString, QString> inTable;
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"Gono\", \"gName\" FROM \"Gomast\"")))
        inTable.insert(r.value(0).toString(), r.value(1).toString());
    QCOMPARE(inTable.size(), 2 * perCounter);
    QStringList expected;
    for (int n = 1; n <= 2 * perCounter; ++n)
        expected << CustomerService::formatNumber(n, 5);
    QCOMPARE(inTable.keys(), expected);
    QMap<QString, QString> reported = reports[0].stored;
    for (auto it = reports[1].stored.cbegin(); it != reports[1].stored.cend(); ++it) {
        QVERIFY2(!reported.contains(it.key()), qPrintable(QStringLiteral("both counters kept ") + it.key()));
        reported.insert(it.key(), it.value());
    }
    QCOMPARE(reported, inTable);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 5 && qstrcmp(argv[1], kWorkerFlag) == 0)
        return runWorker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    TstNumbering t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_numbering.moc"
