/*
 * Checks that a restore refuses an archive whose database breaks keys, transaction links, required
 * tables or text rules, and that a refusal or a failed install leaves the data folder and the open
 * data exactly as before; it also covers archives from an older schema, amounts under one won, a
 * failing folder sync and entry names in CP949. Each archive is a real backup whose database is
 * edited by SQL and packed again by doctoredArchive. Each test fills sample data, builds the
 * archive, changes the live data so any installed row would show, snapshots it, then runs
 * DataRestore prepare, installFiles and reopen in that order.
 */
#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/Clock.h"
#include "common/Cp949.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/FileSync.h"
#include "users/BackupLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Every refusal and rolled-back install must end with this sentence; refused and
// folderSyncErrorRollsBack check it with endsWith.
const QString kKept = QStringLiteral("지금 사용 중인 자료는 그대로입니다.");

// The data folder and the restore's work folders beside it.
QMap<QString, QByteArray> dataState(const TestEnv &env)
{
    auto s = mnt::folderState(env.dataDir());
    // The parent folder is listed with Hidden because the work folders start with a dot. Each is
    // recorded under "../" with empty contents, so a leftover work folder counts as a difference
    // even though its files are not compared.
    for (const QString &n : QDir(QFileInfo(env.dataDir()).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (n.startsWith(QLatin1String(".tamvo")))
            s.insert(QStringLiteral("../") + n, QByteArray());
    return s;
}

// A real backup of the data now, its database changed by the statements,
// packed again with the extra entries.
QString doctoredArchive(QTemporaryDir &tmp, const QStringList &statements, const QList<mnt::ZipItem> &extra = {})
{
    // A failed backup is only logged, since QVERIFY returns without a value and cannot be used in
    // a helper that returns a QString.
    const ArchiveResult r = ArchiveDataFolder(QStringLiteral("2004-03-01.zip"));
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    bool ok = false;
    const auto entries = mnt::readZip(r.archivePath, &ok);
    const QString file = tmp.filePath(QStringLiteral("doctored.sqlite"));
    // Removing the previous copy means a second call with the same tmp, as in koreanWindowsNames,
    // starts from this backup's database alone.
    QFile::remove(file);
    mnt::writeFile(file, entries.value(QStringLiteral("Tamvo.sqlite")));
    {
        // The block ends d's lifetime before the file is read back for packing.
        Database d(QStringLiteral("doctor"));
        d.open(file);
        for (const QString &s : statements)
            d.exec(s);
    }
    // The entry count of tmp grows with every file written, so repeated calls with one tmp never
    // overwrite an earlier archive.
    const QString zip = tmp.filePath(QStringLiteral("doctored%1.zip").arg(QDir(tmp.path()).count()));
    // Only the database and the extra entries are packed; nothing else from the original backup
    // goes in.
    QList<mnt::ZipItem> items{{QStringLiteral("Tamvo.sqlite"), mnt::readFile(file)}};
    mnt::writeZip(zip, items + extra);
    return zip;
}

// Converts UTF-8 literals, which carry Korean values, to QString.
QString sql(const char *s)
{
    return QString::fromUtf8(s);
}

// Sync fault hook: any folder whose path ends in "/old" is reported as failing to reach the disk.
bool failOldFolderSync(const QString &path)
{
    return path.endsWith(QLatin1String("/old"));
}
} // namespace

// Restores take the archive's data and nothing else, and only data that
// keeps the rules: keys, transactions whole, clean text. A refusal leaves
// the data folder and the data exactly as they were. On both engines.
class TstIntegrity : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // m_home lives as long as the test object, so the private home holds for every test function.
    void initTestCase() { mnt::privateHome(m_home.path()); }
    // The clock is fixed before each test so transaction numbers repeat; with 7 March 2004 they
    // start with 20040307, as in 2004030700000 in the expected messages.
    void init() { Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(9, 0))); }
    void cleanup()
    {
        // Both are cleared after every test so one that fails early, before it removes its fault,
        // does not pass the fault on to the next test.
        Clock::clearFixed();
        SetSyncFaultForTest(nullptr);
    }

    // Each row gives the statements run on the archived database and the start of the expected
    // error; details follow the heading after two carriage returns.
    void refused_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expect");
        const QString keys = QStringLiteral("백업 파일의 자료에 겹치거나 비어 있는 번호·코드가 있어 복구하지 않았습니다.");
        const QString refs = QStringLiteral("백업 파일의 거래 자료가 서로 맞지 않아 복구하지 않았습니다.");
        // The unique index is dropped so the duplicate can be stored; with 12 sample customers the
        // new row is number 13, clashing with number 8.
        QTest::newRow("two customers 00008")
            << QStringList{sql("DROP INDEX \"Gomast_uGono\""),
                           sql("INSERT INTO \"Gomast\" (\"Gono\", \"gName\") VALUES ('00008', '둘째')")}
            << keys + QStringLiteral("\r\r- Gomast.DB: 고객번호 '00008'이(가) 여러 줄에 있습니다 (번호 8, 번호 13)");
        QTest::newRow("customer without a number")
            << QStringList{sql("INSERT INTO \"Gomast\" (\"Gono\", \"gName\") VALUES ('', '무번호')")}
            << keys + QStringLiteral("\r\r- Gomast.DB: 고객번호이(가) 비어 있습니다 (번호 13)");
        // Barcodes clash regardless of letter case: 'ab12' and 'AB12' are reported as one
        // duplicate.
        QTest::newRow("barcode twice, letter case aside")
            << QStringList{sql("DROP INDEX \"Sangpum_uBarCode\""),
                           sql("INSERT INTO \"Sangpum\" (\"SangCode\", \"BarCode\") VALUES ('000100001', 'ab12')"),
                           sql("INSERT INTO \"Sangpum\" (\"SangCode\", \"BarCode\") VALUES ('000100002', 'AB12')")}
            << keys + QStringLiteral("\r\r- Sangpum.DB: 바코드 'AB12'이(가) 여러 줄에 있습니다 (번호 1, 번호 2)");
        QTest::newRow("transaction number twice")
            << QStringList{sql("DROP INDEX \"Pay_uSalesCode\""), sql("UPDATE \"Pay\" SET \"SalesCode\" = '2004030700000' WHERE \"Num\" = 2")}
            << keys + QStringLiteral("\r\r- Pay.DB: 거래번호 '2004030700000'이(가) 여러 줄에 있습니다 (번호 1, 번호 2)");
        // A missing required table gets a message of its own naming the table, with no detail
        // list.
        QTest::newRow("no Pay table")
            << QStringList{sql("DROP TABLE \"Pay\"")}
            << QStringLiteral("백업 파일에 Pay.DB 자료가 빠져 있어 복구하지 않았습니다.");
        QTest::newRow("no Setup table")
            << QStringList{sql("DROP TABLE \"Setup\"")}
            << QStringLiteral("백업 파일에 Setup.DB 자료가 빠져 있어 복구하지 않았습니다.");
        // The sample has 40 sales lines, so the stray line is number 41.
        QTest::newRow("line of no transaction")
            << QStringList{sql("INSERT INTO \"Sales\" (\"SalesCode\", \"Gono\", \"SangName\") VALUES ('2099010100001', '00001', '유령')")}
            << refs + QStringLiteral("\r\r- Sales.DB: 거래 자료(Pay)에 없는 거래번호의 판매 내역입니다 (번호 41 (거래번호 2099010100001, 고객번호 00001))");
        QTest::newRow("sale without lines")
            << QStringList{sql("DELETE FROM \"Sales\" WHERE \"Num\" = 5")}
            << refs + QStringLiteral("\r\r- Pay.DB: 판매 내역이 하나도 없는 판매·반품 거래입니다 (번호 5 (거래번호 2004030700004, 고객번호 00005))");
        QTest::newRow("transactions of a customer gone")
            << QStringList{sql("DELETE FROM \"Gomast\" WHERE \"Gono\" = '00012'")}
            << refs + QStringLiteral("\r\r- Pay.DB: 고객 자료에 없는 고객번호의 거래입니다 (번호 12 (거래번호 2004030700011, 고객번호 00012)");
        // A control character in text is refused with only the general message and no detail.
        QTest::newRow("ETX in a name")
            << QStringList{sql("UPDATE \"Gomast\" SET \"gName\" = '홍' || char(3) WHERE \"Num\" = 1")}
            << QStringLiteral("백업 파일의 자료를 받아들일 수 없어 복구하지 않았습니다.");
    }

    void refused()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, expect);
        TestEnv env;
        // 12 customers and 40 sales lines; the row numbers in refused_data depend on these counts.
        mnt::fillSample(env.db(), 12, 40, QStringLiteral("지금"));
        QTemporaryDir tmp;
        const QString archive = doctoredArchive(tmp, statements);
        // The live data is changed after the backup, so any installed row would show in the
        // comparison.
        env.db().exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" = 4"));
        const QString rowsBefore = mnt::dumpTables(env.db());
        const auto before = dataState(env);

        QString error;
        {
            DataRestore restore(Dm->source());
            const bool prepared = restore.prepare(archive);
            // Some rules are checked in prepare and others in installFiles; the row passes if
            // either step refuses.
            QVERIFY(!prepared || !restore.installFiles(Dm));
            error = restore.error();
        } // its work folder goes with it
        QVERIFY2(error.startsWith(expect), qPrintable(error));
        QVERIFY2(error.endsWith(kKept), qPrintable(error));
        QCOMPARE(dataState(env), before);
        QCOMPARE(mnt::dumpTables(env.db()), rowsBefore);
        // A refusal leaves the open database in use.
        QVERIFY(Dm->isOpen());
    }

    // An archive from a program that had fewer tables and fields: the newer
    // table comes back empty, not with today's rows, the newer field at its
    // default; an archive without its settings row or shop row gets them.
    void olderArchiveTakesNothingFromNow()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 5, 10, QStringLiteral("그때"));
        env.db().update(QStringLiteral("Gomast"), {{QStringLiteral("Email"), QStringLiteral("a@b.kr")}}, QString());
        QTemporaryDir tmp;
        // user_version 19 marks the archive as coming from an older program; the table, column,
        // settings row and users are removed to match.
        const QString archive = doctoredArchive(tmp, {sql("PRAGMA user_version = 19"), sql("DROP TABLE \"Yeyak\""),
                                                      sql("ALTER TABLE \"Gomast\" DROP COLUMN \"Email\""),
                                                      sql("DELETE FROM \"Setup\""), sql("DELETE FROM \"User\"")});
        // Taken before the later sample rows, so it holds what the archive holds.
        const QString payThen = mnt::dumpTable(env.db(), QStringLiteral("Pay"));
        env.db().insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), QStringLiteral("00001")}, {QStringLiteral("Bigo"), QStringLiteral("지금 예약")}});
        mnt::fillSample(env.db(), 0, 30, QStringLiteral("나중"));

        DataRestore restore(Dm->source());
        QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
        QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
        QVERIFY(restore.reopen(Dm));
        Database &db = env.db();
        // The live reservation made after the backup must not come back.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Yeyak\"")).toInt(), 0);
        QCOMPARE(mnt::dumpTable(db, QStringLiteral("Pay")), payThen);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Email\" IS NOT NULL")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\"")).toInt(), 5);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Setup\"")).toInt(), 1);
        // The settings row the restore adds carries the default CashVIP of 10.
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"CashVIP\" FROM \"Setup\"")).toDouble(), 10.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
        // The keys hold in what was installed.
        bool refused = false;
        try {
            // Customer 00001 already exists, so the insert must throw DbError.
            db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00001")}});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    // Fractions of a won are installed as archived and told, not rounded.
    void fractionsInstalledAndTold()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 3, 5, QStringLiteral("그때"));
        QTemporaryDir tmp;
        // 999.6 and 0.4 are not whole won; the notice quotes each with two decimals and row 2
        // keeps 0.4 rather than 0.
        const QString archive = doctoredArchive(tmp, {sql("UPDATE \"Pay\" SET \"CashPay\" = 999.6, \"MiPay\" = 0.4 WHERE \"Num\" = 2")});
        DataRestore restore(Dm->source());
        QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
        QVERIFY2(restore.notice().contains(QStringLiteral("Pay.DB: 현금입금에 1원 미만의 금액이 있습니다 (번호 2 (999.60))")),
                 qPrintable(restore.notice()));
        QVERIFY2(restore.notice().contains(QStringLiteral("Pay.DB: 미수금액에 1원 미만의 금액이 있습니다 (번호 2 (0.40))")),
                 qPrintable(restore.notice()));
        QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT \"MiPay\" FROM \"Pay\" WHERE \"Num\" = 2")).toDouble(), 0.4);
    }

    // A folder that fails to reach the disk while the files are swapped in:
    // the restore fails and everything goes back.
    void folderSyncErrorRollsBack()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 4, 8, QStringLiteral("지금"));
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral("memo.txt")), "current memo");
        QTemporaryDir tmp;
        // The archive carries a different memo.txt, so the snapshot shows whether the file swap
        // was undone.
        const QString archive = doctoredArchive(tmp, {sql("DELETE FROM \"Yeyak\"")},
                                                {{QStringLiteral("memo.txt"), "archived memo"}});
        env.db().exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" = 4"));
        const QString rowsBefore = mnt::dumpTables(env.db());
        const auto before = dataState(env);

        QString error;
        {
            DataRestore restore(Dm->source());
            QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
            // Set only after prepare so prepare's own writes are unaffected and the fault hits the
            // swap in installFiles.
            SetSyncFaultForTest(failOldFolderSync);
            QVERIFY(!restore.installFiles(Dm));
            SetSyncFaultForTest(nullptr);
            error = restore.error();
        }
        QVERIFY2(error.startsWith(QStringLiteral("복구한 파일을 자료 폴더에 넣지 못했습니다.")), qPrintable(error));
        QVERIFY2(error.endsWith(kKept), qPrintable(error));
        QCOMPARE(dataState(env), before);
        QCOMPARE(mnt::dumpTables(env.db()), rowsBefore);
        QVERIFY(Dm->isOpen());
    }

    // Names from an archiver on Korean Windows: CP949 bytes, no UTF-8 flag.
    void koreanWindowsNames()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 2, 2, QStringLiteral("지금"));
        QTemporaryDir tmp;
        // The entry gets no name text; the name exists only as raw bytes.
        mnt::ZipItem korean{QString(), "메모 내용"};
        korean.rawName = ToCp949(QStringLiteral("거래처 메모.txt"));
        // CP949 uses two bytes per Hangul syllable: five syllables make 10 bytes, plus a space and
        // ".txt", 15 in all.
        QCOMPARE(korean.rawName.size(), 15);
        const QString archive = doctoredArchive(tmp, {}, {korean});
        DataRestore restore(Dm->source());
        QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
        QVERIFY(restore.preparedFiles().contains(QStringLiteral("거래처 메모.txt")));
        QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(mnt::readFile(QDir(env.dataDir()).filePath(QStringLiteral("거래처 메모.txt"))), QByteArray("메모 내용"));

        // Bytes neither CP949 nor UTF-8 name nothing: refused.
        mnt::ZipItem broken{QString(), "x"};
        // These bytes decode as neither CP949 nor UTF-8.
        broken.rawName = QByteArray("\xff\xff\xfe.txt");
        const QString bad = doctoredArchive(tmp, {}, {broken});
        const auto before = dataState(env);
        QString error;
        {
            DataRestore again(Dm->source());
            // An unreadable name is refused at prepare, before anything is installed.
            QVERIFY(!again.prepare(bad));
            error = again.error();
        }
        QVERIFY2(error.contains(QStringLiteral("이름을 읽을 수 없습니다")), qPrintable(error));
        // The error shows the unreadable bytes percent-encoded.
        QVERIFY2(error.contains(QStringLiteral("%FF%FF%FE.txt")), qPrintable(error));
        QCOMPARE(dataState(env), before);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstIntegrity)
#include "tst_integrity.moc"
