#include "MntFixture.h"
#include "support/ChildHold.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/RestoreRecovery.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

// A backup killed part-way (SIGKILL, as a power cut or a killed process
// would end it) leaves the data folder as it was and nothing in the backup
// folder that could pass for a finished archive of the day. A restore
// killed at any step of putting its files in (or of putting the old ones
// back), and the start-up recovery killed while it finishes that, leave
// the old data or the new, whole, after the next start: never an empty or
// a mixed data folder.
//
// The test program runs itself as the child that backs up or restores: a
// real process holding the data module open, stopped dead at a chosen point.

namespace {

// Child: back up the program folder given, announce each phase on stdout
// and, at the chosen one, wait there to be killed.
int runChild(const QString &programDir, const QString &stopAt)
{
    AppPaths::setProgramDir(programDir);
    AliasConfig::setConfigFile(QDir(programDir).filePath(QStringLiteral("config/aliases.ini")));
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(20, 0)));
    TDm dm(AliasSource(QStringLiteral("Tamvo")));
    Dm = &dm;
    auto say = [](const char *what) {
        std::fprintf(stdout, "%s\n", what);
        std::fflush(stdout);
    };
    auto hold = [&](const char *phase) {
        if (stopAt == QLatin1String(phase)) {
            say("HOLD");
            holdUntilKilled();
        }
    };
    bool packing = false;
    ArchiveObserver o;
    o.progress = [&](int file, int total) {
        if (!packing && file > 0 && file < 100)
            hold("snapshot");
        if (packing && total >= 50)
            hold("packing");
    };
    o.fileStarted = [&](const QString &) {
        packing = true;
        say("FILE");
    };
    o.saving = [&] { hold("saving"); };
    const ArchiveResult r = ArchiveDataFolder(BackupArchiveName(Clock::today()), o);
    say(r.ok ? "DONE" : "FAILED");
    Dm = nullptr;
    return r.ok ? 0 : 1;
}

void say(const QByteArray &what)
{
    std::fprintf(stdout, "%s\n", what.constData());
    std::fflush(stdout);
}

// A step hook that announces each step and waits to be killed at the
// chosen one: its number, or its name.
RestoreStepHook holdAt(const QString &stopAt)
{
    auto count = std::make_shared<int>(0);
    return [count, stopAt](const QString &step) {
        say("STEP " + step.toUtf8());
        if (stopAt == step || stopAt == QString::number((*count)++)) {
            say("HOLD");
            holdUntilKilled();
        }
    };
}

// Child: restore the archive into the program folder's data with the data
// module open, as the restore screen does; "putback" makes the reopening
// fail so the old files go back.
int runRestoreChild(const QString &programDir, const QString &archive, const QString &stopAt, const QString &mode)
{
    AppPaths::setProgramDir(programDir);
    AliasConfig::setConfigFile(QDir(programDir).filePath(QStringLiteral("config/aliases.ini")));
    TDm dm(AliasPath(QStringLiteral("Tamvo")));
    Dm = &dm;
    DataRestore restore(dm.dataDir());
    if (!restore.prepare(archive)) {
        say("FAILED " + restore.error().toUtf8());
        return 1;
    }
    restore.setStepHook(holdAt(stopAt));
    if (!restore.installFiles(&dm)) {
        say("FAILED " + restore.error().toUtf8());
        return 1;
    }
    if (mode == QLatin1String("putback"))
        restore.reopen(&dm, [] { return false; });
    else
        restore.reopen(&dm);
    say("DONE");
    Dm = nullptr;
    return 0;
}

// Child: the start-up recovery of the program folder's data.
int runRecoverChild(const QString &programDir, const QString &stopAt)
{
    AppPaths::setProgramDir(programDir);
    AliasConfig::setConfigFile(QDir(programDir).filePath(QStringLiteral("config/aliases.ini")));
    RecoverRestore(AliasPath(QStringLiteral("Tamvo")), holdAt(stopAt));
    say("DONE");
    return 0;
}

// Runs the test program as a child until it holds (then kills it) or ends.
// Returns what it said; *step is the step it was killed at, empty if it ended.
QByteArray runUntilHeld(const QStringList &args, QString *step)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted())
        return "NOT STARTED";
    QElapsedTimer t;
    t.start();
    QByteArray said;
    while (!said.contains("HOLD") && t.elapsed() < 60000 && child.state() == QProcess::Running)
        if (child.waitForReadyRead(100))
            said += child.readAllStandardOutput();
    said += child.readAllStandardOutput();
    step->clear();
    if (said.contains("HOLD")) {
        const QList<QByteArray> lines = said.split('\n');
        for (const QByteArray &l : lines)
            if (l.startsWith("STEP "))
                *step = QString::fromUtf8(l.mid(5));
    }
    child.kill(); // SIGKILL
    child.waitForFinished(10000);
    return said;
}

} // namespace

class TstKill : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    QTemporaryDir m_template;
    QString m_rows;

    // A restore: the data as it is (old) and an archive of other data (new).
    QTemporaryDir m_old;
    QTemporaryDir m_new;
    QString m_archive;
    QString m_oldRows;
    QString m_newRows;

    // A program folder holding the old data: the database, a memo the
    // archive replaces, a file only it has, a folder the restore leaves alone.
    void makeOldData(TestEnv &env)
    {
        const QDir data(env.dataDir());
        QVERIFY(QFile::remove(Database::fileNameIn(env.dataDir())));
        QVERIFY(QFile::copy(Database::fileNameIn(m_old.path()), Database::fileNameIn(env.dataDir())));
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), "old memo");
        mnt::writeFile(data.filePath(QStringLiteral("keep.txt")), "only here");
        QVERIFY(data.mkpath(QStringLiteral("sub")));
        mnt::writeFile(data.filePath(QStringLiteral("sub/inner.txt")), "inside");
    }

    // The data folder holds the old data or the new, whole, and nothing of
    // the restore is left beside it or inside it.
    void checkWhole(TestEnv &env, bool expectNew, const QString &context)
    {
        const QDir data(env.dataDir());
        const QString rows = mnt::dumpTables(Database::fileNameIn(env.dataDir()));
        QVERIFY2(rows == (expectNew ? m_newRows : m_oldRows), qPrintable(context + (rows == m_oldRows ? QStringLiteral(": old data")
                                                                                   : rows == m_newRows ? QStringLiteral(": new data")
                                                                                                       : QStringLiteral(": other data"))));
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral("memo.txt"))), QByteArray(expectNew ? "new memo" : "old memo"));
        QCOMPARE(QFileInfo::exists(data.filePath(QStringLiteral("added.txt"))), expectNew);
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral("keep.txt"))), QByteArray("only here"));
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral("sub/inner.txt"))), QByteArray("inside"));
        QVERIFY(!QFileInfo::exists(RestoreJournal::pathIn(env.dataDir())));
        const auto left = [](const QString &dir) {
            return QDir(dir).entryList({QStringLiteral(".tamvo-restore*")}, QDir::AllEntries | QDir::Hidden);
        };
        QCOMPARE(left(env.dataDir()), QStringList());
        QCOMPARE(left(env.programDir()), QStringList());
    }

private slots:
    void initTestCase()
    {
        if (TestServer::active())
            QSKIP("the database file swapped and killed at each step; on a server the rows change in one transaction (tst_engines, tst_restore)");
        mnt::privateHome(m_home.path());
        // One database of tens of megabytes, copied into each case.
        CreateDBIn(m_template.path());
        Database db(QStringLiteral("template"));
        db.open(Database::fileNameIn(m_template.path()));
        mnt::fillSample(db, 2000, 150000, QStringLiteral("킬"));
        // Empty: archives go to "Backup" beside each case's own program folder.
        db.exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
        m_rows = mnt::dumpTables(db);

        // Old and new data for the restore cases.
        CreateDBIn(m_old.path());
        {
            Database old(QStringLiteral("old"));
            old.open(Database::fileNameIn(m_old.path()));
            mnt::fillSample(old, 150, 1500, QStringLiteral("옛"));
            old.exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
            m_oldRows = mnt::dumpTables(old);
        }
        const QString newData = m_new.filePath(QStringLiteral("Data"));
        CreateDBIn(newData);
        {
            Database fresh(QStringLiteral("new"));
            fresh.open(Database::fileNameIn(newData));
            mnt::fillSample(fresh, 120, 1000, QStringLiteral("새"));
            // Where backups go stays this computer's: empty on both sides.
            fresh.exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
            m_newRows = mnt::dumpTables(fresh);
        }
        QVERIFY(m_oldRows != m_newRows);
        mnt::writeFile(QDir(newData).filePath(QStringLiteral("memo.txt")), "new memo");
        mnt::writeFile(QDir(newData).filePath(QStringLiteral("added.txt")), "only in the archive");
        const ArchiveResult made = DataArchiver(newData, m_new.filePath(QStringLiteral("Backup"))).archive(QStringLiteral("new.zip"));
        QVERIFY2(made.ok, qPrintable(made.error));
        m_archive = made.archivePath;
    }

    // Killed before, during and after every step of putting the files in
    // and of putting the old ones back (the reopening is made to fail),
    // then the start-up recovery: the old data or the new, whole.
    void killedRestore()
    {
        QStringList steps;
        for (int stop = 0;; ++stop) {
            TestEnv env(false);
            makeOldData(env);
            QString step;
            const QByteArray said = runUntilHeld({QStringLiteral("--restore-child"), env.programDir(), m_archive,
                                              QString::number(stop), QStringLiteral("putback")},
                                             &step);
            QVERIFY2(!said.contains("FAILED"), said.constData());
            if (step.isEmpty()) {
                // Ran through: the old files are back after the failed reopening.
                QVERIFY2(said.contains("DONE"), said.constData());
                checkWhole(env, false, QStringLiteral("ran through"));
                break;
            }
            steps << step;
            // Before the journal nothing has changed; from it on the swap
            // goes forward, until the put-back's own journal sends it back.
            const bool forward = !step.startsWith(QLatin1String("back "));
            const bool expectNew = forward ? step != QLatin1String("journal") : step == QLatin1String("back journal");
            const bool journalled = step != QLatin1String("journal") && step != QLatin1String("done")
                                    && step != QLatin1String("back journal") && step != QLatin1String("back done");
            const RestoreRecovery r = RecoverRestore(env.dataDir());
            const auto expected = !journalled ? RestoreRecovery::Outcome::Nothing
                                  : forward   ? RestoreRecovery::Outcome::Finished
                                              : RestoreRecovery::Outcome::PutBack;
            QVERIFY2(r.outcome == expected, qPrintable(step));
            QCOMPARE(r.message.isEmpty(), !journalled);
            QCOMPARE(r.removedFolders.size(), 1); // the work folder
            checkWhole(env, expectNew, step);
        }
        // Every file went in and came back, each a step of its own.
        for (const char *s : {"journal", "keep Tamvo.sqlite", "place Tamvo.sqlite", "keep memo.txt", "place memo.txt",
                              "place added.txt", "finish", "done", "back journal", "back added.txt", "back memo.txt",
                              "back Tamvo.sqlite", "back finish", "back done"})
            QVERIFY2(steps.contains(QLatin1String(s)), s);
    }

    // The recovery itself killed at each of its steps, then run again.
    void killedRecovery_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("installStop");
        QTest::addColumn<bool>("expectNew");
        QTest::newRow("going forward") << "restore" << "place memo.txt" << true;
        QTest::newRow("putting back") << "putback" << "back memo.txt" << false;
    }
    void killedRecovery()
    {
        QFETCH(QString, mode);
        QFETCH(QString, installStop);
        QFETCH(bool, expectNew);
        int recoverySteps = 0;
        for (int stop = 0;; ++stop) {
            TestEnv env(false);
            makeOldData(env);
            QString step;
            QByteArray said = runUntilHeld({QStringLiteral("--restore-child"), env.programDir(), m_archive, installStop, mode}, &step);
            QCOMPARE(step, installStop);
            said = runUntilHeld({QStringLiteral("--recover-child"), env.programDir(), QString::number(stop)}, &step);
            if (step.isEmpty()) {
                QVERIFY2(said.contains("DONE"), said.constData());
                checkWhole(env, expectNew, QStringLiteral("recovery ran through"));
                break;
            }
            ++recoverySteps;
            RecoverRestore(env.dataDir());
            checkWhole(env, expectNew, step);
        }
        QVERIFY(recoverySteps >= 2);
    }
    void killedBackup_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<bool>("earlierArchive");
        QTest::newRow("while the database is copied") << "snapshot" << false;
        QTest::newRow("half-way through packing") << "packing" << false;
        QTest::newRow("all data written, not yet in place") << "saving" << false;
        QTest::newRow("half-way, an earlier archive of the day") << "packing" << true;
        QTest::newRow("free-running, killed after a while") << "none" << false;
    }
    void killedBackup()
    {
        QFETCH(QString, stopAt);
        QFETCH(bool, earlierArchive);
        TestEnv env(false);
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(9, 0)));
        // A data folder of some weight: the large database and a few other
        // files, one of them not compressible.
        const QDir data(env.dataDir());
        QVERIFY(QFile::remove(Database::fileNameIn(env.dataDir())));
        QVERIFY(QFile::copy(Database::fileNameIn(m_template.path()), Database::fileNameIn(env.dataDir())));
        env.openDm();
        QByteArray noise(4 << 20, Qt::Uninitialized);
        QRandomGenerator rng(7);
        rng.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        mnt::writeFile(data.filePath(QStringLiteral("photo.bin")), noise);
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), QByteArray("memo line\n").repeated(50000));
        QVERIFY(data.mkpath(QStringLiteral("sub")));
        mnt::writeFile(data.filePath(QStringLiteral("sub/inner.txt")), "inside");
        const QString backupDir = BackupFolder();
        const QString dayArchive = QDir(backupDir).filePath(QStringLiteral("2004-03-07.zip"));
        QByteArray earlierBytes;
        if (earlierArchive) {
            const ArchiveResult r = ArchiveDataFolder(QStringLiteral("2004-03-07.zip"));
            QVERIFY2(r.ok, qPrintable(r.error));
            earlierBytes = mnt::readFile(dayArchive);
        }
        env.closeDm(); // the child is the program now
        const auto dataBefore = mnt::folderState(env.dataDir());
        const auto backupBefore = mnt::folderState(backupDir);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--backup-child"), env.programDir(), stopAt});
        QVERIFY(child.waitForStarted());
        QElapsedTimer t;
        t.start();
        QByteArray said;
        if (stopAt == QLatin1String("none")) {
            // Kill it once it has started packing, wherever it is then.
            while (!said.contains("FILE") && t.elapsed() < 60000 && child.state() == QProcess::Running)
                if (child.waitForReadyRead(100))
                    said += child.readAllStandardOutput();
        } else {
            while (!said.contains("HOLD") && t.elapsed() < 60000 && child.state() == QProcess::Running)
                if (child.waitForReadyRead(100))
                    said += child.readAllStandardOutput();
            QVERIFY2(said.contains("HOLD"), said.constData());
        }
        said += child.readAllStandardOutput();
        const bool finishedFirst = said.contains("DONE");
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished(10000));
        if (stopAt != QLatin1String("none"))
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The data folder is exactly as it was.
        QCOMPARE(mnt::folderState(env.dataDir()), dataBefore);
        // Nothing new in the backup folder reads as an archive; the day's
        // name is free or still the earlier, complete archive.
        if (!finishedFirst) {
            if (earlierArchive)
                QCOMPARE(mnt::readFile(dayArchive), earlierBytes);
            else
                QVERIFY(!QFileInfo::exists(dayArchive));
            const QStringList left = QDir(backupDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QString &n : left) {
                const QString path = QDir(backupDir).filePath(n);
                if (backupBefore.contains(n))
                    continue;
                QVERIFY2(!n.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive), qPrintable(n));
                QVERIFY2(!mnt::opensAsZip(path), qPrintable(n));
            }
            if (stopAt != QLatin1String("none"))
                QVERIFY(left.size() > backupBefore.size()); // it was stopped with work in hand
        }

        // The next backup clears what was left and restores the same rows.
        env.openDm();
        const ArchiveResult again = ArchiveDataFolder(QStringLiteral("2004-03-07.zip"));
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(QDir(backupDir).entryList({DataArchiver::temporaryPrefix() + QLatin1Char('*')}, QDir::Files | QDir::Hidden),
                 QStringList());
        DataRestore restore(env.dataDir());
        QVERIFY2(restore.prepare(again.archivePath), qPrintable(restore.error()));
        QCOMPARE(restore.preparedFiles().size(), 3);
        QVERIFY(restore.installFiles(Dm));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(mnt::dumpTables(env.db()), m_rows);
        Clock::clearFixed();
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--backup-child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc >= 6 && qstrcmp(argv[1], "--restore-child") == 0) {
        QCoreApplication app(argc, argv);
        return runRestoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    if (argc >= 4 && qstrcmp(argv[1], "--recover-child") == 0) {
        QCoreApplication app(argc, argv);
        return runRecoverChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TstKill t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_kill.moc"
