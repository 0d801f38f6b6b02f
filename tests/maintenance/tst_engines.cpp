#include "MntFixture.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/Clock.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// One archive format for both engines: a backup taken on the server
// restores into a data folder of the embedded engine with the same rows,
// and the other way round; numbering goes on where it stood.
class TstEngines : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    // Rows of every kind of value: texts in Korean, numbers, a picture, settings.
    static void fill(Database &db, const QString &tag)
    {
        mnt::fillSample(db, 25, 300, tag);
        db.insert(QStringLiteral("Barcode"), {{QStringLiteral("Barcode"), QStringLiteral("8801234567890")},
                                              {QStringLiteral("pic"), QByteArray("\x89PNG\r\n\x1a\n\0\x01\xff", 11)}});
        db.update(QStringLiteral("Setup"),
                  {{QStringLiteral("Title"), tag + QStringLiteral(" 가게")}, {QStringLiteral("BackupPath"), QString()}},
                  QString());
        // A gap at the top of the numbering: the next customer must not reuse it.
        db.exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" > 22"));
        for (const char *t : {"Pay", "Sales"}) // their sales go with them, as a deletion does
            db.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"Gono\" > '00022'").arg(QString::fromLatin1(t)));
    }

    static QString newCustomerNum(Database &db)
    {
        return QString::number(db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("77777")},
                                                                    {QStringLiteral("gName"), QStringLiteral("새손님")}}));
    }

    // A restore keeps where this computer sends its backups: the same here
    // as in the archive, so the rows compare whole.
    static void noBackupPath(Database &db)
    {
        db.update(QStringLiteral("Setup"), {{QStringLiteral("BackupPath"), QString()}}, QString());
    }

    static void restoreInto(const DataSource &target, const QString &archive, TDm *dm)
    {
        DataRestore r(target);
        QVERIFY2(r.prepare(archive), qPrintable(r.error()));
        QVERIFY2(r.installFiles(dm), qPrintable(r.error()));
        QVERIFY2(r.reopen(dm), qPrintable(r.error()));
    }

private slots:
    void initTestCase()
    {
        if (!TestServer::active())
            QSKIP("needs the test server (scripts/test-postgres.sh)");
        mnt::privateHome(m_home.path());
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 0)));
    }

    void serverToFolder()
    {
        TestEnv env;
        fill(env.db(), QStringLiteral("서버"));
        const QString rows = mnt::dumpTables(env.db());
        QTemporaryDir backups;
        const ArchiveResult a = DataArchiver(Dm->source(), backups.path()).archive(QStringLiteral("server.zip"));
        QVERIFY2(a.ok, qPrintable(a.error));
        const QString onServer = newCustomerNum(env.db());

        QTemporaryDir folder;
        CreateDBIn(folder.path());
        Database copy(QStringLiteral("engines_sqlite"));
        copy.open(Database::fileNameIn(folder.path()));
        noBackupPath(copy);
        copy.close();
        restoreInto(DataSource(folder.path()), a.archivePath, nullptr);
        copy.open(Database::fileNameIn(folder.path()));
        QCOMPARE(mnt::dumpTables(copy), rows);
        QCOMPARE(newCustomerNum(copy), onServer);
    }

    void folderToServer()
    {
        QTemporaryDir folder;
        CreateDBIn(folder.path());
        QString rows, inFolder;
        QTemporaryDir backups;
        ArchiveResult a;
        {
            Database db(QStringLiteral("engines_source"));
            db.open(Database::fileNameIn(folder.path()));
            fill(db, QStringLiteral("한대"));
            rows = mnt::dumpTables(db);
            a = DataArchiver(DataSource(folder.path()), backups.path()).archive(QStringLiteral("folder.zip"));
            QVERIFY2(a.ok, qPrintable(a.error));
            inFolder = newCustomerNum(db);
        }

        TestEnv env;
        mnt::fillSample(env.db(), 3, 3, QStringLiteral("덮일"));
        noBackupPath(env.db());
        restoreInto(Dm->source(), a.archivePath, Dm);
        QCOMPARE(mnt::dumpTables(env.db()), rows);
        QCOMPARE(Dm->setupValue(QStringLiteral("Title")).toString(), QStringLiteral("한대 가게"));
        QCOMPARE(newCustomerNum(env.db()), inFolder);
    }
};

QTEST_MAIN(TstEngines)
#include "tst_engines.moc"
