#include "MntFixture.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

// The backup service: what goes into an archive, how an earlier archive of
// the same day is kept, which archives stay, where archives may go.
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
        DataRestore restore(Dm->source());
        QVERIFY2(restore.prepare(r.archivePath), qPrintable(restore.error()));
        QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(mnt::dumpTables(env.db()), before);
        Dm->DbGomast->ensureOpen();
        QCOMPARE(Dm->DbGomast->rowCount(), 40);
        QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("sub/inner.txt"))));
    }

    // A write the program has not committed is not in the archive, and the
    // journal that goes with it stays out too, as do the folder lock and a
    // restore journal.
    void snapshotIsLastCommittedState()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 3, 10);
        const QString committed = mnt::dumpTables(env.db());
        // The running program's own working files stay out as well.
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral(".tamvo-data.lock")), "4242\n");
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral(".TAMVO-restore.journal")), "x");
        ArchiveResult r;
        {
            Transaction tx(env.db());
            env.addCustomer({{QStringLiteral("Gono"), QStringLiteral("99999")}, {QStringLiteral("gName"), QStringLiteral("미완료")}});
            if (!TestServer::active())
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

    // Every backup of a day stays in the backup folder: the newest under the
    // day's name, each earlier one under the day's name with the time it was
    // made (its file time). Nothing is overwritten, nothing goes to a trash
    // or beside the program. The same for the safety archive.
    void sameDayKeepsEarlierArchives_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("backup") << "2004-03-07.zip";
        QTest::newRow("safety copy") << "Auto_2004-03-07.zip";
    }
    void sameDayKeepsEarlierArchives()
    {
        QFETCH(QString, name);
        const QString stem = name.chopped(4);
        TestEnv env;
        const QDir backup(backupDir());
        // A file of the shop's own that happens to carry the first time-stamped name.
        QVERIFY(backup.mkpath(QStringLiteral(".")));
        mnt::writeFile(backup.filePath(stem + QStringLiteral("_093012.zip")), "the shop's own file");
        const auto homeBefore = mnt::folderState(m_home.path());
        const QStringList besideBefore = QDir(env.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QStringList dumps;
        const QList<QTime> times{QTime(9, 30, 12), QTime(9, 30, 12), QTime(17, 45, 0)};
        for (int i = 0; i < 4; ++i) {
            mnt::fillSample(env.db(), 2, 3, QStringLiteral("판%1_").arg(i));
            dumps << mnt::dumpTables(env.db());
            const ArchiveResult r = ArchiveDataFolder(name);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(r.archivePath, backup.filePath(name));
            if (i == 0)
                QVERIFY(r.movedAside.isEmpty());
            if (i < 3)
                mnt::setFileTime(r.archivePath, QDateTime(QDate(2004, 3, 7), times[i]));
        }
        // Made at 09:30:12 twice (its name taken twice: -2, -3), then 17:45:00.
        const QMap<QString, int> expect{{name, 3},
                                        {stem + QStringLiteral("_093012-2.zip"), 0},
                                        {stem + QStringLiteral("_093012-3.zip"), 1},
                                        {stem + QStringLiteral("_174500.zip"), 2}};
        QTemporaryDir tmp;
        for (auto it = expect.begin(); it != expect.end(); ++it) {
            bool ok = false;
            const auto entries = mnt::readZip(backup.filePath(it.key()), &ok);
            QVERIFY2(ok, qPrintable(it.key()));
            const QString f = tmp.filePath(it.key() + QStringLiteral(".sqlite"));
            mnt::writeFile(f, entries.value(QStringLiteral("Tamvo.sqlite")));
            QVERIFY2(mnt::dumpTables(f) == dumps[it.value()], qPrintable(it.key()));
        }
        QCOMPARE(mnt::readFile(backup.filePath(stem + QStringLiteral("_093012.zip"))), QByteArray("the shop's own file"));
        QCOMPARE(backup.entryList(QDir::Files | QDir::Hidden).size(), 5);
        QCOMPARE(mnt::folderState(m_home.path()), homeBefore);
        QCOMPARE(QDir(env.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), besideBefore);
    }

    // The newest N of the program's own archives stay (Tamvo.ini, default
    // 30); older ones are deleted, and no other file of the folder, however
    // old or however named like an archive, is touched.
    void keepsNewest_data()
    {
        QTest::addColumn<QString>("keep"); // Tamvo.ini value, "" for none
        QTest::addColumn<QStringList>("removed");
        QTest::newRow("3") << "3"
                           << QStringList{"2004-03-05.zip", "2004-03-05_080000.zip", "Auto_2004-03-01.zip",
                                          "2004-02-28.zip", "2003-12-31.zip"};
        QTest::newRow("1: only the new one") << "1"
                                             << QStringList{"2004-03-06.zip", "Auto_2004-03-06.zip", "2004-03-05.zip",
                                                            "2004-03-05_080000.zip", "Auto_2004-03-01.zip",
                                                            "2004-02-28.zip", "2003-12-31.zip"};
        QTest::newRow("7: the oldest goes") << "7" << QStringList{"2003-12-31.zip"};
        QTest::newRow("8: all stay") << "8" << QStringList{};
        QTest::newRow("default 30") << "" << QStringList{};
        QTest::newRow("unusable value: default") << "0" << QStringList{};
    }
    void keepsNewest()
    {
        QFETCH(QString, keep);
        QFETCH(QStringList, removed);
        TestEnv env;
        if (!keep.isEmpty())
            TamvoIni(env.programDir()).writeString(QStringLiteral("Backup"), QStringLiteral("Keep"), keep);
        const QDir backup(backupDir());
        QVERIFY(backup.mkpath(QStringLiteral(".")));
        // File times say nothing: a copied folder has them all alike.
        const QStringList own{"2004-03-06.zip", "Auto_2004-03-06.zip", "2004-03-05.zip", "2004-03-05_080000.zip",
                              "Auto_2004-03-01.zip", "2004-02-28.zip", "2003-12-31.zip"};
        const QStringList foreign{"1999-01-01 copy.zip", "old.zip", "2004-13-01.zip", "2001-01-01.txt",
                                  "2001-01-01.zip.part", "notes.txt", "x2001-01-01.zip"};
        for (const QString &n : own + foreign) {
            mnt::writeFile(backup.filePath(n), n.toUtf8());
            mnt::setFileTime(backup.filePath(n), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        }
        const ArchiveResult r = ArchiveDataFolder(BackupArchiveName(Clock::today()));
        QVERIFY2(r.ok, qPrintable(r.error));
        QStringList gone;
        for (const QString &p : r.removed)
            gone << QFileInfo(p).fileName();
        gone.sort();
        removed.sort();
        QCOMPARE(gone, removed);
        QStringList expected = QStringList{QStringLiteral("2004-03-07.zip")} + own + foreign;
        for (const QString &n : removed)
            expected.removeOne(n);
        expected.sort();
        QStringList left = backup.entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
    }

    // The archive a restore is about to put back is not cleaned away by
    // the safety copy made just before.
    void keepSparesChosenArchive()
    {
        TestEnv env;
        const QDir backup(backupDir());
        QVERIFY(backup.mkpath(QStringLiteral(".")));
        for (const QString &n : {QStringLiteral("2004-03-06.zip"), QStringLiteral("2004-01-01.zip")})
            mnt::writeFile(backup.filePath(n), "x");
        TamvoIni(env.programDir()).writeString(QStringLiteral("Backup"), QStringLiteral("Keep"), QStringLiteral("1"));
        ArchiveOptions options;
        options.spare = backup.filePath(QStringLiteral("2004-01-01.zip"));
        const ArchiveResult r = ArchiveDataFolder(SafetyArchiveName(Clock::today()), {}, options);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(backup.entryList(QDir::Files),
                 (QStringList{QStringLiteral("2004-01-01.zip"), QStringLiteral("Auto_2004-03-07.zip")}));
    }

    // What a name says, and the listing newest first with dates from the
    // name, else from the file.
    void archiveNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says"); // own/safety, date, time; "-" for a foreign name
        QTest::newRow("day") << "2004-03-07.zip" << "own 2004-03-07";
        QTest::newRow("day, upper case") << "2004-03-07.ZIP" << "own 2004-03-07";
        QTest::newRow("time-stamped") << "2004-03-07_093012.zip" << "own 2004-03-07 09:30:12";
        QTest::newRow("time-stamped, taken twice") << "2004-03-07_093012-2.zip" << "own 2004-03-07 09:30:12";
        QTest::newRow("safety") << "Auto_2004-03-07.zip" << "safety 2004-03-07";
        QTest::newRow("safety, time-stamped") << "Auto_2004-03-07_235959.zip" << "safety 2004-03-07 23:59:59";
        QTest::newRow("no such day") << "2004-02-30.zip" << "-";
        QTest::newRow("no such time") << "2004-03-07_246000.zip" << "-";
        QTest::newRow("short time") << "2004-03-07_0930.zip" << "-";
        QTest::newRow("copy") << "2004-03-07 (1).zip" << "-";
        QTest::newRow("prefix") << "old2004-03-07.zip" << "-";
        QTest::newRow("not a zip") << "2004-03-07.zip.bak" << "-";
        QTest::newRow("other prefix") << "Safe_2004-03-07.zip" << "-";
    }
    void archiveNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        const ArchiveName n = ParseArchiveName(name);
        QString got = QStringLiteral("-");
        if (n.own) {
            got = (n.safety ? QStringLiteral("safety ") : QStringLiteral("own ")) + DateText(n.day);
            if (n.time.isValid())
                got += QLatin1Char(' ') + n.time.toString(QStringLiteral("HH:mm:ss"));
        }
        QCOMPARE(got, says);
    }

    void listing()
    {
        QTemporaryDir dir;
        const QDir d(dir.path());
        struct F
        {
            QString name;
            QDateTime written;
            int size;
        };
        const QList<F> files{
            {"2004-03-07.zip", QDateTime(QDate(2004, 3, 7), QTime(17, 0)), 10},        // written that day
            {"2004-03-07_093012.zip", QDateTime(QDate(2004, 3, 9), QTime(8, 0)), 20}, // time from the name
            {"Auto_2004-03-07_120000.zip", QDateTime(QDate(2004, 3, 1), QTime(8, 0)), 30},
            {"2004-03-06.zip", QDateTime(QDate(2004, 3, 9), QTime(8, 0)), 40},          // copied later: end of its day
            {"usb copy.ZIP", QDateTime(QDate(2004, 3, 6), QTime(23, 30)), 50},          // file time
            {"older.zip", QDateTime(QDate(2003, 1, 1), QTime(1, 0)), 60},
        };
        for (const F &f : files) {
            mnt::writeFile(d.filePath(f.name), QByteArray(f.size, 'z'));
            mnt::setFileTime(d.filePath(f.name), f.written);
        }
        mnt::writeFile(d.filePath(QStringLiteral("notes.txt")), "not listed");
        QVERIFY(d.mkpath(QStringLiteral("sub.zip")));
        mnt::writeFile(d.filePath(DataArchiver::temporaryPrefix() + QStringLiteral("x.zip")), "unfinished");

        QStringList got;
        for (const BackupArchiveInfo &a : ListBackupArchives(dir.path()))
            got << QStringLiteral("%1 %2 %3 %4%5%6")
                       .arg(QFileInfo(a.path).fileName(), a.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       .arg(a.size)
                       .arg(a.own ? QStringLiteral("own") : QStringLiteral("other"),
                            a.safety ? QStringLiteral(" safety") : QString(),
                            a.timeKnown ? QString() : QStringLiteral(" date only"));
        QCOMPARE(got, (QStringList{
                          "2004-03-07.zip 2004-03-07 17:00:00 10 own",
                          "Auto_2004-03-07_120000.zip 2004-03-07 12:00:00 30 own safety",
                          "2004-03-07_093012.zip 2004-03-07 09:30:12 20 own",
                          "2004-03-06.zip 2004-03-06 23:59:59 40 own date only",
                          "usb copy.ZIP 2004-03-06 23:30:00 50 other",
                          "older.zip 2003-01-01 01:00:00 60 other",
                      }));
    }

    // The automatic backup's date goes into the archived settings; the live
    // data keeps its own.
    void archivedBackupDate()
    {
        TestEnv env;
        Dm->updateSetup({{QStringLiteral("BackupDate"), QStringLiteral("2004-02-01")}});
        const QString before = mnt::dumpTables(env.db());
        DataArchiver archiver(Dm->source(), backupDir());
        ArchiveOptions options;
        options.backupDate = QStringLiteral("2004-03-07");
        archiver.setOptions(options);
        const ArchiveResult r = archiver.archive(QStringLiteral("2004-03-07.zip"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(mnt::archivedSetup(r.archivePath, QStringLiteral("BackupDate")), QStringLiteral("2004-03-07"));
        QCOMPARE(mnt::dumpTables(env.db()), before);
        // Without the option the archive holds the settings as they are.
        const ArchiveResult plain = DataArchiver(Dm->source(), backupDir()).archive(QStringLiteral("plain.zip"));
        QCOMPARE(mnt::archivedSetup(plain.archivePath, QStringLiteral("BackupDate")), QStringLiteral("2004-02-01"));
    }

    // A backup folder that is the data folder or lies inside it is refused
    // with a message before anything is made; a folder beside it whose name
    // only starts alike is fine.
    void backupFolderInsideData_data()
    {
        QTest::addColumn<QString>("backupPath"); // {d} = data folder, {p} = program folder
        QTest::addColumn<bool>("refused");
        QTest::newRow("the data folder") << "{d}" << true;
        QTest::newRow("the data folder, trailing slash") << "{d}/" << true;
        QTest::newRow("below it") << "{d}/Backup" << true;
        QTest::newRow("deep below, missing") << "{d}/a/b/c" << true;
        QTest::newRow("through ..") << "{p}/x/../Data/Backup" << true;
        QTest::newRow("relative, beside the program") << "Data/Backup" << true;
        QTest::newRow("a link into it") << "{p}/link/Backup" << true;
        QTest::newRow("name only starts alike") << "{d}2" << false;
        QTest::newRow("the program folder") << "{p}" << false;
    }
    void backupFolderInsideData()
    {
        QFETCH(QString, backupPath);
        QFETCH(bool, refused);
        TestEnv env;
        QCOMPARE(QFileInfo(env.dataDir()).fileName(), QStringLiteral("Data"));
        QVERIFY(QFile::link(env.dataDir(), QDir(env.programDir()).filePath(QStringLiteral("link"))));
        backupPath.replace(QStringLiteral("{d}"), env.dataDir()).replace(QStringLiteral("{p}"), env.programDir());
        Dm->updateSetup({{QStringLiteral("BackupPath"), backupPath}});
        const auto before = mnt::folderState(env.dataDir());
        const ArchiveResult r = ArchiveDataFolder(QStringLiteral("2004-03-07.zip"));
        if (!refused) {
            QVERIFY2(r.ok, qPrintable(r.error));
            return;
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.error.startsWith(QStringLiteral("백업 폴더가 자료 폴더 안에 있어 사용할 수 없습니다.")), qPrintable(r.error));
        QCOMPARE(mnt::folderState(env.dataDir()), before);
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
