/*
 * Exercises the storage layer end to end. The first tests build tables, indexes and default rows
 * in an empty data folder and rebuild only what was dropped; they also resolve aliases from the
 * ini file, match table and field names in any case, enforce text sizes and number formats, and
 * undo work through Transaction. Others cover the data module TDm, whose views follow the current
 * customer, format numbers and report open errors. The rest check the Korean messages for engine
 * errors, read-only files and held locks, statements kept prepared across runs, and index use in
 * query plans. Several tests take their own branch when a test server is active instead of the
 * data file.
 */
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

class TstStorage : public QObject
{
    Q_OBJECT
private slots:
    void emptyFolderGetsEverything();
    void droppedTableIsRecreatedAlone();
    void droppedIndexIsRebuilt();
    void aliasDefinedOnceIgnoringCaseAndBlanks();
    void aliasPathFallsBack();
    void namesResolveInAnyCase();
    void textSizes_data();
    void textSizes();
    void refusedValueWritesNothing();
    void transactionRollsBackEverything();
    void nestedTransactionsLandTogether();
    void detailsFollowCurrentCustomer();
    void dayMemos();
    void querySlotFormats();
    void tableFormatsAndCaptions();
    void unreadableTableIsReportedAndStartGoesOn();
    void closingTwiceAndReopening();
    void serverAliasNamesNoPassword();
    void codeAndDateConditionsUseIndexes_data();
    void codeAndDateConditionsUseIndexes();
    void engineMessagesSayWhatInKorean_data();
    void engineMessagesSayWhatInKorean();
    void readOnlyFileRefusedInKorean();
    void lockHeldByAnotherConnection();
    void keptStatements();
};

void TstStorage::emptyFolderGetsEverything()
{
    // The clock is fixed only while the environment is created, so the default BackupDate is that
    // day; it is released before anything else reads the time.
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 0)));
    TestEnv env;
    Clock::clearFixed();
    Database &db = env.db();
    // There are exactly 25 table definitions, and each one is checked below for its table, column
    // order and indexes.
    QCOMPARE(AllTables().size(), 25);
    for (const TableDef &t : AllTables()) {
        QVERIFY2(db.tableExists(t.name), qPrintable(t.name));
        // Fields in the defined order.
        QCOMPARE(db.columnNames(t.name), t.fieldNames());
        for (const IndexDef &i : t.indexes)
            QVERIFY2(db.indexExists(t.sqlIndexName(i)), qPrintable(i.name));
        const int rows = db.scalar(QString("SELECT count(*) FROM \"%1\"").arg(t.name)).toInt();
        // Only Setup and User start with a row; every other table is empty.
        QCOMPARE(rows, t.name == "Setup" || t.name == "User" ? 1 : 0);
    }
    const QSqlRecord s = env.dm()->setup();
    QCOMPARE(s.value("Reader").toString(), QString("KBTYPE"));
    QCOMPARE(s.value("Port").toString(), QString("NONE"));
    QCOMPARE(s.value("ReadStart").toDouble(), 1.0);
    QCOMPARE(s.value("ReadEnd").toDouble(), 5.0);
    for (const char *f : {"CashVIP", "CashGOLD", "CashSILVER"})
        QCOMPARE(s.value(f).toDouble(), 10.0);
    for (const char *f : {"CreditVIP", "CreditGOLD", "CreditSILVER"})
        QCOMPARE(s.value(f).toDouble(), 5.0);
    QCOMPARE(s.value("EventChk").toInt(), 1);
    // The clock fixed above gives the 2004-03-07 backup date.
    QCOMPARE(s.value("BackupDate").toString(), QString("2004-03-07"));
    // Separators are normalised before the comparison, so the default backup folder is Backup
    // beside the program on any platform.
    QCOMPARE(QDir::fromNativeSeparators(s.value("BackupPath").toString()), env.programDir() + "/Backup");
    QCOMPARE(s.value("BackupChk").toDouble(), 0.0);
    QVERIFY(s.value("Title").toString().isEmpty());
    // The alias points at Data beside the program.
    QCOMPARE(QDir(env.dataDir()).absolutePath(), QDir(env.programDir()).filePath("Data"));
}

void TstStorage::droppedTableIsRecreatedAlone()
{
    TestEnv env;
    env.addCustomer({{"Gono", "00001"}, {"gName", "홍길동"}});
    env.db().insert("Pay", {{"SalesCode", "S90"}, {"Gono", "00001"}, {"Gjong", "판매"}, {"SumPay", 1000.0}});
    env.dm()->updateSetup({{"Title", "우리 가게"}});
    env.db().exec("DROP TABLE \"Pay\"");
    // The data module is closed before CreateDB and opened again after it; CreateDB returns the
    // files of the tables it made.
    env.closeDm();
    const QStringList created = CreateDB();
    // Only the dropped table is made again, so the list names Pay.DB alone.
    QCOMPARE(created, QStringList{"Pay.DB"});
    env.openDm();
    // The new Pay comes with its indexes, and the other tables keep what was written before the
    // drop: the customer and the shop title.
    QVERIFY(env.db().indexExists("Pay_IGono_Gdate"));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Pay").toInt(), 0);
    QCOMPARE(env.db().scalar("SELECT gName FROM Gomast").toString(), QString("홍길동"));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Setup").toInt(), 1);
    QCOMPARE(env.dm()->setupValue("Title").toString(), QString("우리 가게"));

    // Setup dropped gets its defaults again.
    env.db().exec("DROP TABLE \"Setup\"");
    env.closeDm();
    // Dropping Setup makes CreateDB list Setup.DB and write its default row, so the title is empty
    // again.
    QCOMPARE(CreateDB(), QStringList{"Setup.DB"});
    env.openDm();
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Setup").toInt(), 1);
    QVERIFY(env.dm()->setupValue("Title").toString().isEmpty());
}

void TstStorage::droppedIndexIsRebuilt()
{
    TestEnv env;
    env.db().insert("Sangpum", {{"SangCode", "000100001"}, {"BarCode", "8800001"}, {"SangName", "볼펜"}});
    // All three product indexes are dropped, while the table and its row stay.
    for (const char *i : {"Sangpum_iSangCode", "Sangpum_iBarCode", "Sangpum_iSangName"})
        env.db().exec(QString("DROP INDEX \"%1\"").arg(i));
    env.closeDm();
    // No table is missing, so CreateDB lists nothing, yet it still builds each missing index.
    QVERIFY(CreateDB().isEmpty());
    env.openDm();
    for (const char *i : {"Sangpum_iSangCode", "Sangpum_iBarCode", "Sangpum_iSangName"})
        QVERIFY(env.db().indexExists(i));
    QCOMPARE(env.db().scalar("SELECT SangName FROM Sangpum").toString(), QString("볼펜"));
}

void TstStorage::aliasDefinedOnceIgnoringCaseAndBlanks()
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    // The program folder and the alias file both lie inside a temporary folder.
    const QString cfg = dir.filePath("cfg/aliases.ini");
    AliasConfig::setConfigFile(cfg);
    // The first call creates the Data folder and an alias that points at it.
    EnsureAlias("Tamvo");
    QVERIFY(QDir(dir.filePath("Data")).exists());
    QCOMPARE(AliasPath("Tamvo"), dir.filePath("Data"));

    // An alias "TAMVO" elsewhere counts as present and keeps its path.
    QFile::remove(cfg);
    {
        QSettings s(cfg, QSettings::IniFormat);
        s.setValue("TAMVO/PATH", dir.filePath("Elsewhere"));
    }
    // Neither call adds a group: a different case or surrounding blanks still match the alias
    // already there.
    EnsureAlias("Tamvo");
    EnsureAlias(" tamvo ");
    QCOMPARE(AliasPath("Tamvo"), dir.filePath("Elsewhere"));
    QSettings s(cfg, QSettings::IniFormat);
    // One group in the file shows that no second alias was written.
    QCOMPARE(s.childGroups().size(), 1);
    // The folder an alias names is created by CreateDB when missing.
    CreateDB();
    // The database file appears in the Elsewhere folder that the alias names.
    QVERIFY(QFile::exists(Database::fileNameIn(dir.filePath("Elsewhere"))));
}

void TstStorage::aliasPathFallsBack()
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    AliasConfig::setConfigFile(dir.filePath("none.ini"));
    // With no alias file, the path falls back to Data under the program folder.
    QCOMPARE(AliasPath("Tamvo"), dir.filePath("Data"));
}

void TstStorage::namesResolveInAnyCase()
{
    // FindTable takes a file name with its suffix in any case and returns the defined table, whose
    // name and fileName keep their own spelling: zipcode.DB finds Zipcode.db.
    QVERIFY(FindTable("GoMast.DB"));
    QCOMPARE(FindTable("GoMast.DB")->name, QString("Gomast"));
    QCOMPARE(FindTable("zipcode.DB")->fileName, QString("Zipcode.db"));
    QCOMPARE(FindTable("GAEJUNG.DB")->name, QString("GaeJung"));
    // Field lookup also ignores case.
    QVERIFY(FindTable("Gomast")->field("gono"));
    QVERIFY(FindTable("Pay")->field("GDATE"));
    QVERIFY(FindTable("Damdang")->field("PassWd"));
    QVERIFY(!FindTable("Nothing"));
    TestEnv env;
    // The insert and the query name tables and fields in mixed case and still reach the same row.
    env.db().insert("GOMAST", {{"GONO", "00001"}, {"gname", "김"}});
    QCOMPARE(env.db().scalar("SELECT gName FROM gomast WHERE gono = ?", {"00001"}).toString(), QString("김"));
}

void TstStorage::textSizes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Bigo's limit is 255 one-byte letters: 255 fit and 256 are refused.
    QTest::newRow("Bigo 255 bytes") << "Yeyak" << "Bigo" << QString(255, 'x') << true;
    QTest::newRow("Bigo 256 bytes") << "Yeyak" << "Bigo" << QString(256, 'x') << false;
    // 32 hangul fit in Title and 33 do not, and 10 hangul fill gName exactly, since one more ASCII
    // letter is refused.
    QTest::newRow("Title 32 hangul") << "Setup" << "Title" << QString(32, QChar(0xAC00)) << true;
    QTest::newRow("Title 33 hangul") << "Setup" << "Title" << QString(33, QChar(0xAC00)) << false;
    QTest::newRow("gName 10 hangul") << "Gomast" << "gName" << QString("가나다라마바사아자차") << true;
    QTest::newRow("gName 10 hangul + 1") << "Gomast" << "gName" << QString("가나다라마바사아자차a") << false;
}

void TstStorage::textSizes()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    TestEnv env;
    // Counting before and after shows that a refused insert added no row and an accepted one added
    // exactly one.
    const int before = env.db().scalar(QString("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    bool threw = false;
    try {
        QVariantMap row{{field, value}};
        if (table == QLatin1String("Gomast"))
            row.insert(QStringLiteral("Gono"), QStringLiteral("00001")); // a customer has a number
        env.db().insert(table, row);
    } catch (const DbError &e) {
        threw = true;
        // A refusal must be the too-long message, not some other error.
        QVERIFY2(e.message().contains("너무 깁니다"), qPrintable(e.message()));
    }
    QCOMPARE(!threw, accepted);
    const int after = env.db().scalar(QString("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    QCOMPARE(after, before + (accepted ? 1 : 0));
    if (accepted)
        QCOMPARE(env.db().scalar(QString("SELECT \"%1\" FROM \"%2\" ORDER BY \"%3\" DESC LIMIT 1")
                                     .arg(field, table, FindTable(table)->primaryKey)).toString(), value);
}

void TstStorage::refusedValueWritesNothing()
{
    TestEnv env;
    try {
        // The title and a non-number go in one update, and the whole update is refused, so the
        // valid title is not written either.
        env.dm()->updateSetup({{"Title", "새 제목"}, {"CashVIP", "열"}});
        QFAIL("a non-number was accepted");
    } catch (const DbError &e) {
        QVERIFY(e.message().contains("숫자"));
    }
    QVERIFY(env.dm()->setupValue("Title").toString().isEmpty());
    QCOMPARE(env.dm()->setupValue("CashVIP").toDouble(), 10.0);
    // Separators are dropped from numbers.
    env.dm()->updateSetup({{"CashVIP", "1,234"}});
    QCOMPARE(env.dm()->setupValue("CashVIP").toDouble(), 1234.0);
    // An apostrophe is data, not SQL.
    env.addCustomer({{"Gono", "00001"}, {"gName", "O'Neil"}});
    // The value is bound as a parameter, so the name with its apostrophe matches its one row.
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Gomast WHERE gName = ?", {"O'Neil"}).toInt(), 1);
}

void TstStorage::transactionRollsBackEverything()
{
    TestEnv env;
    Database &db = env.db();
    try {
        // Nothing commits after the second insert throws; leaving the try block ends the
        // transaction, and the first insert is undone with it.
        Transaction tx(db);
        db.insert("Pay", {{"SalesCode", "S237"}, {"Gono", "00001"}, {"SumPay", 5000.0}});
        db.insert("Sales", {{"Gono", "00001"}, {"SangName", QString(41, 'x')}}); // too long
        tx.commit();
        QFAIL("expected a refusal");
    } catch (const DbError &) {
    }
    QCOMPARE(db.scalar("SELECT count(*) FROM Pay").toInt(), 0);
    QCOMPARE(db.scalar("SELECT count(*) FROM Sales").toInt(), 0);
    // No transaction is left open after the rollback.
    QCOMPARE(db.transactionDepth(), 0);
}

void TstStorage::nestedTransactionsLandTogether()
{
    TestEnv env;
    Database &db = env.db();
    {
        Transaction outer(db);
        // Gono 1 is written by the outer transaction itself.
        db.insert("Pay", {{"SalesCode", "S254"}, {"Gono", "1"}});
        {
            Transaction inner(db);
            db.insert("Pay", {{"SalesCode", "S257"}, {"Gono", "2"}});
            // not committed: only the inner part goes
        }
        {
            Transaction inner(db);
            // This inner commit keeps Gono 3 inside the outer transaction, which then commits it
            // together with Gono 1.
            db.insert("Pay", {{"SalesCode", "S262"}, {"Gono", "3"}});
            inner.commit();
        }
        outer.commit();
    }
    QStringList kept;
    for (const QSqlRecord &r : db.records("SELECT Gono FROM Pay ORDER BY Num"))
        kept << r.value(0).toString();
    // Only the uncommitted inner insert, Gono 2, is missing.
    QCOMPARE(kept, QStringList({"1", "3"}));
}

void TstStorage::detailsFollowCurrentCustomer()
{
    TestEnv env;
    Database &db = env.db();
    env.addCustomer({{"Gono", "00001"}, {"gName", "가"}});
    env.addCustomer({{"Gono", "00002"}, {"gName", "나"}});
    db.insert("Pay", {{"SalesCode", "S279"}, {"Gono", "00001"}, {"GDate", "2004-03-01"}, {"Bigo", "a1"}});
    db.insert("Pay", {{"SalesCode", "S280"}, {"Gono", "00002"}, {"GDate", "2004-03-02"}, {"Bigo", "b1"}});
    db.insert("Pay", {{"SalesCode", "S281"}, {"Gono", "00001"}, {"GDate", "2004-03-05"}, {"Bigo", "a2"}});
    db.insert("Pay", {{"SalesCode", "S282"}, {"Gono", "00001"}, {"GDate", "2004-02-10"}, {"Bigo", "a3"}});
    db.insert("Yeyak", {{"Gono", "00001"}, {"Bigo", "첫 상담"}});
    db.insert("Yeyak", {{"Gono", "00002"}, {"Bigo", "다른 고객"}});
    db.insert("Yeyak", {{"Gono", "00001"}, {"Bigo", "두번째"}});
    TDm *dm = env.dm();
    // The spy counts currentCustomerChanged, and one setCurrentGono call raises it once.
    QSignalSpy spy(dm, &TDm::currentCustomerChanged);
    QVERIFY(dm->setCurrentGono("00001"));
    QCOMPARE(spy.count(), 1);
    // DbPay holds only the current customer's three payments, newest date first: a2 (03-05), a1
    // (03-01), a3 (02-10).
    QCOMPARE(dm->DbPay->rowCount(), 3);
    QCOMPARE(dm->DbPay->value(0, "Bigo").toString(), QString("a2"));
    QCOMPARE(dm->DbPay->value(1, "Bigo").toString(), QString("a1"));
    QCOMPARE(dm->DbPay->value(2, "Bigo").toString(), QString("a3"));
    // Reservations keep the order they were written in.
    QCOMPARE(dm->DbYeyak->rowCount(), 2);
    QCOMPARE(dm->DbYeyak->value(0, "Bigo").toString(), QString("첫 상담"));
    QCOMPARE(dm->DbYeyak->value(1, "Bigo").toString(), QString("두번째"));
    QVERIFY(dm->setCurrentGono("00002"));
    QCOMPARE(dm->DbPay->rowCount(), 1);
    QCOMPARE(dm->DbYeyak->rowCount(), 1);
    // An unknown number is refused, and the current customer stays 00002.
    QVERIFY(!dm->setCurrentGono("99999"));
    QCOMPARE(dm->currentGono(), QString("00002"));
}

void TstStorage::dayMemos()
{
    TestEnv env;
    TDm *dm = env.dm();
    const QDate day(2004, 3, 7);
    QStringList lines{"그대로"};
    QVERIFY(!dm->HasDayMemo(day));
    // With no memo for the day, reading returns false and leaves the list untouched.
    QVERIFY(!dm->ReadDayMemo(lines, day));
    QCOMPARE(lines, QStringList{"그대로"});
    dm->WriteDayMemo({"은행", "납품 10시"}, day);
    // The date is stored as yyyyMMdd text, so 2004-03-07 becomes 20040307.
    QCOMPARE(env.db().scalar("SELECT SDate FROM Scedule").toString(), QString("20040307"));
    // Writing the same day again replaces the memo, and the table still has one row.
    dm->WriteDayMemo({"바뀐 메모"}, day);
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Scedule").toInt(), 1);
    QVERIFY(dm->ReadDayMemo(lines, day));
    QCOMPARE(lines, QStringList{"바뀐 메모"});
    // An empty memo still counts as present for its day.
    dm->WriteDayMemo({}, QDate(2004, 3, 8));
    QVERIFY(dm->HasDayMemo(QDate(2004, 3, 8)));
    dm->DeleteDayMemo(day);
    // Deleting twice is harmless; only the 8 March memo is left.
    dm->DeleteDayMemo(day);
    QVERIFY(!dm->HasDayMemo(day));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Scedule").toInt(), 1);
}

void TstStorage::querySlotFormats()
{
    TestEnv env;
    env.db().insert("Pay", {{"SalesCode", "S330"}, {"Gono", "1"}, {"SumPay", 1234000.0}});
    env.db().insert("Pay", {{"SalesCode", "S331"}, {"Gono", "1"}, {"SumPay", 567.0}});
    env.db().insert("Pay", {{"SalesCode", "S332"}, {"Gono", "2"}, {"SumPay", -1234.0}});
    QueryModel *q = env.dm()->QrTotal;
    // QrTotal shows sums with thousands separators: Gono 1's sum, 1234000 + 567 = 1234567, shows
    // as 1,234,567.
    q->open("SELECT Gono, SUM(SumPay) AS 합계, COUNT(*) AS 건수 FROM Pay GROUP BY Gono ORDER BY Gono");
    QCOMPARE(q->data(q->index(0, 1)).toString(), QString("1,234,567"));
    QCOMPARE(q->data(q->index(1, 1)).toString(), QString("-1,234"));
    // The count and the customer number come back plain, without separators, and the header shows
    // the column alias.
    QCOMPARE(q->data(q->index(0, 2)).toString(), QString("2"));
    QCOMPARE(q->data(q->index(0, 0)).toString(), QString("1"));
    QCOMPARE(q->headerData(1, Qt::Horizontal).toString(), QString("합계"));
}

void TstStorage::tableFormatsAndCaptions()
{
    TestEnv env;
    env.db().insert("SalesTmp", {{"SangName", "볼펜"}, {"Danga", 12500.0}, {"DcRate", 7.5}});
    QueryModel *m = env.dm()->DbSalesTemp;
    // The model is reopened after the insert and then read by column name.
    m->reopen();
    const int danga = m->columnOf("Danga");
    // Danga 12500 shows as 12,500 and DcRate keeps its fraction, 7.5; the header is the field's
    // caption rather than its name.
    QCOMPARE(m->data(m->index(0, danga)).toString(), QString("12,500"));
    QCOMPARE(m->data(m->index(0, m->columnOf("DcRate"))).toString(), QString("7.5"));
    QCOMPARE(m->headerData(danga, Qt::Horizontal).toString(), QString("판매단가"));
}

void TstStorage::unreadableTableIsReportedAndStartGoesOn()
{
    TestEnv env(false);
    QString missing = "missing_table";
    {
        // A separate connection damages Sangpum before the data module opens.
        Database db("break");
        db.open(AliasSource("Tamvo"));
        db.exec("DROP TABLE Sangpum");
        // A server checks a view when it is made: there the table is simply gone.
        if (db.isServer())
            missing = "sangpum";
        else
            db.exec("CREATE VIEW Sangpum AS SELECT * FROM missing_table");
    }
    // Opening the data module records the failure rather than stopping the test, and its message
    // names the missing object.
    TDm dm(AliasSource("Tamvo"));
    QVERIFY(!dm.lastOpenError().isEmpty());
    QVERIFY2(dm.lastOpenError().contains(missing), qPrintable(dm.lastOpenError()));
    // Tables before it are open; the connection still serves the rest.
    QVERIFY(dm.DbGomast->isActive());
    // Setup is among the tables not opened, yet setupValue still reads the Reader default through
    // the connection.
    QVERIFY(!dm.DbSetUp->isActive());
    QCOMPARE(dm.setupValue("Reader").toString(), QString("KBTYPE"));
}

void TstStorage::closingTwiceAndReopening()
{
    TestEnv env;
    env.addCustomer({{"Gono", "00001"}, {"gName", "가"}});
    TDm *dm = env.dm();
    QVERIFY(dm->setCurrentGono("00001"));
    // A free query is opened too, so closing must end it as well.
    dm->QrAnalyze->open("SELECT * FROM Gomast");
    // Closing the connection alone lets the views go first.
    dm->db().close();
    QVERIFY(!dm->DbGomast->isActive());
    QVERIFY(!dm->QrAnalyze->isActive());
    // Calling CloseTables after the connection is gone, and again a second time, must be harmless.
    dm->CloseTables();
    dm->CloseTables();
    // OpenTables opens the views again; the customer table then reads its one row, and the
    // customer can be chosen again.
    QVERIFY(dm->OpenTables());
    QVERIFY(dm->DbGomast->isActive());
    dm->DbGomast->ensureOpen();
    QCOMPARE(dm->DbGomast->rowCount(), 1);
    QVERIFY(dm->setCurrentGono("00001"));
    QCOMPARE(dm->currentCustomer().value("gName").toString(), QString("가"));
}

void TstStorage::serverAliasNamesNoPassword()
{
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    const QString cfg = dir.filePath("aliases.ini");
    AliasConfig::setConfigFile(cfg);
    {
        QSettings s(cfg, QSettings::IniFormat);
        // A DRIVER entry makes the alias a server source, and the other keys fill host, port,
        // database, user and SSL mode.
        s.setValue("Tamvo/DRIVER", "postgres");
        s.setValue("Tamvo/HOST", "counter1.local");
        s.setValue("Tamvo/PORT", 5433);
        s.setValue("Tamvo/DATABASE", "shop");
        s.setValue("Tamvo/USER", "cashier");
        s.setValue("Tamvo/SSLMODE", "verify-full");
        s.setValue("Tamvo/PASSWORD", "secret");
    }
    // The lookup names the alias as TAMVO while the group is Tamvo, so the match ignores case.
    const DataSource src = AliasSource("TAMVO");
    QVERIFY(src.isServer());
    QCOMPARE(src.host, QString("counter1.local"));
    QCOMPARE(src.port, 5433);
    QCOMPARE(src.database, QString("shop"));
    QCOMPARE(src.user, QString("cashier"));
    QCOMPARE(src.sslMode, QString("verify-full"));
    // A server alias still gives a data folder, Data under the program folder.
    QCOMPARE(src.dataDir, dir.filePath("Data"));
    // The default stays the file in the data folder.
    AliasConfig::setConfigFile(dir.filePath("none.ini"));
    QVERIFY(!AliasSource("Tamvo").isServer());
}

void TstStorage::codeAndDateConditionsUseIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("index");
    QTest::newRow("a month of Pay") << "SELECT * FROM \"Pay\" WHERE \"GDate\" >= ? AND \"GDate\" <= ?"
                                    << QVariantList{"2004-03-01", "2004-03-31"} << "Pay_iGDate";
    QTest::newRow("a month of Sales") << "SELECT * FROM \"Sales\" WHERE \"GDate\" >= ? AND \"GDate\" <= ?"
                                      << QVariantList{"2004-03-01", "2004-03-31"} << "Sales_iGDate";
    QTest::newRow("lines of a transaction") << "SELECT * FROM \"Sales\" WHERE \"SalesCode\" = ?"
                                            << QVariantList{"2004030700001"} << "Sales_iSalesCode";
    QTest::newRow("a customer's lines of a month")
        << "SELECT 1 FROM \"Sales\" WHERE %CI(Gono) AND \"GDate\" >= ? AND \"GDate\" <= ?"
        << QVariantList{"00001", "2004-03-01", "2004-03-31"} << "Sales_iGono_GDate";
}

void TstStorage::codeAndDateConditionsUseIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, index);
    TestEnv env;
    Database &db = env.db();
    QVERIFY2(db.indexExists(index), qPrintable(index));
    // %CI(Gono) becomes the dialect's case-insensitive comparison, so the plan is checked on the
    // condition the program sends.
    sql.replace("%CI(Gono)", db.dialect().ciEquals("Gono"));
    QString plan;
    if (db.isServer()) {
        // Tiny tables are read whole on a server; the question is whether an index can serve.
        db.exec("SET enable_seqscan = off");
        // EXPLAIN is not prepared by the server: the values go in as literals.
        QString literal = sql;
        // Each ? is replaced in turn by its value in quotes, so the month row ends in >=
        // '2004-03-01' AND "GDate" <= '2004-03-31'.
        for (const QVariant &p : params)
            literal.replace(literal.indexOf('?'), 1, "'" + p.toString() + "'");
        QSqlQuery q = db.exec("EXPLAIN " + literal);
        while (q.next())
            plan += q.value(0).toString() + "\n";
    } else {
        QSqlQuery q = db.exec("EXPLAIN QUERY PLAN " + sql, params);
        // In an SQLite query plan, column 3 holds the detail text that names the index used.
        while (q.next())
            plan += q.value(3).toString() + "\n";
    }
    // The index name may differ in case between the definition and the plan.
    QVERIFY2(plan.contains(index, Qt::CaseInsensitive), qPrintable(plan));
}

// Every engine error starts with a Korean sentence of what happened and
// what to do; the engine's own text follows.
void TstStorage::engineMessagesSayWhatInKorean_data()
{
    // The engine's native error code, as text; extended codes such as 522 and 2067 must give the
    // same sentence as their basic kind.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("first");
    QTest::newRow("busy") << "5" << "다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다.";
    QTest::newRow("locked") << "6" << "다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다.";
    QTest::newRow("read-only") << "8" << "자료 파일이 읽기 전용이어서 저장하지 못했습니다.";
    QTest::newRow("disk I/O") << "10" << "자료 파일을 읽거나 쓰는 중 디스크 오류가 생겼습니다.";
    QTest::newRow("disk I/O, extended code") << "522" << "자료 파일을 읽거나 쓰는 중 디스크 오류가 생겼습니다.";
    QTest::newRow("malformed") << "11" << "자료 파일이 손상되었습니다.";
    QTest::newRow("not a database") << "26" << "자료 파일이 손상되었습니다.";
    QTest::newRow("disk full") << "13" << "디스크 공간이 모자라 저장하지 못했습니다.";
    QTest::newRow("cannot open") << "14" << "자료 파일을 열 수 없습니다.";
    QTest::newRow("permission") << "3" << "자료 파일에 접근할 권한이 없습니다.";
    QTest::newRow("unique key, extended code") << "2067" << "이미 있는 번호나 코드와 겹쳐 저장하지 못했습니다.";
    QTest::newRow("unique key on the server") << "23505" << "이미 있는 번호나 코드와 겹쳐 저장하지 못했습니다.";
    QTest::newRow("any other") << "1" << "자료 처리 중 오류가 발생했습니다.";
    // A missing code falls to the general sentence, like an unknown one.
    QTest::newRow("no code") << "" << "자료 처리 중 오류가 발생했습니다.";
}

void TstStorage::engineMessagesSayWhatInKorean()
{
    QFETCH(QString, code);
    QFETCH(QString, first);
    // The engine's own text must close the message, after two carriage returns.
    const QString text = Database::engineMessage(QSqlError("Unable to fetch row", "engine words", QSqlError::ConnectionError, code));
    QVERIFY2(text.startsWith(first), qPrintable(text));
    QVERIFY(text.endsWith("\r\rengine words"));
}

// A database file nobody may write: the refusal is in Korean first.
void TstStorage::readOnlyFileRefusedInKorean()
{
    TestEnv env(false);
    if (TestServer::active()) {
        // A connection the server lets read only.
        Database db("readonly");
        db.open(AliasSource("Tamvo"));
        // Setting the session read-only makes the server refuse the insert as a read-only failure.
        db.exec("SET default_transaction_read_only = on");
        QString message;
        try {
            db.insert("Gomast", {{"Gono", "00001"}, {"gName", "홍"}});
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("자료 파일이 읽기 전용이어서 저장하지 못했습니다."), qPrintable(message));
        QVERIFY2(message.contains("read-only"), qPrintable(message));
        return;
    }
    const QString file = Database::fileNameIn(env.dataDir());
    // The database file becomes readable by all and writable by none.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The program and data folders are left writable by their owner only, so another user cannot
    // create files in them.
    for (const QString &dir : {env.programDir(), env.dataDir()})
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Root may write any file: the write is then tried as an ordinary user.
    struct OrdinaryUser
    {
        // The effective user is switched, to a non-zero id, only when running as root; dropped
        // records whether that happened, so the destructor switches back only then.
        bool dropped = geteuid() == 0 && seteuid(65534) == 0;
        ~OrdinaryUser()
        {
            if (dropped)
                QVERIFY(seteuid(0) == 0);
        }
    };
    QString message;
    {
        // Declared first, the switch is undone last, after the connection closes at the end of the
        // block.
        OrdinaryUser user;
        Database db("readonly");
        db.open(file);
        // Reading still works; only the write is refused.
        QCOMPARE(db.scalar("SELECT count(*) FROM Setup").toInt(), 1);
        try {
            db.insert("Gomast", {{"Gono", "00001"}, {"gName", "홍"}});
        } catch (const DbError &e) {
            message = e.message();
        }
    }
    QVERIFY2(message.startsWith("자료 파일이 읽기 전용이어서 저장하지 못했습니다."), qPrintable(message));
    // The engine's own readonly text follows the Korean sentence.
    QVERIFY2(message.contains("readonly"), qPrintable(message));
}

// Another connection holding the file: a write waits, then is refused in
// Korean; the data module's opening reports the same way.
void TstStorage::lockHeldByAnotherConnection()
{
    TestEnv env(false);
    if (TestServer::active()) {
        // Another counter holding the table: a write waits, then is refused in Korean.
        Database other("other");
        other.open(AliasSource("Tamvo"));
        Database mine("mine");
        mine.open(AliasSource("Tamvo"));
        other.exec("BEGIN");
        // The other connection holds an exclusive table lock inside an open transaction until the
        // rollback below.
        other.exec("LOCK TABLE \"Gomast\" IN ACCESS EXCLUSIVE MODE");
        QString message;
        try {
            // This insert waits on the lock and then fails.
            mine.insert("Gomast", {{"Gono", "00001"}, {"gName", "홍"}});
        } catch (const DbError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다."), qPrintable(message));
        QVERIFY2(message.contains("lock"), qPrintable(message));
        // Opening the data module meets the same lock and records the same sentence.
        TDm dm(AliasSource("Tamvo"));
        QVERIFY2(dm.lastOpenError().startsWith("다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다."), qPrintable(dm.lastOpenError()));
        other.exec("ROLLBACK");
        QVERIFY(dm.OpenTables());
        // After the rollback the tables open, and no customer was written.
        QCOMPARE(mine.scalar("SELECT count(*) FROM \"Gomast\"").toInt(), 0);
        return;
    }
    const QString file = Database::fileNameIn(env.dataDir());
    Database other("other");
    other.open(file);
    Database mine("mine");
    mine.open(file);

    // BEGIN IMMEDIATE takes the file's write lock at once, so the insert from mine is refused as
    // locked.
    other.exec("BEGIN IMMEDIATE");
    QString message;
    try {
        mine.insert("Gomast", {{"Gono", "00001"}, {"gName", "홍"}});
    } catch (const DbError &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith("다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다."), qPrintable(message));
    QVERIFY2(message.contains("locked"), qPrintable(message));
    other.exec("ROLLBACK");

    // BEGIN EXCLUSIVE shuts out readers as well, so even opening the data module fails on the
    // lock.
    other.exec("BEGIN EXCLUSIVE");
    TDm dm(env.dataDir());
    QVERIFY2(dm.lastOpenError().startsWith("다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다."), qPrintable(dm.lastOpenError()));
    QVERIFY2(dm.lastOpenError().contains("locked"), qPrintable(dm.lastOpenError()));
    other.exec("ROLLBACK");
    // Once the lock is released, the module's tables open.
    QVERIFY(dm.OpenTables());
}

// Statements kept prepared for the postings: run again with new values,
// usable after a failed run and after the connection reopens, and a read
// through one leaves no lock that would hold up another connection's write.
void TstStorage::keptStatements()
{
    TestEnv env(false);
    Database mine("mine");
    mine.open(AliasSource("Tamvo"));
    Database other("other");
    other.open(AliasSource("Tamvo"));
    const QString name = "SELECT \"gName\" FROM \"Gomast\" WHERE \"Gono\" = ?";
    // insertKept returns the new row's number, 1 and then 2.
    QCOMPARE(mine.insertKept("Gomast", {{"Gono", "00001"}, {"gName", "가"}}), 1);
    QCOMPARE(mine.insertKept("Gomast", {{"Gono", "00002"}, {"gName", "나"}}), 2);
    // The SQL text itself is handed to recordsKept, and the same statement serves each new value.
    QCOMPARE(mine.recordsKept(name, {"00002"}).first().value(0).toString(), QString("나"));
    QCOMPARE(mine.recordsKept(name, {"00001"}).first().value(0).toString(), QString("가"));
    // The other connection's write succeeds right after the reads, so the reads left no lock; the
    // next kept read sees the new row.
    other.insert("Gomast", {{"Gono", "00003"}, {"gName", "다"}}); // not held up by the read
    QCOMPARE(mine.recordsKept(name, {"00003"}).size(), 1);

    const QString keyed = "INSERT INTO \"SalesCode\" (\"Num\", \"GDate\", \"Cnt\") VALUES (?, ?, 1)";
    // finish ends the kept statement's run before it is used again.
    mine.execKept(keyed, {100, "2004-03-07"}).finish();
    {
        Transaction tx(mine);
        // Reusing key 100 throws, and the transaction ends uncommitted when the block closes.
        QVERIFY_THROWS_EXCEPTION(DbError, mine.execKept(keyed, {100, "2004-03-08"})); // the key is taken
    }
    // The same kept statement runs again after the failure; the other connection then counts two
    // rows, 100 and 101.
    mine.execKept(keyed, {101, "2004-03-08"}).finish();
    QCOMPARE(other.scalar("SELECT count(*) FROM \"SalesCode\"").toInt(), 2);

    mine.close();
    mine.open(AliasSource("Tamvo"));
    // After the connection closes and reopens, the kept read still returns the first customer.
    QCOMPARE(mine.recordsKept(name, {"00001"}).first().value(0).toString(), QString("가"));
}

QTEST_GUILESS_MAIN(TstStorage)
#include "tst_storage.moc"
