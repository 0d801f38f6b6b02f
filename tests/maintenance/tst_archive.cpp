#include "MntFixture.h"
#include "support/TestEnv.h"

#include "common/Clock.h"
#include "data/Dm.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

// The backup service: what goes into an archive, how an earlier archive of
// the same day is kept, where archives go.
class TstArchive : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    static QString backupDir() { return BackupFolder(); }

private slots:
    void initTestCase() { mnt::privateHome(m_home.path()); }
    void init() { Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 0))); }
    void cleanup() { Clock::clearFixed(); }

    // The program keeps the database open (views mid-fetch, a current
    // customer); the archive still restores to exactly the rows of the
    // moment of the backup, and holds bare names of the folder's files only.
    void backupWhileOpenRestoresSameRows()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 40, 3000, QStringLiteral("원본"));
        Dm->OpenTables();
        QVERIFY(Dm->setCurrentGono(QStringLiteral("00003")));
        const QDir data(env.dataDir());
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), QByteArray("shop notes\n").repeated(100));
        mnt::writeFile(data.filePath(QStringLiteral("photos.ZIP")), QByteArray("PK-like bytes").repeated(50));
        QVERIFY(data.mkpath(QStringLiteral("sub")));
        mnt::writeFile(data.filePath(QStringLiteral("sub/inner.txt")), "not archived");
        const QDateTime memoTime = QFileInfo(data.filePath(QStringLiteral("memo.txt"))).lastModified();
        const QString before = mnt::dumpTables(env.db());

        QStringList events;
        ArchiveObserver o;
        o.archiveNamed = [&](const QString &p) { events << QStringLiteral("path ") + QFileInfo(p).fileName(); };
        o.fileStarted = [&](const QString &n) { events << QStringLiteral("file ") + n; };
        int lastTotal = -1;
        o.progress = [&](int, int total) { lastTotal = total; };
        o.saving = [&] { events << QStringLiteral("saving"); };
        o.finished = [&] { events << QStringLiteral("finished"); };
        const ArchiveResult r = ArchiveDataFolder(BackupArchiveName(Clock::today()), o);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.files, 3);
        QCOMPARE(r.archivePath, QDir(backupDir()).filePath(QStringLiteral("2004-03-07.zip")));
        QCOMPARE(events, (QStringList{QStringLiteral("path 2004-03-07.zip"), QStringLiteral("file memo.txt"),
                                      QStringLiteral("file photos.ZIP"), QStringLiteral("file Tamvo.sqlite"),
                                      QStringLiteral("saving"), QStringLiteral("finished")}));
        QCOMPARE(lastTotal, 100);

        // Entries: bare names, deflate except the stored kinds, file times kept.
        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(r.archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        QVERIFY(za);
        QMap<QString, zip_stat_t> st;
        for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
            zip_stat_t s;
            zip_stat_index(za, zip_uint64_t(i), 0, &s);
            st.insert(QString::fromUtf8(s.name), s);
        }
        zip_discard(za);
        QCOMPARE(st.keys(), (QStringList{QStringLiteral("Tamvo.sqlite"), QStringLiteral("memo.txt"), QStringLiteral("photos.ZIP")}));
        QCOMPARE(int(st[QStringLiteral("memo.txt")].comp_method), ZIP_CM_DEFLATE);
        QCOMPARE(int(st[QStringLiteral("Tamvo.sqlite")].comp_method), ZIP_CM_DEFLATE);
        QCOMPARE(int(st[QStringLiteral("photos.ZIP")].comp_method), ZIP_CM_STORE);
        QVERIFY(qAbs(qint64(st[QStringLiteral("memo.txt")].mtime) - memoTime.toSecsSinceEpoch()) <= 2);

        // Change everything, then bring the archive back.
        env.db().exec(QStringLiteral("DELETE FROM \"Pay\" WHERE \"Num\" % 3 = 0"));
        mnt::fillSample(env.db(), 5, 10, QStringLiteral("나중"));
        QVERIFY(mnt::dumpTables(env.db()) != before);
        DataRestore restore(env.dataDir());
        QVERIFY2(restore.prepare(r.archivePath), qPrintable(restore.error()));
        QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(mnt::dumpTables(env.db()), before);
        QCOMPARE(Dm->DbGomast->rowCount(), 40);
        QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("sub/inner.txt"))));
    }

    // A write the program has not committed is not in the archive, and the
    // journal that goes with it stays out too.
    void snapshotIsLastCommittedState()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 3, 10);
        const QString committed = mnt::dumpTables(env.db());
        ArchiveResult r;
        {
            Transaction tx(env.db());
            env.addCustomer({{QStringLiteral("Gono"), QStringLiteral("99999")}, {QStringLiteral("gName"), QStringLiteral("미완료")}});
            QVERIFY(QFileInfo::exists(Database::fileNameIn(env.dataDir()) + QStringLiteral("-journal")));
            r = ArchiveDataFolder(BackupArchiveName(Clock::today()));
        }
        QVERIFY2(r.ok, qPrintable(r.error));
        bool ok = false;
        const auto entries = mnt::readZip(r.archivePath, &ok);
        QVERIFY(ok);
        QCOMPARE(entries.keys(), QStringList{QStringLiteral("Tamvo.sqlite")});
        QTemporaryDir tmp;
        mnt::writeFile(tmp.filePath(QStringLiteral("x.sqlite")), entries.value(QStringLiteral("Tamvo.sqlite")));
        QCOMPARE(mnt::dumpTables(tmp.filePath(QStringLiteral("x.sqlite"))), committed);
    }

    // The second backup of a day takes the name; the first is moved aside
    // whole, to the trash or to a dated ".old" file, never deleted.
    void sameDayTwice_data()
    {
        QTest::addColumn<bool>("useTrash");
        QTest::newRow("desktop trash") << true;
        QTest::newRow("no trash: dated .old") << false;
    }
    void sameDayTwice()
    {
        QFETCH(bool, useTrash);
        TestEnv env;
        mnt::fillSample(env.db(), 5, 20, QStringLiteral("첫"));
        DataArchiver archiver(env.dataDir(), backupDir());
        archiver.setUseTrash(useTrash);
        const ArchiveResult first = archiver.archive(QStringLiteral("2004-03-07.zip"));
        QVERIFY2(first.ok, qPrintable(first.error));
        QVERIFY(first.movedAside.isEmpty());
        const QByteArray firstBytes = mnt::readFile(first.archivePath);

        mnt::fillSample(env.db(), 2, 5, QStringLiteral("둘째"));
        const QString second = mnt::dumpTables(env.db());
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(17, 30, 5)));
        const ArchiveResult again = archiver.archive(QStringLiteral("2004-03-07.zip"));
        QVERIFY2(again.ok, qPrintable(again.error));
        QCOMPARE(again.archivePath, first.archivePath);
        QVERIFY(!again.movedAside.isEmpty());
        QCOMPARE(mnt::readFile(again.movedAside), firstBytes);
        if (useTrash) {
            QVERIFY2(again.movedAside.startsWith(m_home.path()), qPrintable(again.movedAside));
            QVERIFY(QFileInfo::exists(m_home.filePath(QStringLiteral("share/Trash/info/")) + QFileInfo(again.movedAside).fileName()
                                      + QStringLiteral(".trashinfo")));
        } else {
            QCOMPARE(again.movedAside, QDir(backupDir()).filePath(QStringLiteral("2004-03-07.zip.20040307-173005.old")));
        }
        // The day's name now holds the second backup.
        bool ok = false;
        const auto entries = mnt::readZip(again.archivePath, &ok);
        QVERIFY(ok);
        QTemporaryDir tmp;
        mnt::writeFile(tmp.filePath(QStringLiteral("x.sqlite")), entries.value(QStringLiteral("Tamvo.sqlite")));
        QCOMPARE(mnt::dumpTables(tmp.filePath(QStringLiteral("x.sqlite"))), second);
        // Nothing half-made is left beside them.
        const QStringList left = QDir(backupDir()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left.filter(DataArchiver::temporaryPrefix()), QStringList());
    }

    // Where archives go: "Backup" beside the program when BackupPath is
    // empty, any missing parents of a configured folder created.
    void backupFolder_data()
    {
        QTest::addColumn<QString>("backupPath"); // {p} = program folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "{p}/Backup";
        QTest::newRow("blank") << "   " << "{p}/Backup";
        QTest::newRow("nested, missing parents") << "{p}/shop/saves/daily" << "{p}/shop/saves/daily";
    }
    void backupFolder()
    {
        QFETCH(QString, backupPath);
        QFETCH(QString, expected);
        TestEnv env;
        backupPath.replace(QStringLiteral("{p}"), env.programDir());
        expected.replace(QStringLiteral("{p}"), env.programDir());
        Dm->updateSetup({{QStringLiteral("BackupPath"), backupPath}});
        QVERIFY(!QFileInfo::exists(expected));
        const ArchiveResult r = ArchiveDataFolder(QStringLiteral("2004-03-07.zip"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.archivePath, QDir(expected).filePath(QStringLiteral("2004-03-07.zip")));
        QVERIFY(mnt::opensAsZip(r.archivePath));
    }

    // A folder that cannot be made: a Korean message, no archive, the data untouched.
    void unusableBackupFolder()
    {
        TestEnv env;
        const QString blocker = QDir(env.programDir()).filePath(QStringLiteral("afile"));
        mnt::writeFile(blocker, "x");
        Dm->updateSetup({{QStringLiteral("BackupPath"), blocker + QStringLiteral("/Backup")}});
        const auto before = mnt::folderState(env.dataDir());
        const ArchiveResult r = ArchiveDataFolder(QStringLiteral("2004-03-07.zip"));
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("백업 폴더를 만들 수 없습니다.")), qPrintable(r.error));
        QCOMPARE(mnt::folderState(env.dataDir()), before);
    }

    void storedKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stored");
        QTest::newRow("zip") << "a.zip" << true;
        QTest::newRow("ZIP upper") << "A.ZIP" << true;
        QTest::newRow("pk_") << "setup.PK_" << true;
        QTest::newRow("last extension counts") << "x.tar.gz" << true;
        QTest::newRow("uu") << "x.uu" << true;
        QTest::newRow("single letter z") << "x.Z" << true;
        QTest::newRow("zz is not z") << "x.zz" << false;
        QTest::newRow("table file") << "Pay.DB" << false;
        QTest::newRow("no extension") << "README" << false;
    }
    void storedKinds()
    {
        QFETCH(QString, name);
        QFETCH(bool, stored);
        QCOMPARE(IsStoredUncompressed(name), stored);
    }
};

QTEST_MAIN(TstArchive)
#include "tst_archive.moc"
