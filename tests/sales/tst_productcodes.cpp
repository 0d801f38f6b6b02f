// Product codes, in-house barcodes and the product entry's rules, on a real
// database (the SQLite file, or a server schema).
#include "SalesTestUtil.h"
#include "data/ProductQueries.h"
#include "sales/ProductCatalog.h"
#include "sales/ProductEntry.h"

#include <QTest>

using namespace salestest;

namespace {
// A product's supplier must exist: the suppliers the cases name.
void addSuppliers(TestEnv &env)
{
    for (const char *code : {"0001", "0002", "0003"})
        addSupplier(env, QString::fromLatin1(code), QStringLiteral("입고처 ") + QString::fromLatin1(code));
}
} // namespace
using Mode = ProductEntry::Mode;

class TstProductCodes : public QObject
{
    Q_OBJECT

private slots:
    void nextProductCode_data();
    void nextProductCode();
    void unreadableSerialIsReportedAndNothingSaved_data();
    void unreadableSerialIsReportedAndNothingSaved();
    void checkDigit_data();
    void checkDigit();
    void firstProductGetsCodeAndBarcode();
    void modes_data();
    void modes();
    void generatorRefusesWithoutFourCharacterSupplier_data();
    void generatorRefusesWithoutFourCharacterSupplier();
    void saveRefusedWithoutSupplierOrBarcode_data();
    void saveRefusedWithoutSupplierOrBarcode();
    void codeKeptWhenSupplierChanges();
    void scannedProductGetsCodeOnSaveAndKeepsPrintFlagFalse();
    void badNumberIsRefusedWithItsMessage();
    void generatedCodeTakenMeanwhileIsRefused();
    void barcodeLookup_data();
    void barcodeLookup();
    void searchMatchesTheTextLiterally_data();
    void searchMatchesTheTextLiterally();
};

void TstProductCodes::nextProductCode_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("expected");
    // An empty table starts the serial at 00001, so the first code for supplier 0001 is 000100001.
    QTest::newRow("empty table") << QStringList() << "0001" << "000100001";
    // The greatest serial is 00002, held by supplier 0001, so supplier 0002 gets 00003: serials
    // are counted over the whole table, not per supplier.
    QTest::newRow("serials run on across suppliers") << QStringList{"000100001", "000100002"} << "0002" << "000200003";
    // Rows are added in the listed order, so 000200007 comes before 000100003; the expected 00008
    // shows that the greatest serial is searched for, not the serial of the most recent row.
    QTest::newRow("greatest serial, not the last row") << QStringList{"000200007", "000100003"} << "0001" << "000100008";
    // 999900001 has the greatest whole code but only serial 00001, while 000100002 has serial
    // 00002, so the next code is 000100003 and not 000100002.
    QTest::newRow("serial, not the whole code") << QStringList{"999900001", "000100002"} << "0001" << "000100003";
}

// Each data row gets a fresh TestEnv, so the table holds only the codes that row lists. Each code
// gets its own barcode B1, B2 and so on, because only the codes matter to the generator.
void TstProductCodes::nextProductCode()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, supplier);
    QFETCH(QString, expected);
    TestEnv env;
    addSuppliers(env);
    int n = 0;
    for (const QString &code : existing)
        addProduct(env, code, QStringLiteral("B%1").arg(++n), QStringLiteral("상품%1").arg(n));
    // The supplier gives only the four-character prefix; the five-digit serial comes from all
    // rows.
    QCOMPARE(ProductCatalog(env.db()).nextProductCode(supplier), expected);
}

void TstProductCodes::unreadableSerialIsReportedAndNothingSaved_data()
{
    QTest::addColumn<QString>("badCode");
    // A supplier code typed with two characters leaves 3 characters of serial.
    QTest::newRow("short code") << "0100001";
    // The serial part ABCDE is not digits, so it cannot be read as a number.
    QTest::newRow("letters in the serial") << "0001ABCDE";
}

// A code whose serial cannot be read stops numbering for every supplier. The generator reports it
// by naming that code rather than skipping the row, and it leaves the barcode empty. Saving a
// scanned product fails the same way, because that save also assigns a new code. The count of 2
// shows that nothing was written.
void TstProductCodes::unreadableSerialIsReportedAndNothingSaved()
{
    QFETCH(QString, badCode);
    TestEnv env;
    addSuppliers(env);
    addProduct(env, QStringLiteral("000100001"), QStringLiteral("B1"), QStringLiteral("정상"));
    addProduct(env, badCode, QStringLiteral("B2"), QStringLiteral("이상"));

    ProductEntry add(env.db(), Mode::Add);
    add.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
    const Outcome generated = add.generateBarcode();
    QCOMPARE(generated.kind, Outcome::Kind::Failed);
    QVERIFY2(generated.message.contains(badCode), qPrintable(generated.message));
    QVERIFY(add.value(QStringLiteral("BarCode")).toString().isEmpty());

    // RegisterScanned takes 0 as the row number and the scanned barcode as its fourth argument.
    ProductEntry scanned(env.db(), Mode::RegisterScanned, 0, QStringLiteral("8809999999999"));
    scanned.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
    const Outcome saved = scanned.save();
    QCOMPARE(saved.kind, Outcome::Kind::Failed);
    QVERIFY(saved.message.contains(badCode));
    QCOMPARE(count(env, QStringLiteral("Sangpum")), 2);
}

// The 12 data digits are weighted 1 and 3 alternately from the left, which puts weight 3 on the
// rightmost digit. The check digit brings the weighted sum up to a multiple of ten. For
// 880000100001 the sum is 8·1 + 8·3 + 1·1 + 1·3 = 36, so the digit is 4. Anything other than
// exactly twelve digits gives -1.
void TstProductCodes::checkDigit_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("digit");
    QTest::newRow("first in-house product") << "880000100001" << 4;
    QTest::newRow("published EAN 4006381333931") << "400638133393" << 1;
    QTest::newRow("published ISBN 9780201379624") << "978020137962" << 4;
    QTest::newRow("sum divisible by ten") << "000000000000" << 0;
    // A 1 in the last place weighs 3, and 3 needs 7 to reach 10.
    QTest::newRow("weights start at the right") << "000000000001" << 7;
    QTest::newRow("eleven digits") << "88000010000" << -1;
    QTest::newRow("not digits") << "88000010000A" << -1;
}

void TstProductCodes::checkDigit()
{
    QFETCH(QString, data);
    QFETCH(int, digit);
    QCOMPARE(ProductCatalog::ean13CheckDigit(data), digit);
}

// The in-house barcode is 880, then the nine-digit product code, then the check digit: 880 +
// 000100001 gives 880000100001, check digit 4, so 8800001000014. Generating also turns the print
// flag on. Saving writes the pending code and starts stock at 0.
void TstProductCodes::firstProductGetsCodeAndBarcode()
{
    TestEnv env;
    addSuppliers(env);
    ProductEntry e(env.db(), Mode::Add);
    e.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
    e.setValue(QStringLiteral("SangName"), QStringLiteral("볼펜"));
    QVERIFY(e.generateBarcode().ok());
    QCOMPARE(e.pendingCode(), QStringLiteral("000100001"));
    QCOMPARE(e.value(QStringLiteral("BarCode")).toString(), QStringLiteral("8800001000014"));
    QCOMPARE(e.value(QStringLiteral("Prnstatus")).toBool(), true);
    QVERIFY(e.save().ok());

    const QSqlRecord r = row(env, QStringLiteral("Sangpum"), QStringLiteral("\"Num\" = ?"), {e.num()});
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000100001"));
    QCOMPARE(r.value("BarCode").toString(), QStringLiteral("8800001000014"));
    QCOMPARE(r.value("ComCode").toString(), QStringLiteral("0001"));
    QCOMPARE(r.value("Prnstatus").toInt(), 1);
    QCOMPARE(r.value("Jaego").toInt(), 0);

    // The next product of another supplier continues the serial.
    ProductEntry next(env.db(), Mode::Add);
    next.setValue(QStringLiteral("ComCode"), QStringLiteral("0002"));
    QVERIFY(next.generateBarcode().ok());
    // Supplier 0002 has no products yet, but the serial continues from the 00001 held by supplier
    // 0001, giving 00002. Only the first 12 digits are compared, because the check digit is
    // covered by the checkDigit cases.
    QCOMPARE(next.pendingCode(), QStringLiteral("000200002"));
    QCOMPARE(next.value(QStringLiteral("BarCode")).toString().left(12), QStringLiteral("880000200002"));
}

// Each mode fixes the caption and whether the generator and the print flag can be used. It also
// fixes what is loaded: Edit reads the existing row, RegisterScanned starts from the scanned
// barcode, and Add starts blank.
void TstProductCodes::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("generator");
    QTest::addColumn<bool>("printEditable");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::newRow("add") << int(Mode::Add) << "상품 등록" << true << true << "" << "";
    QTest::newRow("edit") << int(Mode::Edit) << "상품 수정" << false << true << "8801111111111" << "기존 상품";
    QTest::newRow("register scanned") << int(Mode::RegisterScanned) << "상품등록" << false << false << "8802222222222" << "";
}

void TstProductCodes::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(bool, generator);
    QFETCH(bool, printEditable);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    TestEnv env;
    addSuppliers(env);
    // This row, with price 5000, is the one Edit opens. It also holds serial 00001, so generating
    // in Add mode gives a later code.
    const qint64 num = addProduct(env, QStringLiteral("000100001"), QStringLiteral("8801111111111"),
                                  QStringLiteral("기존 상품"), 5000);
    // The same scanned barcode is passed in every mode, but only RegisterScanned shows it; the row
    // number matters only to Edit.
    ProductEntry e(env.db(), Mode(mode), Mode(mode) == Mode::Edit ? num : 0, QStringLiteral("8802222222222"));
    QCOMPARE(e.caption(), caption);
    QCOMPARE(e.barcodeGeneratorEnabled(), generator);
    QCOMPARE(e.printFlagEditable(), printEditable);
    QCOMPARE(e.value(QStringLiteral("BarCode")).toString(), barcode);
    QCOMPARE(e.value(QStringLiteral("SangName")).toString(), name);
    if (Mode(mode) == Mode::Edit) {
        QCOMPARE(e.pendingCode(), QStringLiteral("000100001"));
        QCOMPARE(e.value(QStringLiteral("Danga")).toDouble(), 5000.0);
    } else {
        QVERIFY(e.pendingCode().isEmpty());
        // Outside Edit, each number field must start as a non-null 0, not as an empty value.
        for (const char *f : {"InPay", "Danga", "DcRate", "Jaego", "SafeJaego"}) {
            QVERIFY2(!e.value(QString::fromLatin1(f)).isNull(), f);
            QCOMPARE(e.value(QString::fromLatin1(f)).toDouble(), 0.0);
        }
        QCOMPARE(e.value(QStringLiteral("Prnstatus")).toBool(), false);
    }
    // Only the add mode generates a barcode.
    e.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
    QCOMPARE(e.generateBarcode().ok(), generator);
    // The barcode is never typed.
    e.setValue(QStringLiteral("BarCode"), QStringLiteral("typed"));
    QVERIFY(e.value(QStringLiteral("BarCode")).toString() != QStringLiteral("typed"));
}

// The generator needs a supplier code of exactly four characters, the length of a code's prefix.
// Empty, shorter and longer codes are all refused with the same message. The entry is left as it
// was: no barcode, print flag off, no pending code.
void TstProductCodes::generatorRefusesWithoutFourCharacterSupplier_data()
{
    QTest::addColumn<QString>("supplier");
    QTest::newRow("empty") << "";
    QTest::newRow("three characters") << "001";
    QTest::newRow("five characters") << "00001";
}

void TstProductCodes::generatorRefusesWithoutFourCharacterSupplier()
{
    QFETCH(QString, supplier);
    TestEnv env;
    addSuppliers(env);
    ProductEntry e(env.db(), Mode::Add);
    e.setValue(QStringLiteral("ComCode"), supplier);
    const Outcome o = e.generateBarcode();
    QCOMPARE(o.kind, Outcome::Kind::Refused);
    QCOMPARE(o.message, QStringLiteral("입고처를 먼저 선택하세요"));
    QVERIFY(e.value(QStringLiteral("BarCode")).toString().isEmpty());
    QCOMPARE(e.value(QStringLiteral("Prnstatus")).toBool(), false);
    QVERIFY(e.pendingCode().isEmpty());
}

// Save needs both a supplier and a barcode. A supplier of only spaces counts as none. In Add mode
// the barcode passed to the constructor is not used, so the Add rows have no barcode because the
// generator never ran.
void TstProductCodes::saveRefusedWithoutSupplierOrBarcode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("supplier");
    QTest::newRow("scanned barcode, no supplier") << int(Mode::RegisterScanned) << "";
    QTest::newRow("scanned barcode, blank supplier") << int(Mode::RegisterScanned) << "  ";
    QTest::newRow("supplier, no barcode") << int(Mode::Add) << "0001";
    QTest::newRow("neither") << int(Mode::Add) << "";
}

void TstProductCodes::saveRefusedWithoutSupplierOrBarcode()
{
    QFETCH(int, mode);
    QFETCH(QString, supplier);
    TestEnv env;
    addSuppliers(env);
    ProductEntry e(env.db(), Mode(mode), 0, QStringLiteral("8801234567890"));
    e.setValue(QStringLiteral("ComCode"), supplier);
    e.setValue(QStringLiteral("SangName"), QStringLiteral("이름"));
    const Outcome o = e.save();
    QCOMPARE(o.kind, Outcome::Kind::Refused);
    QCOMPARE(o.message, QStringLiteral("입고처 나 바코드가 입력되지 않았습니다."));
    QCOMPARE(count(env, QStringLiteral("Sangpum")), 0);
    // num() stays 0 because no row was written.
    QCOMPARE(e.num(), 0);
}

// The product code is fixed when it is generated, from the supplier chosen at that moment.
// Changing the supplier afterwards changes only ComCode, and the barcode made from the first
// supplier stays as well.
void TstProductCodes::codeKeptWhenSupplierChanges()
{
    TestEnv env;
    addSuppliers(env);
    // After "자동생성" the code of the first supplier stays.
    ProductEntry add(env.db(), Mode::Add);
    add.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
    QVERIFY(add.generateBarcode().ok());
    add.setValue(QStringLiteral("ComCode"), QStringLiteral("0002"));
    QVERIFY(add.save().ok());
    QSqlRecord r = row(env, QStringLiteral("Sangpum"), QStringLiteral("\"Num\" = ?"), {add.num()});
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000100001"));
    QCOMPARE(r.value("BarCode").toString(), QStringLiteral("8800001000014"));
    QCOMPARE(r.value("ComCode").toString(), QStringLiteral("0002"));

    // An edit never renews the code.
    ProductEntry edit(env.db(), Mode::Edit, add.num());
    edit.setValue(QStringLiteral("ComCode"), QStringLiteral("0003"));
    edit.setValue(QStringLiteral("SangName"), QStringLiteral("바뀐 이름"));
    QVERIFY(edit.save().ok());
    // The edit updates the same row rather than inserting a second one.
    QCOMPARE(count(env, QStringLiteral("Sangpum")), 1);
    r = row(env, QStringLiteral("Sangpum"), QStringLiteral("\"Num\" = ?"), {add.num()});
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000100001"));
    QCOMPARE(r.value("ComCode").toString(), QStringLiteral("0003"));
    QCOMPARE(r.value("SangName").toString(), QStringLiteral("바뀐 이름"));
}

// A scanned product gets its code only when it is saved. The greatest serial is 00005, under
// supplier 0002, so supplier 0003 receives 000300006. The barcode stays the scanned one. The print
// flag cannot be set in this mode: setting it to true still reads back false.
void TstProductCodes::scannedProductGetsCodeOnSaveAndKeepsPrintFlagFalse()
{
    TestEnv env;
    addSuppliers(env);
    addProduct(env, QStringLiteral("000200005"), QStringLiteral("B5"), QStringLiteral("있던 상품"));
    ProductEntry e(env.db(), Mode::RegisterScanned, 0, QStringLiteral("8801234567890"));
    e.setValue(QStringLiteral("ComCode"), QStringLiteral("0003"));
    e.setValue(QStringLiteral("Prnstatus"), true);
    QCOMPARE(e.value(QStringLiteral("Prnstatus")).toBool(), false);
    QVERIFY(e.save().ok());
    const QSqlRecord r = row(env, QStringLiteral("Sangpum"), QStringLiteral("\"Num\" = ?"), {e.num()});
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000300006"));
    QCOMPARE(r.value("BarCode").toString(), QStringLiteral("8801234567890"));
    QCOMPARE(r.value("Prnstatus").toInt(), 0);
}

// A value that cannot be read as a number fails the save with a message naming the stock field,
// and no row is written. The failed attempt uses up no serial, so the table is still empty when
// the corrected entry saves.
void TstProductCodes::badNumberIsRefusedWithItsMessage()
{
    TestEnv env;
    addSuppliers(env);
    ProductEntry e(env.db(), Mode::RegisterScanned, 0, QStringLiteral("8801234567890"));
    e.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
    e.setValue(QStringLiteral("Jaego"), QStringLiteral("열개"));
    const Outcome o = e.save();
    QCOMPARE(o.kind, Outcome::Kind::Failed);
    QVERIFY2(o.message.contains(QStringLiteral("재고")), qPrintable(o.message));
    QCOMPARE(count(env, QStringLiteral("Sangpum")), 0);
    // Corrected, the same entry saves with the code it would have had.
    e.setValue(QStringLiteral("Jaego"), 10);
    QVERIFY(e.save().ok());
    QCOMPARE(firstRow(env, QStringLiteral("Sangpum")).value("SangCode").toString(),
             QStringLiteral("000100001"));
}

// Two entries open at once (two counters, or one after the other on one):
// the code the first generated is refused once the other saved it, and a
// new "자동생성" gives the next one.
void TstProductCodes::generatedCodeTakenMeanwhileIsRefused()
{
    TestEnv env;
    addSuppliers(env);
    // Both entries generate before either one saves, so both hold 000100001; generating reserves
    // nothing in the table.
    ProductEntry first(env.db(), Mode::Add), second(env.db(), Mode::Add);
    for (ProductEntry *e : {&first, &second}) {
        e->setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
        QVERIFY(e->generateBarcode().ok());
        QCOMPARE(e->pendingCode(), QStringLiteral("000100001"));
    }
    QVERIFY(second.save().ok());
    // The first save finds its pending code already stored. It is refused, not failed, with a
    // message that names the code and points to the generate button; no row is added.
    const Outcome o = first.save();
    QCOMPARE(o.kind, Outcome::Kind::Refused);
    QVERIFY2(o.message.contains(QStringLiteral("000100001")) && o.message.contains(QStringLiteral("자동생성")),
             qPrintable(o.message));
    QCOMPARE(first.num(), 0);
    QCOMPARE(count(env, QStringLiteral("Sangpum")), 1);

    // Generating again reads the table anew and moves on to serial 00002. The saved barcode must
    // equal inHouseBarcode of that new code.
    QVERIFY(first.generateBarcode().ok());
    QCOMPARE(first.pendingCode(), QStringLiteral("000100002"));
    QVERIFY(first.save().ok());
    QCOMPARE(row(env, QStringLiteral("Sangpum"), QStringLiteral("\"Num\" = ?"), {first.num()}).value("BarCode").toString(),
             ProductCatalog::inHouseBarcode(QStringLiteral("000100002")));
}

// Lookups compare whole barcodes and codes. Letter case is ignored, but a missing digit or a
// trailing blank makes a different value.
void TstProductCodes::barcodeLookup_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::newRow("as stored") << "8801234567890" << "000100001" << true;
    QTest::newRow("a digit short") << "880123456789" << "00010000" << false;
    // Imported barcodes and codes may carry letters; a scanner or the
    // keyboard may give them in the other case.
    QTest::newRow("letters in the other case") << "abc-1234-x" << "a00100001" << true;
    QTest::newRow("letters as stored") << "ABC-1234-X" << "A00100001" << true;
    QTest::newRow("blank added") << "ABC-1234-X " << "A00100001 " << false;
}

void TstProductCodes::barcodeLookup()
{
    QFETCH(QString, barcode);
    QFETCH(QString, code);
    QFETCH(bool, found);
    TestEnv env;
    addSuppliers(env);
    // An unrelated row is inserted first, so a lookup that returned just any row would give the
    // wrong number.
    addProduct(env, QStringLiteral("000100009"), QStringLiteral("8800001000090"), QStringLiteral("다른 상품"));
    const qint64 plain = addProduct(env, QStringLiteral("000100001"), QStringLiteral("8801234567890"), QStringLiteral("볼펜"));
    const qint64 lettered = addProduct(env, QStringLiteral("A00100001"), QStringLiteral("ABC-1234-X"), QStringLiteral("수입 볼펜"));
    // A barcode that differs only in letter case is the same barcode.
    QVERIFY_THROWS_EXCEPTION(DbError, addProduct(env, QStringLiteral("A00100002"), QStringLiteral("abc-1234-x"),
                                                 QStringLiteral("중복")));
    // The expected row number follows from the barcode: one starting with 880 means the plain
    // product, anything else means the lettered one, and 0 means the row should not be found.
    const qint64 expected = !found ? 0 : barcode.startsWith(QLatin1String("880")) ? plain : lettered;
    ProductCatalog c(env.db());
    QCOMPARE(c.findBarcode(barcode), expected);
    // Both lookups return the row number, or 0 when nothing matches.
    QCOMPARE(c.findCode(code), expected);
}

// The search text is matched literally as part of a name. % and _, which are wildcards in SQL
// LIKE, match only themselves. A quote or a backslash does not break the query. Latin letters
// match in either case.
void TstProductCodes::searchMatchesTheTextLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("part of a name") << "티슈" << QStringList{"물_티슈", "물티슈"};
    QTest::newRow("percent sign") << "%" << QStringList{"50% 할인 세트"};
    QTest::newRow("underscore") << "_" << QStringList{"물_티슈"};
    QTest::newRow("quote") << "'" << QStringList{"Kid's 양말"};
    QTest::newRow("backslash") << "\\" << QStringList{"A\\B 파일"};
    QTest::newRow("Latin letters in the other case") << "KID" << QStringList{"Kid's 양말"};
    QTest::newRow("nothing matches") << "없는상품" << QStringList();
}

void TstProductCodes::searchMatchesTheTextLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    TestEnv env;
    addSuppliers(env);
    // The codes run from 000100001 to 000100005 and the barcodes from B1 to B5, one of each per
    // name.
    int n = 0;
    for (const QString &name : {QStringLiteral("50% 할인 세트"), QStringLiteral("물_티슈"), QStringLiteral("물티슈"),
                                QStringLiteral("Kid's 양말"), QStringLiteral("A\\B 파일")}) {
        ++n;
        addProduct(env, QStringLiteral("00010000%1").arg(n), QStringLiteral("B%1").arg(n), name);
    }
    QueryModel model(env.db());
    ProductQueries(env.db()).openNameSearch(model, text);
    // Every row is fetched before rowCount is read, so the comparison covers all matches.
    model.fetchAllRows();
    QStringList found;
    for (int r = 0; r < model.rowCount(); ++r)
        found << model.value(r, "SangName").toString();
    QCOMPARE(found, names);
}

QTEST_MAIN(TstProductCodes)
#include "tst_productcodes.moc"
