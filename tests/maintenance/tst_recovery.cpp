#include "MntFixture.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/RestoreRecovery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// The swap of a restore and the start-up recovery in one process: the
// journal, the states a crash can leave (copied at every step and recovered
// one by one), the work folders left over, and what is never touched.
namespace {

// Copies the program folder (data folder and work folders) as it is now.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(mnt::readFile(path), QCryptographicHash::Sha256);
}

// The customers and their sales: what tells one data set from another, and
// what an old journal played onto the wrong database would garble.
QString rowsOf(const QString &sqliteFile)
{
    Database db(QStringLiteral("rows"));
    db.open(sqliteFile);
    return mnt::dumpTable(db, QStringLiteral("Gomast")) + mnt::dumpTable(db, QStringLiteral("Pay"));
}

QStringList workFolders(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".tamvo-restore-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

class TstRecovery : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    QTemporaryDir m_new;
    QString m_archive;
    QString m_newRows;
    QString m_newSales; // rowsOf() the archive's database

    // The backup the cases restore: other rows, a memo, a file of its own.
    void makeArchive()
    {
        const QString data = m_new.filePath(QStringLiteral("Data"));
        CreateDBIn(data);
        {
            Database db(QStringLiteral("new"));
            db.open(Database::fileNameIn(data));
            mnt::fillSample(db, 40, 400, QStringLiteral("새"));
            // Where backups go stays this computer's: empty on both sides.
            db.exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
            m_newRows = mnt::dumpTables(db);
        }
        m_newSales = rowsOf(Database::fileNameIn(data));
        mnt::writeFile(QDir(data).filePath(QStringLiteral("memo.txt")), "new memo");
        mnt::writeFile(QDir(data).filePath(QStringLiteral("added.txt")), "only in the archive");
        const ArchiveResult r = DataArchiver(data, m_new.filePath(QStringLiteral("Backup"))).archive(QStringLiteral("new.zip"));
        QVERIFY2(r.ok, qPrintable(r.error));
        m_archive = r.archivePath;
    }

private slots:
    void initTestCase()
    {
        if (TestServer::active())
            QSKIP("start-up recovery of the database file; on a server the rows change in one transaction (tst_engines, tst_restore)");
        mnt::privateHome(m_home.path());
        makeArchive();
    }

    // A crash at any step of putting the files in, or of putting the old
    // ones back, is recovered to the old data or the new. The old database
    // has a hot journal (a transaction cut off mid-way): it leaves with the
    // old database and comes back with it, never meeting the new one.
    void everyStepRecovers()
    {
        TestEnv env(false);
        const QString dbFile = Database::fileNameIn(env.dataDir());
        const QDir data(env.dataDir());
        {
            Database db(QStringLiteral("old"));
            db.open(dbFile);
            mnt::fillSample(db, 60, 3000, QStringLiteral("옛"));
            db.exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
        }
        const QString oldRows = rowsOf(dbFile);
        const QByteArray clean = mnt::readFile(dbFile);
        // The files of a process that died in a transaction big enough to
        // have written into the database: only its journal undoes that.
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(dbFile).constData(), &raw), SQLITE_OK);
            QCOMPARE(sqlite3_exec(raw, "PRAGMA cache_size=5; BEGIN; UPDATE \"Pay\" SET \"Bigo\" = 'half done';", nullptr, nullptr, nullptr),
                     SQLITE_OK);
            const QByteArray db = mnt::readFile(dbFile), journal = mnt::readFile(dbFile + QStringLiteral("-journal"));
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
            QVERIFY(db != clean);
            QVERIFY(!journal.isEmpty());
            mnt::writeFile(dbFile, db);
            mnt::writeFile(dbFile + QStringLiteral("-journal"), journal);
        }
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), "old memo");

        DataRestore restore(env.dataDir());
        QVERIFY2(restore.prepare(m_archive), qPrintable(restore.error()));
        const QByteArray newDb = hashOf(QDir(QFileInfo(env.dataDir()).absolutePath())
                                            .filePath(workFolders(env.programDir()).value(0) + QStringLiteral("/new/Tamvo.sqlite")));
        QTemporaryDir states;
        QStringList steps;
        bool journalSeen = false;
        restore.setStepHook([&](const QString &step) {
            // Never a moment without a whole database: the old file or the new.
            const QByteArray now = hashOf(dbFile);
            QVERIFY2(now == hashOf(QDir(states.path()).filePath(QStringLiteral("0/Data/Tamvo.sqlite"))) || now == newDb,
                     qPrintable(step));
            RestoreJournal j;
            if (j.read(env.dataDir()) == RestoreJournal::ReadResult::Ok) {
                journalSeen = true;
                QCOMPARE(j.entries.first().name, QStringLiteral("Tamvo.sqlite-journal"));
                QVERIFY(j.entries.first().remove);
                QCOMPARE(j.entries.at(1).name, QStringLiteral("Tamvo.sqlite"));
                QCOMPARE(QFileInfo(j.workDir).fileName(), workFolders(env.programDir()).value(0));
            }
            steps << step;
            copyTree(env.programDir(), QDir(states.path()).filePath(QString::number(steps.size())));
        });
        copyTree(env.programDir(), QDir(states.path()).filePath(QStringLiteral("0")));
        QVERIFY2(restore.installFiles(nullptr), qPrintable(restore.error()));
        QVERIFY(journalSeen);
        QVERIFY(!QFileInfo::exists(RestoreJournal::pathIn(env.dataDir())));
        QVERIFY(!QFileInfo::exists(dbFile + QStringLiteral("-journal")));
        QCOMPARE(rowsOf(dbFile), m_newSales);
        QVERIFY(!restore.reopen(nullptr, [] { return false; }));
        QVERIFY(restore.putBack());
        QCOMPARE(rowsOf(dbFile), oldRows);

        QVERIFY(steps.contains(QStringLiteral("take Tamvo.sqlite-journal")));
        for (int i = 1; i <= steps.size(); ++i) {
            const QString &step = steps.at(i - 1);
            const QString program = QDir(states.path()).filePath(QString::number(i));
            const QString copyData = QDir(program).filePath(QStringLiteral("Data"));
            RecoverRestore(copyData);
            const bool forward = !step.startsWith(QLatin1String("back "));
            const bool expectNew = forward ? step != QLatin1String("journal") : step == QLatin1String("back journal");
            QCOMPARE(mnt::readFile(QDir(copyData).filePath(QStringLiteral("memo.txt"))),
                     QByteArray(expectNew ? "new memo" : "old memo"));
            QVERIFY2(rowsOf(Database::fileNameIn(copyData)) == (expectNew ? m_newSales : oldRows), qPrintable(step));
            QCOMPARE(workFolders(program), QStringList());
        }
    }

    // Leftover work folders go, whether beside the data folder or inside it;
    // any other folder stays, as does one a sibling data folder's unfinished
    // swap still needs.
    void leftoverWorkFolders_data()
    {
        QTest::addColumn<QString>("where"); // "inside", "beside", "sibling"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // "folder", "file", "link"
        QTest::addColumn<bool>("removed");
        QTest::newRow("work folder inside") << "inside" << ".tamvo-restore-a1B2c3" << "folder" << true;
        QTest::newRow("work folder beside") << "beside" << ".tamvo-restore-Zz9_x-" << "folder" << true;
        QTest::newRow("ordinary folder inside") << "inside" << "sub" << "folder" << false;
        QTest::newRow("similar name inside") << "inside" << ".tamvo-restore-notes" << "folder" << false;
        QTest::newRow("file of that name") << "inside" << ".tamvo-restore-abcdef" << "file" << false;
        QTest::newRow("link of that name") << "inside" << ".tamvo-restore-abcdef" << "link" << false;
        QTest::newRow("needed by a sibling's journal") << "sibling" << ".tamvo-restore-s1b2c3" << "folder" << false;
        QTest::newRow("beside a sibling in use") << "sibling in use" << ".tamvo-restore-u1b2c3" << "folder" << false;
    }
    void leftoverWorkFolders()
    {
        QFETCH(QString, where);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir program;
        const QString data = program.filePath(QStringLiteral("Data"));
        QDir().mkpath(data);
        mnt::writeFile(QDir(data).filePath(QStringLiteral("Tamvo.sqlite")), "data");
        QTemporaryDir elsewhere;
        mnt::writeFile(elsewhere.filePath(QStringLiteral("precious.txt")), "precious");
        const QString path = QDir(where == QLatin1String("inside") ? data : program.path()).filePath(name);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/new")));
            mnt::writeFile(path + QStringLiteral("/new/Tamvo.sqlite"), "unpacked");
        } else if (kind == QLatin1String("file")) {
            mnt::writeFile(path, "a file");
        } else {
            QVERIFY(QFile::link(elsewhere.path(), path));
        }
        const QString other = program.filePath(QStringLiteral("Data2"));
        if (where == QLatin1String("sibling")) {
            // Another data folder of the same parent, mid-swap with that folder.
            QDir().mkpath(other);
            RestoreJournal j;
            j.workDir = path;
            j.entries.append({QStringLiteral("Tamvo.sqlite"), true, false});
            QString why;
            QVERIFY2(j.write(other, &why), qPrintable(why));
        } else if (where == QLatin1String("sibling in use")) {
            // Another data folder of the same parent, its program running
            // (perhaps unpacking into that very folder).
            QDir().mkpath(other);
            mnt::writeFile(QDir(other).filePath(DataFolderLockName()), "4242\ntamvo\nhere\n");
        }
        const RestoreRecovery r = RecoverRestore(data);
        QVERIFY(r.outcome == RestoreRecovery::Outcome::Nothing);
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
        QCOMPARE(r.removedFolders, removed ? QStringList{QDir::cleanPath(path)} : QStringList());
        QCOMPARE(mnt::readFile(elsewhere.filePath(QStringLiteral("precious.txt"))), QByteArray("precious"));
        QCOMPARE(mnt::readFile(QDir(data).filePath(QStringLiteral("Tamvo.sqlite"))), QByteArray("data"));
    }

    // A journal that cannot be trusted changes nothing at all; one whose work
    // folder is gone is dropped; a journal never finished writing meant
    // nothing had changed yet.
    void journalsThatCannotBeFollowed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("journalStays");
        QTest::newRow("garbage") << "garbage" << int(RestoreRecovery::Outcome::Unreadable) << true;
        QTest::newRow("cut short") << "truncated" << int(RestoreRecovery::Outcome::Unreadable) << true;
        QTest::newRow("work folder elsewhere") << "outside" << int(RestoreRecovery::Outcome::Unreadable) << true;
        QTest::newRow("file name with a folder") << "badname" << int(RestoreRecovery::Outcome::Unreadable) << true;
        QTest::newRow("work folder gone") << "nowork" << int(RestoreRecovery::Outcome::Abandoned) << false;
        QTest::newRow("only its temporary file") << "part" << int(RestoreRecovery::Outcome::Nothing) << false;
    }
    void journalsThatCannotBeFollowed()
    {
        QFETCH(QString, kind);
        QFETCH(int, outcome);
        QFETCH(bool, journalStays);
        QTemporaryDir program;
        const QString data = program.filePath(QStringLiteral("Data"));
        const QString work = program.filePath(QStringLiteral(".tamvo-restore-q1w2e3"));
        QDir().mkpath(data);
        QDir().mkpath(work + QStringLiteral("/new"));
        QDir().mkpath(work + QStringLiteral("/old"));
        mnt::writeFile(QDir(data).filePath(QStringLiteral("Tamvo.sqlite")), "current");
        mnt::writeFile(work + QStringLiteral("/new/Tamvo.sqlite"), "restored");
        RestoreJournal j;
        j.workDir = work;
        j.entries.append({QStringLiteral("Tamvo.sqlite"), true, false});
        QString why;
        QVERIFY(j.write(data, &why));
        const QString journal = RestoreJournal::pathIn(data);
        QByteArray text = mnt::readFile(journal);
        if (kind == QLatin1String("garbage"))
            text = "not a journal at all\n";
        else if (kind == QLatin1String("truncated"))
            text.chop(4); // "end" gone
        else if (kind == QLatin1String("outside"))
            text.replace("../.tamvo-restore-q1w2e3", "../../elsewhere/.tamvo-restore-q1w2e3");
        else if (kind == QLatin1String("badname"))
            text.replace("\tTamvo.sqlite", "\t../Tamvo.sqlite");
        else if (kind == QLatin1String("nowork"))
            QVERIFY(QDir(work).removeRecursively());
        if (kind == QLatin1String("part")) {
            QVERIFY(QFile::rename(journal, journal + QStringLiteral(".part")));
        } else {
            QVERIFY(text != mnt::readFile(journal) || kind == QLatin1String("nowork"));
            mnt::writeFile(journal, text);
        }
        const auto before = mnt::folderState(program.path());

        const RestoreRecovery r = RecoverRestore(data);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.mustStop(), outcome == int(RestoreRecovery::Outcome::Unreadable));
        QCOMPARE(r.message.isEmpty(), outcome == int(RestoreRecovery::Outcome::Nothing));
        QCOMPARE(QFileInfo::exists(journal), journalStays);
        QVERIFY(!QFileInfo::exists(journal + QStringLiteral(".part")));
        // The database is never touched; the work folder stays while a journal may need it.
        QCOMPARE(mnt::readFile(QDir(data).filePath(QStringLiteral("Tamvo.sqlite"))), QByteArray("current"));
        if (journalStays)
            QCOMPARE(mnt::folderState(program.path()), before);
        else
            QCOMPARE(workFolders(program.path()), QStringList());
    }

    // What the swap refuses or cannot finish leaves the data as it was:
    // a folder where a file would go, a file that cannot be put in half-way.
    // Names the program keeps for itself in the data folder never come from
    // an archive.
    void failuresLeaveTheDataAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expect");
        QTest::newRow("folder of a file's name") << "folder" << "자료 폴더 안에 복구할 파일과 이름이 같은 폴더가 있어 복구하지 않았습니다.";
        QTest::newRow("a file fails half-way") << "halfway" << "복구한 파일을 자료 폴더에 넣지 못했습니다.";
    }
    void failuresLeaveTheDataAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expect);
        TestEnv env;
        mnt::fillSample(env.db(), 5, 20, QStringLiteral("지금"));
        const QDir data(env.dataDir());
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), "old memo");
        const QString rows = mnt::dumpTables(env.db());
        env.closeDm();
        env.openDm();

        DataRestore restore(env.dataDir());
        QVERIFY2(restore.prepare(m_archive), qPrintable(restore.error()));
        if (kind == QLatin1String("folder")) {
            // Made after the archive was checked, before it goes in.
            QVERIFY(data.mkpath(QStringLiteral("added.txt")));
            mnt::writeFile(data.filePath(QStringLiteral("added.txt/inner.txt")), "inside");
        }
        const auto before = mnt::folderState(env.dataDir());
        restore.setStepHook([&](const QString &step) {
            if (step == QLatin1String("place memo.txt")) {
                // The unpacked memo vanishes just before it goes in.
                RestoreJournal j;
                QVERIFY(j.read(env.dataDir()) == RestoreJournal::ReadResult::Ok);
                QVERIFY(QFile::remove(QDir(j.workDir).filePath(QStringLiteral("new/memo.txt"))));
            }
        });
        QVERIFY(!restore.installFiles(Dm));
        QVERIFY2(restore.error().startsWith(expect), qPrintable(restore.error()));
        QVERIFY(restore.error().endsWith(QStringLiteral("지금 사용 중인 자료는 그대로입니다.")));
        QCOMPARE(mnt::folderState(env.dataDir()), before);
        QVERIFY(Dm->isOpen());
        QCOMPARE(mnt::dumpTables(env.db()), rows);
    }

    void ownNamesNeverRestored()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("UPDATE \"Setup\" SET \"BackupPath\" = ''"));
        const QDir data(env.dataDir());
        mnt::writeFile(data.filePath(QStringLiteral(".tamvo-data.lock")), "held here");
        bool ok = false;
        auto entries = mnt::readZip(m_archive, &ok);
        QVERIFY(ok);
        QList<mnt::ZipItem> items;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            items.append({it.key(), it.value()});
        items.append({QStringLiteral(".tamvo-data.lock"), "from another time"});
        items.append({RestoreJournal::fileName(), "TAMVO-RESTORE-JOURNAL 1\nend\n"});
        QTemporaryDir tmp;
        const QString archive = tmp.filePath(QStringLiteral("with-own-names.zip"));
        mnt::writeZip(archive, items);

        DataRestore restore(env.dataDir());
        QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
        QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(restore.installedCount(), 3);
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral(".tamvo-data.lock"))), QByteArray("held here"));
        QVERIFY(!QFileInfo::exists(RestoreJournal::pathIn(env.dataDir())));
        QCOMPARE(mnt::dumpTables(env.db()), m_newRows);
    }
};

QTEST_MAIN(TstRecovery)
#include "tst_recovery.moc"
