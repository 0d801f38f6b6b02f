#include "MntFixture.h"
#include "support/TestEnv.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"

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

// A backup killed part-way (SIGKILL, as a power cut or a killed process
// would end it) leaves the data folder as it was and nothing in the backup
// folder that could pass for a finished archive of the day.
//
// The test program runs itself as the child that backs up: a real process
// holding the data module open, stopped dead at a chosen point.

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
            QThread::sleep(120);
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

} // namespace

class TstKill : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    QTemporaryDir m_template;
    QString m_rows;

private slots:
    void initTestCase()
    {
        mnt::privateHome(m_home.path());
        // One database of tens of megabytes, copied into each case.
        CreateDBIn(m_template.path());
        Database db(QStringLiteral("template"));
        db.open(Database::fileNameIn(m_template.path()));
        mnt::fillSample(db, 2000, 150000, QStringLiteral("킬"));
        // Empty: archives go to "Backup" beside each case's own program folder.
        db.exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
        m_rows = mnt::dumpTables(db);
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
            QThread::msleep(150);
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
    QApplication app(argc, argv);
    TstKill t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_kill.moc"
