/*
 * Checks the data layer's rules on stored values: keys that must be present and unique (some
 * compared without regard to letter case), money fields held to whole won, refused control
 * characters and lone surrogates, default rows for single-row tables, and the start-up report on
 * rows that already break these rules. Writes go through Database::insert and update, which throw
 * DbError on a refusal. failureOf turns that throw into a message string, and the tests search it
 * for the expected phrase. Where a write is refused, a text dump of every table taken before and
 * after shows the refusal left nothing behind.
 */
#include "support/TestEnv.h"
#include "support/TestServer.h"
#include "data/CreateDB.h"
#include "data/CustomerQueries.h"
#include "data/DataRules.h"
#include "data/Dm.h"
#include "data/QueryModel.h"

#include <QSqlRecord>
#include <QTest>

namespace {

// Every row of every table as text: equal before and after means a
// refusal changed nothing.
QString dump(Database &db)
{
    QString out;
    for (const TableDef &t : AllTables()) {
        out += QStringLiteral("[%1]\n").arg(t.name);
        // Rows are read in primary-key order, so two dumps of the same data line up row by row.
        for (const QSqlRecord &r : db.records(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(t.name, t.primaryKey))) {
            QStringList v;
            for (int i = 0; i < r.count(); ++i)
                v << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
            out += v.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// One row of the table holding the key, with the other required keys of
// that table filled so only the key under test decides.
QVariantMap rowWith(const QString &table, const QString &field, const QVariant &value, int n)
{
    QVariantMap v;
    // Product rows get their code and barcode from the row number with their own prefixes: for n =
    // 2 they are "C2" and "B2".
    if (table == QLatin1String("Sangpum")) {
        v[QStringLiteral("SangCode")] = QStringLiteral("C%1").arg(n);
        v[QStringLiteral("BarCode")] = QStringLiteral("B%1").arg(n);
    }
    const TableDef *t = FindTable(table);
    // Every unique key not already set gets K plus the row number in its first field, so rows
    // built with different n never clash on any key but the one under test.
    for (const IndexDef *i : UniqueKeys(*t))
        if (!v.contains(i->fields.first().field))
            v[i->fields.first().field] = QStringLiteral("K%1").arg(n);
    // The field under test is written last and overrides anything filled above, even a key field.
    v[field] = value;
    return v;
}

// Runs f and returns the message of the DbError it threw, or an empty string when it completed;
// other exception types pass through.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// QTest runs each private slot as one test; a slot with a _data partner runs once for each row
// that partner adds.
class TstRules : public QObject
{
    Q_OBJECT
private slots:
    void keysAreUniqueAndNotEmpty_data();
    void keysAreUniqueAndNotEmpty();
    void storedBreachesAreReportedNotChanged();
    void singleRowTablesGetTheirDefaults();
    void moneyIsWholeWon_data();
    void moneyIsWholeWon();
    void storedFractionsAreReported();
    void controlCharactersRefused_data();
    void controlCharactersRefused();
    void longNameSearchFindsNothing();
};

void TstRules::keysAreUniqueAndNotEmpty_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // the same key as the lookups see it
    QTest::newRow("customer number") << "Gomast" << "Gono" << "00008" << "00008";
    // The lowercase code stored first must clash with its uppercase form, so this key is compared
    // without regard to letter case; the account code and user name rows below expect the same.
    QTest::newRow("product code, letter case") << "Sangpum" << "SangCode" << "abc01" << "ABC01";
    QTest::newRow("barcode") << "Sangpum" << "BarCode" << "8801234567890" << "8801234567890";
    QTest::newRow("transaction number") << "Pay" << "SalesCode" << "2026121700001" << "2026121700001";
    QTest::newRow("supplier code") << "Company" << "Code" << "0001" << "0001";
    QTest::newRow("account code") << "GaeJung" << "GaejungCode" << "a1" << "A1";
    QTest::newRow("user name") << "Damdang" << "dName" << "master" << "Master";
}

// The data layer refuses a second row with the key and a row without it;
// the engine itself refuses the second row written past the data layer.
void TstRules::keysAreUniqueAndNotEmpty()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestEnv env;
    Database &db = env.db();
    // Row 1 holds the key, and its dump is the baseline that every refusal below is compared with.
    db.insert(table, rowWith(table, field, first, 1));
    const QString before = dump(db);

    // Row 2 differs from row 1 only in the key under test, which comes from the second column.
    const QString dup = failureOf([&] { db.insert(table, rowWith(table, field, second, 2)); });
    QVERIFY2(dup.contains(QStringLiteral("이미 있는 번호나 코드")), qPrintable(dup));
    QCOMPARE(dump(db), before);

    // A null string and a value of blanks only both count as empty.
    for (const QString &empty : {QString(), QStringLiteral("  ")}) {
        const QString none = failureOf([&] { db.insert(table, rowWith(table, field, empty, 3)); });
        QVERIFY2(none.contains(QStringLiteral("비어 있어 저장할 수 없습니다")), qPrintable(none));
        QCOMPARE(dump(db), before);
    }
    // Left out of the row altogether, and emptied on an edit.
    QVariantMap without = rowWith(table, field, QStringLiteral("x"), 4);
    // Removing the field, rather than emptying it, leaves the key out of the insert altogether;
    // any refusal is accepted here, not one particular message.
    without.remove(field);
    QVERIFY(!failureOf([&] { db.insert(table, without); }).isEmpty());
    // An update that empties the key is refused as well, checked only by a non-empty message.
    QVERIFY(!failureOf([&] { db.update(table, {{field, QString()}}, QString()); }).isEmpty());
    QCOMPARE(dump(db), before);

    // Past the data layer, the index holds.
    const QString raw = failureOf([&] {
        // Plain SQL goes past the data layer's checks; in the letter-case rows, second differs in
        // case from the stored key, so this insert fails only if the engine's index treats the two
        // as equal.
        db.exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, field), {second});
    });
    QVERIFY2(!raw.isEmpty(), "the engine took a second row with the key");
    QCOMPARE(dump(db), before);
}

// A folder written before the keys were enforced: start-up makes the
// tables and indexes it can, lists the rows at fault and changes none;
// once mended, the next start adds the key.
void TstRules::storedBreachesAreReportedNotChanged()
{
    TestEnv env;
    Database &db = env.db();
    const TableDef *gomast = FindTable(QStringLiteral("Gomast"));
    const IndexDef *key = gomast->index(QStringLiteral("uGono"));
    QVERIFY(key && key->unique);
    // With the unique index on the customer number dropped, plain inserts can store duplicate and
    // empty numbers.
    db.exec(db.dialect().dropIndex(gomast->sqlIndexName(*key)));
    // The rows get numbers 1 to 4 in this order, which the report below cites: 1 and 2 share
    // 00008, and 3 is empty.
    for (const char *gono : {"00008", "00008", "", "00009"})
        db.exec(QStringLiteral("INSERT INTO \"Gomast\" (\"Gono\", \"gName\") VALUES (?, ?)"),
                {QString::fromLatin1(gono), QStringLiteral("고객")});
    const QString before = dump(db);

    // Start-up on this data must leave every row as it was, and it cannot build the unique index
    // over the duplicates.
    CreateTablesIn(db);
    QCOMPARE(dump(db), before);
    QVERIFY(!db.indexExists(gomast->sqlIndexName(*key)));
    const QString report = StoredDataReport(db);
    QVERIFY2(report.contains(QStringLiteral("Gomast.DB: 고객번호 '00008'이(가) 여러 줄에 있습니다 (번호 1, 번호 2)")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("Gomast.DB: 고객번호이(가) 비어 있습니다 (번호 3)")), qPrintable(report));

    // Removing the second duplicate and the empty row clears both faults, so the next start builds
    // the index and the report comes back empty.
    db.exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" IN (2, 3)"));
    CreateTablesIn(db);
    QVERIFY(db.indexExists(gomast->sqlIndexName(*key)));
    QCOMPARE(StoredDataReport(db), QString());
}

void TstRules::singleRowTablesGetTheirDefaults()
{
    TestEnv env;
    Database &db = env.db();
    // Creating the environment already leaves one User row.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
    db.exec(QStringLiteral("DELETE FROM \"Setup\""));
    db.exec(QStringLiteral("DELETE FROM \"User\""));
    // With both tables emptied, start-up writes one default row into each, with CashVIP at 10.
    CreateTablesIn(db);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Setup\"")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"User\"")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT \"CashVIP\" FROM \"Setup\"")).toDouble(), 10.0);
    // A row there is left as it is.
    db.exec(QStringLiteral("UPDATE \"Setup\" SET \"CashVIP\" = 3"));
    CreateTablesIn(db);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Setup\"")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT \"CashVIP\" FROM \"Setup\"")).toDouble(), 3.0);
}

void TstRules::moneyIsWholeWon_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal"); // empty: taken
    const QString whole = QStringLiteral("원 단위의 금액만");
    QTest::newRow("cash 999.6") << "Pay" << "CashPay" << QVariant(999.6) << whole;
    QTest::newRow("payment 0.4 typed") << "Pay" << "CreditPay" << QVariant(QStringLiteral("0.4")) << whole;
    // A fraction that is no round decimal, just under 0.4, is refused the same way.
    QTest::newRow("unpaid") << "Pay" << "MiPay" << QVariant(0.39999999999997726) << whole;
    QTest::newRow("balance") << "Gomast" << "MiPay" << QVariant(-0.5) << whole;
    QTest::newRow("price") << "Sangpum" << "Danga" << QVariant(1500.5) << whole;
    QTest::newRow("line discount") << "Sales" << "DcPay" << QVariant(12.3) << whole;
    QTest::newRow("cash book") << "Account" << "Inpay" << QVariant(10.01) << whole;
    // Whole amounts pass, and points and rates are not held to whole won, so their fractions are
    // taken.
    QTest::newRow("whole won") << "Pay" << "CashPay" << QVariant(1000.0) << QString();
    QTest::newRow("points earned keep fractions") << "Pay" << "BonusPoint" << QVariant(0.4) << QString();
    QTest::newRow("points balance") << "Gomast" << "BonusJanPay" << QVariant(12.5) << QString();
    QTest::newRow("rate") << "Sangpum" << "DcRate" << QVariant(2.5) << QString();
}

void TstRules::moneyIsWholeWon()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    TestEnv env;
    Database &db = env.db();
    const QString before = dump(db);
    // Each value is tried in row 1 of its table, with the other keys filled.
    const QString got = failureOf([&] { db.insert(table, rowWith(table, field, value, 1)); });
    if (refusal.isEmpty()) {
        // An accepted value must throw nothing at all.
        QCOMPARE(got, QString());
        return;
    }
    QVERIFY2(got.contains(refusal), qPrintable(got));
    // The message must also name the field by its label from Database::fieldLabel, so the user can
    // tell which entry to correct.
    QVERIFY2(got.contains(Database::fieldLabel(*FindTable(table)->field(field))), qPrintable(got));
    QCOMPARE(dump(db), before);
}

void TstRules::storedFractionsAreReported()
{
    TestEnv env;
    Database &db = env.db();
    env.addCustomer({{"Gono", "00001"}, {"gName", "고객"}});
    // Plain SQL writes the fractions past the whole-won check; the customer row comes first,
    // through addCustomer.
    db.exec(QStringLiteral("INSERT INTO \"Pay\" (\"Gono\", \"SalesCode\", \"CashPay\", \"MiPay\") VALUES ('00001', '1', 999.6, 0.4)"));
    const QString before = dump(db);
    const QString report = StoredDataReport(db);
    // The report gives the field label, the row number and the value with two decimals, so 999.6
    // shows as 999.60.
    QVERIFY2(report.contains(QStringLiteral("Pay.DB: 현금입금에 1원 미만의 금액이 있습니다 (번호 1 (999.60))")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("Pay.DB: 미수금액에 1원 미만의 금액이 있습니다 (번호 1 (0.40))")), qPrintable(report));
    // Reporting only reads, so the tables are unchanged.
    QCOMPARE(dump(db), before);
}

void TstRules::controlCharactersRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // Each refusal names the offending character after this phrase, as U+ and four hex digits.
    const QString bad = QStringLiteral("쓸 수 없는 문자(");
    QTest::newRow("NUL in a name") << "Gomast" << "gName" << QString(QChar(0)) + QStringLiteral("홍") << bad + "U+0000)";
    QTest::newRow("ESC") << "Gomast" << "gName" << QStringLiteral("홍\x1b[31m") << bad + "U+001B)";
    // With two controls in one value, the expected code is U+0002, the earlier one.
    QTest::newRow("STX/ETX") << "Gomast" << "gName" << QStringLiteral("\x02홍\x03") << bad + "U+0002)";
    QTest::newRow("BEL") << "Sangpum" << "SangName" << QStringLiteral("상품\x07") << bad + "U+0007)";
    // A line break is refused in a name, while the memo row below keeps CR, LF and tab.
    QTest::newRow("line break in a name") << "Gomast" << "gName" << QStringLiteral("홍\n길동") << bad + "U+000A)";
    QTest::newRow("C1 control") << "Gomast" << "gName" << QStringLiteral("홍") + QChar(0x85) << bad + "U+0085)";
    QTest::newRow("memo keeps lines and tabs") << "Gomast" << "Memo" << QStringLiteral("첫 줄\r\n둘째\t줄") << QString();
    QTest::newRow("ETX in a memo") << "Gomast" << "Memo" << QStringLiteral("메모\x03") << bad + "U+0003)";
    // A high surrogate followed by an ordinary character, and a low surrogate at the end with none
    // before it, are both refused as lone halves of a pair.
    QTest::newRow("lone surrogate in a memo") << "Gomast" << "Memo" << QStringLiteral("메") + QChar(0xD83D) + QStringLiteral("모")
                                              << bad + "U+D83D)";
    QTest::newRow("trailing low surrogate") << "Company" << "Memo" << QStringLiteral("a") + QChar(0xDE00) << bad + "U+DE00)";
}

void TstRules::controlCharactersRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    TestEnv env;
    Database &db = env.db();
    const QString before = dump(db);
    const QString got = failureOf([&] { db.insert(table, rowWith(table, field, value, 1)); });
    if (refusal.isEmpty()) {
        QCOMPARE(got, QString());
        // Accepted text is read back unchanged, line breaks and tabs included.
        QCOMPARE(db.scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(field, table)).toString(), value);
        return;
    }
    QVERIFY2(got.contains(refusal), qPrintable(got));
    QCOMPARE(dump(db), before);
    // The same on an edit, and through a copy that skips the code-page check.
    db.insert(table, rowWith(table, field, QStringLiteral("ok"), 2));
    const QString edited = failureOf([&] { db.update(table, {{field, value}}, QString()); });
    QVERIFY2(edited.contains(refusal), qPrintable(edited));
    const QString copied = failureOf([&] {
        // With TextCheck::SizeOnly the code-page check is skipped, but the character rule must
        // still refuse the value.
        Database::checkValues(*FindTable(table), {{field, value}}, Database::TextCheck::SizeOnly);
    });
    QVERIFY2(copied.contains(refusal), qPrintable(copied));
}

// 100 KB typed into the name search: no engine complaint, no row.
void TstRules::longNameSearchFindsNothing()
{
    TestEnv env;
    env.addCustomer({{"Gono", "00001"}, {"gName", "홍길동"}});
    QueryModel result(env.db());
    CustomerQueries q(env.db());
    // 100 times 1024 gives 102400 letters, which match no name; the search must return no rows
    // rather than fail.
    q.openContaining(result, QStringLiteral("gName"), QString(100 * 1024, QLatin1Char('a')));
    QCOMPARE(result.rowCount(), 0);
    // A part of the stored name still finds the one customer, so the search works after the long
    // one.
    q.openContaining(result, QStringLiteral("gName"), QStringLiteral("길동"));
    QCOMPARE(result.rowCount(), 1);
}

// QTEST_GUILESS_MAIN runs the slots under a core application without a GUI.
QTEST_GUILESS_MAIN(TstRules)
#include "tst_rules.moc"
