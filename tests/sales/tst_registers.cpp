// The supplier and gift registers: codes, entry dialogs, delete questions
// and the grid keys each register answers.
#include "SalesTestUtil.h"
#include "data/Alias.h"
#include "data/ProductQueries.h"
#include "data/RegisterQueries.h"
#include "data/RowEditor.h"
#include "sales/GiftRegister.h"
#include "sales/ProductEntry.h"
#include "sales/SupplierRegister.h"
#include "sales/TFrmCompany.h"
#include "sales/TFrmCompanyInput.h"
#include "sales/TFrmDamdang.h"
#include "sales/TFrmDamdangInput.h"
#include "sales/TFrmSangpum.h"
#include "sales/TFrmSaunpum.h"
#include "sales/TFrmSaunpumInput.h"
#include "users/PasswordHash.h"
#include "support/TestServer.h"
#include "users/Session.h"
#include "widgets/MoneyEdit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace salestest;

namespace {
// Finds a widget by object name anywhere below parent. A miss logs a warning and returns null, so
// callers that chain a call onto the result depend on the name matching the form's object name
// exactly.
template <class T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Reads one field of every row of a table as strings, ordered by Num, so the lists the tests
// compare have a fixed order that does not depend on how a grid is sorted. Table and field are
// pasted in as quoted identifiers, so they must be plain names.
QStringList column(TestEnv &env, const QString &table, const QString &field)
{
    QStringList r;
    for (const QSqlRecord &rec : env.db().records(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY \"Num\"").arg(field, table)))
        r << rec.value(0).toString();
    return r;
}

// Drives the gift entry dialog opened by Insert on the grid. It copies the proposed code into
// *code when a pointer is given, fills name and points, and presses OK. It returns the Saunpum row
// count afterwards, so the first add into an empty table returns 1.
int addGiftThroughScreen(TestEnv &env, TFrmSaunpum &w, const QString &name, const QString &points, QString *code = nullptr)
{
    // The handler captures by value, but the copied pointer still reaches the caller's string, so
    // the code read inside the dialog lands in the caller's variable.
    env.prompt()->onDialog([=](QDialog *d) {
        if (code)
            *code = child<QLineEdit>(d, "edtSaunCode")->text();
        child<QLineEdit>(d, "edtSaunName")->setText(name);
        child<MoneyEdit>(d, "edtPoint")->setText(points);
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    // The handler is installed before the key press because the dialog is shown while the Insert
    // key is being handled.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    return count(env, "Saunpum");
}
} // namespace

// Each private slot is one Qt test. A slot ending in _data supplies the rows that the slot of the
// same name runs once per row.
class TstRegisters : public QObject
{
    Q_OBJECT

private slots:
    void supplierCode_data();
    void supplierCode();
    void supplierCodeThatIsNotANumberStopsTheAdd();
    void giftCode_data();
    void giftCode();
    void giftCodeReusedAfterDeletingTheGreatest();
    void codesHandedOutUnderTheirLock_data();
    void codesHandedOutUnderTheirLock();
    void supplierEntryOnTwoPages();
    void supplierEntryCancelledOrRefusedWritesNothing();
    void deleteQuestions_data();
    void deleteQuestions();
    void gridKeys_data();
    void gridKeys();
    void giftEditAndPoints();
    void requiredFieldsRefused_data();
    void requiredFieldsRefused();
    void doubleClickOpensTheRow_data();
    void doubleClickOpensTheRow();
    void columnsFitRowsArrivingInAnEmptyList();
    void renderScreens();
};

// Supplier codes are four digits, zero-padded. The next code is the greatest existing code plus
// one, and gaps are not filled: 0001 and 0003 give 0004, and 0007 entered before 0002 still gives
// 0008.
void TstRegisters::supplierCode_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first supplier") << QStringList() << "0001";
    QTest::newRow("after 0001 and 0003") << QStringList{"0001", "0003"} << "0004";
    QTest::newRow("code order, not entry order") << QStringList{"0007", "0002"} << "0008";
    QTest::newRow("four digits") << QStringList{"0099"} << "0100";
    // "" is a supplier without a code: it sorts first, on a server too.
    QTest::newRow("a supplier without a code") << QStringList{"0003", ""} << "0004";
}

void TstRegisters::supplierCode()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // Each data row gets a fresh TestEnv, so the codes of one row never leak into the next.
    TestEnv env;
    for (const QString &c : existing) {
        // The codeless supplier goes in through raw SQL with an empty string rather than NULL, so
        // that the code comparison has to rank "" below real codes.
        if (c.isEmpty())
            env.db().exec("INSERT INTO \"Company\" (\"Code\", \"Sangho\") VALUES ('', ?)", {"코드 없음"}); // stored before codes were required
        else
            addSupplier(env, c, QStringLiteral("상호 ") + c);
    }
    // The register's own nextCode is checked first, then the same value is expected from a full
    // add through the window.
    QCOMPARE(SupplierRegister(env.db()).nextCode(), expected);

    // Through the register the new supplier gets it.
    TFrmCompany w;
    env.prompt()->onDialog([](QDialog *d) {
        child<QLineEdit>(d, "edtSangho")->setText("새 거래처");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    // The dialog handler sets only the name, so whatever code the row gets comes from the
    // register, not from the test.
    clickTool(&w, "추가");
    QCOMPARE(row(env, "Company", "\"Sangho\" = ?", {"새 거래처"}).value("Code").toString(), expected);
    // The list is ordered by code, so the new supplier with the greatest code sits after all
    // existing rows. With two existing rows it lands at row 2, and that also holds when one of
    // them has the empty code.
    QCOMPARE(w.order(), QStringLiteral("ICode"));
    QCOMPARE(w.currentValue("Code").toString(), expected);
    QCOMPARE(w.grid()->currentRow(), existing.size()); // last in code order

    // An entry opened with the same code saves after it: the code is taken
    // again when the row is written.
    RowEditor late = RowEditor::forInsert("Company", {{"Code", expected}, {"Sangho", "늦은 거래처"}});
    QVERIFY(SupplierRegister(env.db()).save(late).ok());
    QCOMPARE(late.text("Code"), QStringLiteral("%1").arg(expected.toInt() + 1, 4, 10, QLatin1Char('0')));
}

// A code that is not a number blocks the add outright. Exactly one prompt appears, an error naming
// 00A1, so no entry dialog is even shown and the table keeps its two rows.
void TstRegisters::supplierCodeThatIsNotANumberStopsTheAdd()
{
    TestEnv env;
    addSupplier(env, "0001", "정상");
    addSupplier(env, "00A1", "이상");
    TFrmCompany w;
    clickTool(&w, "추가");
    QCOMPARE(env.prompt()->shown.size(), 1);
    QCOMPARE(env.prompt()->shown.first().kind, QStringLiteral("error"));
    QVERIFY(env.prompt()->lastText().contains("00A1"));
    QCOMPARE(count(env, "Company"), 2);
}

// Gift codes follow the same greatest-plus-one rule as suppliers, but with six digits.
void TstRegisters::giftCode_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first gift") << QStringList() << "000001";
    QTest::newRow("greatest plus one") << QStringList{"000005", "000002"} << "000006";
    QTest::newRow("a gift without a code") << QStringList{"000004", ""} << "000005";
}

void TstRegisters::giftCode()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    TestEnv env;
    for (const QString &c : existing)
        env.db().insert("Saunpum", {{"SaunCode", c.isEmpty() ? QVariant() : QVariant(c)}, {"SaunName", "사은품"}, {"Point", 1000}});
    GiftRegister gifts(env.db());
    QCOMPARE(gifts.nextCode(), expected);

    // Two entries opened showing the same code: each takes its own when saved.
    RowEditor first = RowEditor::forInsert("Saunpum", {{"SaunCode", expected}, {"SaunName", "우산"}});
    RowEditor second = RowEditor::forInsert("Saunpum", {{"SaunCode", expected}, {"SaunName", "수건"}});
    QVERIFY(gifts.save(first).ok());
    QVERIFY(gifts.save(second).ok());
    QCOMPARE(first.text("SaunCode"), expected);
    QCOMPARE(second.text("SaunCode"), QStringLiteral("%1").arg(expected.toInt() + 1, 6, 10, QLatin1Char('0')));
}

// Because the next code is the greatest plus one, deleting the greatest code frees it again. After
// 000001 to 000003, deleting 000003 makes the next add receive 000003 once more.
void TstRegisters::giftCodeReusedAfterDeletingTheGreatest()
{
    TestEnv env;
    TFrmSaunpum w;
    w.show();
    QString code;
    // Points typed with a thousands separator are accepted. The final check reads this gift back
    // as 5000.
    QCOMPARE(addGiftThroughScreen(env, w, "우산", "5,000", &code), 1);
    QCOMPARE(code, QStringLiteral("000001"));
    addGiftThroughScreen(env, w, "머그컵", "3000");
    addGiftThroughScreen(env, w, "텀블러", "8000", &code);
    QCOMPARE(code, QStringLiteral("000003"));
    // After an add the grid's current row is the new gift, so the Delete below removes the third
    // gift with code 000003.
    QCOMPARE(w.currentValue("SaunName").toString(), QStringLiteral("텀블러"));

    // The next confirmation is answered yes, so the Delete key really removes the row.
    env.prompt()->yes();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QCOMPARE(column(env, "Saunpum", "SaunCode"), (QStringList{"000001", "000002"}));
    addGiftThroughScreen(env, w, "수건", "2000", &code);
    QCOMPARE(code, QStringLiteral("000003"));
    QCOMPARE(row(env, "Saunpum", "\"SaunName\" = ?", {"우산"}).value("Point").toDouble(), 5000.0);
}

// On a server, a code is handed out under its lock: while another counter
// holds it, the save waits (here: gives up after a moment) instead of
// taking the same code, and writes nothing.
void TstRegisters::codesHandedOutUnderTheirLock_data()
{
    // The kind column holds the name of the numbering lock each register uses, taken from the same
    // query helpers the registers call.
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("kind");
    QTest::newRow("product codes") << "Sangpum" << ProductQueries::codeNumbering();
    QTest::newRow("supplier codes") << "Company" << RegisterQueries::supplierCodeNumbering();
    QTest::newRow("gift codes") << "Saunpum" << RegisterQueries::giftCodeNumbering();
}

void TstRegisters::codesHandedOutUnderTheirLock()
{
    QFETCH(QString, reg);
    QFETCH(QString, kind);
    // On SQLite the test is skipped, because only one program uses a data folder and its write
    // lock already serialises saves.
    if (!TestServer::active())
        QSKIP("one program per data folder on SQLite: its write lock is enough");
    TestEnv env;
    // A second, separately named connection on the same alias plays a second counter that holds
    // the numbering lock.
    Database otherCounter(QStringLiteral("OtherCounter"));
    otherCounter.open(AliasSource(QStringLiteral("Tamvo")));
    // Builds and saves one new row for the register under test. A product is entered as a scanned
    // barcode and names supplier 0001; suppliers and gifts supply only a name, so the code must
    // come from the numbering.
    auto save = [&]() -> Outcome {
        if (reg == "Sangpum") {
            ProductEntry e(env.db(), ProductEntry::Mode::RegisterScanned, 0, QStringLiteral("8801234567890"));
            e.setValue(QStringLiteral("ComCode"), QStringLiteral("0001"));
            return e.save();
        }
        RowEditor r = RowEditor::forInsert(reg, {{reg == "Company" ? "Sangho" : "SaunName", "새 항목"}});
        return reg == "Company" ? SupplierRegister(env.db()).save(r) : GiftRegister(env.db()).save(r);
    };
    // The product path needs its supplier to exist. It is inserted before the lock is taken, so
    // this insert does not compete for the lock.
    if (reg == "Sangpum") // a product names a supplier that exists
        env.db().insert(QStringLiteral("Company"), {{QStringLiteral("Code"), QStringLiteral("0001")}, {QStringLiteral("Sangho"), QStringLiteral("하나문구")}});
    // lock_timeout is a PostgreSQL session setting. A save waiting on the held lock aborts after
    // 300 ms instead of hanging the test.
    env.db().exec(QStringLiteral("SET lock_timeout = '300ms'"));
    {
        // The lock lives as long as this Transaction. The test relies on the lock ending with the
        // closing brace, because the save after the block must succeed.
        Transaction held(otherCounter);
        held.lockNumbering(kind);
        // While the other connection holds the lock, the save reports Failed and leaves the table
        // empty rather than handing out a duplicate code.
        QCOMPARE(save().kind, Outcome::Kind::Failed);
        QCOMPARE(count(env, reg), 0);
    }
    QVERIFY(save().ok());
    QCOMPARE(count(env, reg), 1);
}

void TstRegisters::supplierEntryOnTwoPages()
{
    TestEnv env;
    addSupplier(env, "0001", "하나문구");
    TFrmCompany w;
    w.show();
    int pageWhenOpened = -1;
    // The handler records which tab page the dialog showed when it opened, before anything in it
    // is changed.
    env.prompt()->onDialog([&](QDialog *d) {
        auto *in = qobject_cast<TFrmCompanyInput *>(d);
        pageWhenOpened = in->pages()->currentIndex();
        // The checks sit in an immediately called void lambda because QCOMPARE and QVERIFY return
        // on failure. The handler itself must return an int, so they cannot return from it
        // directly.
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("거래처 [등록/수정]"));
            QCOMPARE(in->pages()->tabText(0), QStringLiteral("기본정보"));
            QCOMPARE(in->pages()->tabText(1), QStringLiteral("담당 정보"));
            // The code column has no field in the dialog, so field returns null for it.
            QVERIFY(!in->field("Code")); // the code is shown nowhere
            QCOMPARE(in->field("Sangho")->text(), QStringLiteral("하나문구"));
        }();
        in->field("SaNo")->setText("123-45-67890");
        in->field("Juso1")->setText("서울시 중구 을지로 1");
        // Enter from the last field of the first page goes to "확인", not to the other page.
        QTest::keyClick(in->field("OnlineName"), Qt::Key_Return);
        // The fields on the second page are reached by switching the tab first. The memo's line
        // break must survive the save, as the check against the stored Memo shows.
        in->pages()->setCurrentIndex(1);
        in->field("Damdang")->setText("김영업");
        child<QPlainTextEdit>(d, "edtMemo")->setPlainText("월말 결제\n배송 화요일");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    // Editing the only supplier has to update it in place, which the unchanged count of 1
    // confirms.
    clickTool(&w, "수정");
    QCOMPARE(pageWhenOpened, 0);
    QSqlRecord r = row(env, "Company", "\"Code\" = ?", {"0001"});
    QCOMPARE(r.value("SaNo").toString(), QStringLiteral("123-45-67890"));
    QCOMPARE(r.value("Damdang").toString(), QStringLiteral("김영업"));
    QCOMPARE(r.value("Memo").toString(), QStringLiteral("월말 결제\n배송 화요일"));
    QCOMPARE(count(env, "Company"), 1);

    // Opened again: the first page, whatever page it was left on.
    env.prompt()->onDialog([&](QDialog *d) {
        pageWhenOpened = qobject_cast<TFrmCompanyInput *>(d)->pages()->currentIndex();
        return int(QDialog::Rejected);
    });
    clickTool(&w, "수정");
    QCOMPARE(pageWhenOpened, 0);
}

void TstRegisters::supplierEntryCancelledOrRefusedWritesNothing()
{
    TestEnv env;
    TFrmCompany w;
    w.show();
    env.prompt()->onDialog([](QDialog *d) {
        qobject_cast<TFrmCompanyInput *>(d)->field("Sangho")->setText("취소될 거래처");
        // Cancel rejects the dialog. The count of 0 afterwards shows that a rejected add writes no
        // row at all.
        child<QPushButton>(d, "btnCancel")->click();
        return int(QDialog::Rejected);
    });
    clickTool(&w, "추가");
    QCOMPARE(count(env, "Company"), 0);

    // A name longer than its field: the storage check's message, the dialog stays.
    bool stayedOpen = false;
    env.prompt()->onDialog([&](QDialog *d) {
        // Twenty-one Hangul syllables exceed the Sangho column. Pressing OK must raise an error
        // naming that field and leave the dialog visible instead of closing it.
        qobject_cast<TFrmCompanyInput *>(d)->field("Sangho")->setText(QString(21, QChar(0xAC00)));
        child<QPushButton>(d, "btnOk")->click();
        stayedOpen = d->isVisible();
        return int(QDialog::Rejected);
    });
    clickTool(&w, "추가");
    QVERIFY(stayedOpen);
    QCOMPARE(env.prompt()->shown.last().kind, QStringLiteral("error"));
    QVERIFY(env.prompt()->lastText().contains("상호"));
    QCOMPARE(count(env, "Company"), 0);
}

void TstRegisters::deleteQuestions_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("question");
    // The question texts separate their two sentences with two carriage returns, and must match
    // exactly.
    QTest::newRow("suppliers") << "Company" << "선택된 거래처의 모든 정보가 삭제됩니다.\r\r거래처를 삭제할까요?";
    QTest::newRow("gifts") << "Saunpum" << "선택된 사은품이 삭제됩니다.\r\r사은품을 삭제할까요?";
    QTest::newRow("staff") << "Damdang" << "선택된 담당자가 삭제됩니다.\r\r담당자를 삭제할까요?";
}

void TstRegisters::deleteQuestions()
{
    QFETCH(QString, reg);
    QFETCH(QString, question);
    TestEnv env;
    // The session is set to the master level before any window is built.
    Session::CurrentUser = kLevelMaster;
    Session::CurrentLevel = kLevelMaster;
    const QString nameField = reg == "Company" ? "Sangho" : reg == "Saunpum" ? "SaunName" : "dName";
    int code = 0;
    // Three rows are inserted. Suppliers also get codes 0001 to 0003 from the incremented counter,
    // padded to four digits.
    for (const char *name : {"하나", "둘", "셋"}) {
        QVariantMap row{{nameField, QString::fromUtf8(name)}};
        if (reg == "Company") // a supplier has a code of its own
            row.insert("Code", QStringLiteral("%1").arg(++code, 4, 10, QLatin1Char('0')));
        env.db().insert(reg, row);
    }
    // Products and gift redemptions that name a deleted row stay as they were.
    addProduct(env, "000100001", "B1", "가위", 0, "0001");

    std::unique_ptr<ListWindow> w;
    if (reg == "Company")
        w = std::make_unique<TFrmCompany>();
    else if (reg == "Saunpum")
        w = std::make_unique<TFrmSaunpum>();
    else
        w = std::make_unique<TFrmDamdang>();
    w->show();
    // The second grid row is selected, and the checks expect it to be the second row inserted.
    w->grid()->setCurrentRow(1);
    // The first delete is answered no and must leave all three rows. The second is answered yes.
    // Both times the same question text must be shown.
    env.prompt()->no();
    clickTool(w.get(), "삭제");
    QCOMPARE(column(env, reg, nameField), (QStringList{"하나", "둘", "셋"}));
    env.prompt()->yes();
    clickTool(w.get(), "삭제");
    QCOMPARE(env.prompt()->texts(), (QStringList{question, question}));
    QCOMPARE(column(env, reg, nameField), (QStringList{"하나", "셋"}));
    // After the deletion the current row moves to the row that followed the deleted one.
    QCOMPARE(w->currentValue(nameField).toString(), QStringLiteral("셋"));
    QCOMPARE(count(env, "Sangpum"), 1);
}

void TstRegisters::gridKeys_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<int>("key");
    // "closed" and "nothing" both expect no prompt at all. They differ only in whether the window
    // is still visible afterwards.
    QTest::addColumn<QString>("result"); // "dialog", "question", "closed" or "nothing"
    QTest::newRow("gifts Insert") << "Saunpum" << int(Qt::Key_Insert) << "dialog";
    QTest::newRow("gifts Enter") << "Saunpum" << int(Qt::Key_Return) << "dialog";
    QTest::newRow("gifts Delete") << "Saunpum" << int(Qt::Key_Delete) << "question";
    QTest::newRow("gifts Esc") << "Saunpum" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("gifts Space") << "Saunpum" << int(Qt::Key_Space) << "nothing";
    // Every register answers the same keys.
    QTest::newRow("suppliers Insert") << "Company" << int(Qt::Key_Insert) << "dialog";
    QTest::newRow("suppliers Enter") << "Company" << int(Qt::Key_Return) << "dialog";
    QTest::newRow("suppliers Delete") << "Company" << int(Qt::Key_Delete) << "question";
    QTest::newRow("suppliers Esc") << "Company" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("staff Insert") << "Damdang" << int(Qt::Key_Insert) << "dialog";
    QTest::newRow("staff Enter") << "Damdang" << int(Qt::Key_Return) << "dialog";
    QTest::newRow("staff Esc") << "Damdang" << int(Qt::Key_Escape) << "closed";
    // Products are checked only for Esc.
    QTest::newRow("products Esc") << "Sangpum" << int(Qt::Key_Escape) << "closed";
}

void TstRegisters::gridKeys()
{
    QFETCH(QString, reg);
    QFETCH(int, key);
    QFETCH(QString, result);
    TestEnv env;
    Session::CurrentUser = QStringLiteral("홍길동");
    Session::CurrentLevel = kLevelMaster;
    const QString nameField = reg == "Company" ? "Sangho" : reg == "Saunpum" ? "SaunName" : reg == "Sangpum" ? "SangName" : "dName";
    QVariantMap first{{nameField, "하나"}};
    // A supplier needs a code here because Insert proposes the next one from the last existing
    // code.
    if (reg == "Company")
        first.insert("Code", "0001"); // Insert reads on from the last code
    if (reg == "Sangpum") { // a product has its code and barcode
        first.insert("SangCode", "000100001");
        first.insert("BarCode", "000100001");
    }
    env.db().insert(reg, first);
    std::unique_ptr<ListWindow> w;
    if (reg == "Company")
        w = std::make_unique<TFrmCompany>();
    else if (reg == "Saunpum")
        w = std::make_unique<TFrmSaunpum>();
    else if (reg == "Sangpum")
        w = std::make_unique<TFrmSangpum>();
    else
        w = std::make_unique<TFrmDamdang>();
    w->show();
    // Any dialog is rejected and any confirmation is answered no, so no key can change the table.
    env.prompt()->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    if (result == "question")
        env.prompt()->no();
    // The key travels through the data table as an int and is turned back into a Qt::Key here.
    QTest::keyClick(w->grid(), Qt::Key(key));

    QStringList kinds;
    for (const ScriptedPrompt::Shown &s : env.prompt()->shown)
        kinds << s.kind;
    // Exactly one prompt of the expected kind must appear, so a key that opened both a dialog and
    // a question would fail.
    if (result == "dialog")
        QCOMPARE(kinds, QStringList{"dialog"});
    else if (result == "question")
        QCOMPARE(kinds, QStringList{"confirm"});
    else
        QVERIFY2(kinds.isEmpty(), qPrintable(kinds.join(',')));
    QCOMPARE(w->isVisible(), result != "closed");
    // Every key leaves the single row in place, because dialogs are rejected and questions
    // refused.
    QCOMPARE(count(env, reg), 1);
}

void TstRegisters::giftEditAndPoints()
{
    TestEnv env;
    const qint64 num = env.db().insert("Saunpum", {{"SaunCode", "000001"}, {"SaunName", "우산"}, {"Point", 5000}});
    TFrmSaunpum w;
    w.show();
    // The grid cell is looked up through the column index of Point in the source record, and 5000
    // must display as "5,000".
    QCOMPARE(w.grid()->model()->index(0, w.grid()->source()->record().indexOf("Point")).data().toString(),
             QStringLiteral("5,000"));
    bool refused = false;
    env.prompt()->onDialog([&](QDialog *d) {
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("사은품 등록"));
            QVERIFY(child<QLineEdit>(d, "edtSaunCode")->isReadOnly());
            QCOMPARE(child<QLineEdit>(d, "edtSaunCode")->text(), QStringLiteral("000001"));
            QCOMPARE(child<MoneyEdit>(d, "edtPoint")->text(), QStringLiteral("5,000"));
        }();
        // Points given in words are refused: OK leaves the dialog open with an error, and a valid
        // value then goes through in the same dialog. shown.at(1) is that error, since entry 0 is
        // the dialog itself.
        child<MoneyEdit>(d, "edtPoint")->setText("오천");
        child<QPushButton>(d, "btnOk")->click();
        refused = d->isVisible();
        child<MoneyEdit>(d, "edtPoint")->setText("7,500");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    // The keypad Enter key opens the current row just as Return does.
    QTest::keyClick(w.grid(), Qt::Key_Enter);
    QVERIFY(refused);
    QCOMPARE(env.prompt()->shown.at(1).kind, QStringLiteral("error"));
    QVERIFY(env.prompt()->shown.at(1).text.contains("차감 적립금"));
    // The edit updates the existing row, found by its Num, to 7500 without adding a second row.
    QCOMPARE(row(env, "Saunpum", "\"Num\" = ?", {num}).value("Point").toDouble(), 7500.0);
    QCOMPARE(count(env, "Saunpum"), 1);
}

// No nameless supplier, gift or staff member, and no staff member without
// a level: refused in Korean, nothing written, the dialog stays.
void TstRegisters::requiredFieldsRefused_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    // A name made only of spaces counts as missing.
    QTest::newRow("supplier without a name") << "Company" << "edtSangho" << "  " << "상호를 입력하세요.";
    QTest::newRow("gift without a name") << "Saunpum" << "edtSaunName" << "" << "사은품명을 입력하세요.";
    QTest::newRow("staff without a name") << "Damdang" << "edtName" << "" << "담당성명을 입력하세요.";
    QTest::newRow("staff without a level") << "Damdang" << "edtName" << "김직원" << "권한을 선택하세요.";
}

void TstRegisters::requiredFieldsRefused()
{
    QFETCH(QString, reg);
    QFETCH(QString, nameBox);
    QFETCH(QString, name);
    QFETCH(QString, says);
    TestEnv env;
    Session::CurrentUser = QStringLiteral("마스터");
    Session::CurrentLevel = kLevelMaster;
    std::unique_ptr<ListWindow> w;
    if (reg == "Company")
        w = std::make_unique<TFrmCompany>();
    else if (reg == "Saunpum")
        w = std::make_unique<TFrmSaunpum>();
    else
        w = std::make_unique<TFrmDamdang>();
    w->show();
    bool stayed = false;
    env.prompt()->onDialog([&](QDialog *d) {
        // The box name is converted to Latin-1 because child takes a plain C string.
        child<QLineEdit>(d, nameBox.toLatin1().constData())->setText(name);
        // Only the staff dialog has a level combo. Index -1 clears its selection, yet for the
        // staff row without a name the name message is still the last one shown, so the name is
        // checked before the level.
        if (auto *level = d->findChild<QComboBox *>("cbLevel"))
            level->setCurrentIndex(-1);
        // F9 must run the same checks as OK: the message appears and the dialog stays open.
        QTest::keyClick(d, Qt::Key_F9);
        stayed = d->isVisible();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(w->grid(), Qt::Key_Insert);
    QVERIFY(stayed);
    QCOMPARE(env.prompt()->lastText(), says);
    QCOMPARE(count(env, reg), 0);
}

void TstRegisters::doubleClickOpensTheRow_data()
{
    QTest::addColumn<QString>("reg");
    QTest::newRow("suppliers") << "Company";
    QTest::newRow("gifts") << "Saunpum";
    QTest::newRow("products") << "Sangpum";
    QTest::newRow("staff") << "Damdang";
}

void TstRegisters::doubleClickOpensTheRow()
{
    QFETCH(QString, reg);
    TestEnv env;
    Session::CurrentUser = QStringLiteral("하나");
    Session::CurrentLevel = kLevelMaster;
    const QString nameField = reg == "Company" ? "Sangho" : reg == "Saunpum" ? "SaunName" : reg == "Sangpum" ? "SangName" : "dName";
    QVariantMap first{{nameField, "하나"}};
    if (reg == "Company") // the keys a row is found by
        first.insert("Code", "0001");
    if (reg == "Sangpum") {
        first.insert("SangCode", "000100001");
        first.insert("BarCode", "000100001");
    }
    env.db().insert(reg, first);
    std::unique_ptr<ListWindow> w;
    if (reg == "Company")
        w = std::make_unique<TFrmCompany>();
    else if (reg == "Saunpum")
        w = std::make_unique<TFrmSaunpum>();
    else if (reg == "Sangpum")
        w = std::make_unique<TFrmSangpum>();
    else
        w = std::make_unique<TFrmDamdang>();
    w->show();
    // Waiting until the window is exposed gives the grid a real geometry, so visualRect returns a
    // usable cell position.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QString opened;
    env.prompt()->onDialog([&](QDialog *d) {
        opened = d->windowTitle();
        return int(QDialog::Rejected);
    });
    // The name cell of row 0 is found through the field's index in the source record, the same
    // column numbering the grid model uses.
    const QRect cell = w->grid()->visualRect(w->grid()->model()->index(0, w->grid()->source()->record().indexOf(nameField)));
    // A single click selects the cell first, then the double click follows. A non-empty window
    // title proves an entry dialog opened; it is rejected, so the row count stays 1.
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY2(!opened.isEmpty(), "no entry dialog");
    QCOMPARE(count(env, reg), 1);
}

// A register opened empty fits its columns once rows arrive, and the name
// column keeps the spare width.
void TstRegisters::columnsFitRowsArrivingInAnEmptyList()
{
    TestEnv env;
    TFrmCompany w;
    // A wide window leaves spare width beyond what the columns need, which the checks below expect
    // to go to the name column.
    w.resize(1400, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString address = QStringLiteral("경기도 성남시 분당구 판교역로 235");
    const QString name = QStringLiteral("하나문구 도소매 판교점");
    env.db().insert("Company", {{"Code", "0001"}, {"Sangho", name}, {"Juso1", address},
                                {"Tel", "031-123-4567"}, {"Bank", "국민은행"}});
    // The window was built while the table was empty. reload brings in the new row, and
    // processEvents lets the pending column sizing run.
    w.reload();
    QCoreApplication::processEvents();
    DataGrid *g = w.grid();
    const QSqlRecord r = g->source()->record();
    const QFontMetrics fm(g->font());
    // Each of these columns must be at least as wide as its cell text in the grid's font.
    for (const char *f : {"Juso1", "Tel", "Bank"}) {
        const int c = r.indexOf(f);
        QVERIFY2(g->columnWidth(c) >= fm.horizontalAdvance(g->model()->index(0, c).data().toString()),
                 qPrintable(QString("%1: %2 < %3").arg(f).arg(g->columnWidth(c)).arg(fm.horizontalAdvance(g->model()->index(0, c).data().toString()))));
    }
    const int sangho = r.indexOf("Sangho");
    QVERIFY(g->columnWidth(sangho) >= fm.horizontalAdvance(name));
    // Whatever the window leaves over goes to the name, not to the last column.
    int total = 0;
    for (int c = 0; c < r.count(); ++c)
        if (!g->isColumnHidden(c))
            total += g->columnWidth(c);
    // The visible column widths together must fill the viewport, allowing a 2-pixel margin.
    QVERIFY2(total >= g->viewport()->width() - 2, qPrintable(QString("%1 < %2").arg(total).arg(g->viewport()->width())));
    // The last visible column in screen order is found by walking left from the last header
    // section past hidden ones. The name column must end up wider than it.
    int lastVisual = g->horizontalHeader()->count() - 1;
    while (g->isColumnHidden(g->horizontalHeader()->logicalIndex(lastVisual)))
        --lastVisual;
    const int last = g->horizontalHeader()->logicalIndex(lastVisual);
    QVERIFY(g->columnWidth(sangho) > g->columnWidth(last));
    // When the variable names a folder, a screenshot of the filled grid is also written there.
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath("supplier_register_filled_from_empty.png")));
    }
}

// Pictures of the registers for a look by eye; written only when
// TAMVO_SCREENS_DIR names a folder.
void TstRegisters::renderScreens()
{
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (dir.isEmpty())
        QSKIP("TAMVO_SCREENS_DIR not set");
    QDir().mkpath(dir);
    TestEnv env;
    // The first supplier fills every field of both entry pages so the pictures show them all.
    env.db().insert("Company", {{"Code", "0001"}, {"Sangho", "하나문구"}, {"SaNo", "123-45-67890"}, {"Uptae", "도소매"},
                                {"Jongmok", "문구"}, {"CeoName", "이하나"}, {"Post", "04524"}, {"Juso1", "서울시 중구 을지로 100"},
                                {"Juso2", "2층"}, {"Damdang", "김영업"}, {"Tel", "02-123-4567"}, {"Hp", "010-1234-5678"},
                                {"Bank", "국민은행"}, {"OnlineNo", "123456-01-234567"}, {"OnlineName", "이하나"}});
    addSupplier(env, "0002", "가람유통");
    env.db().insert("Saunpum", {{"SaunCode", "000001"}, {"SaunName", "3단 우산"}, {"Point", 15000}});
    env.db().insert("Saunpum", {{"SaunCode", "000002"}, {"SaunName", "머그컵"}, {"Point", 5000}});
    env.db().insert("Damdang", {{"dName", "마스터"}, {"Level", "마스터"}, {"BirthDay", "1975-04-02"}, {"Em", "양"},
                                {"YBirthDay", "2024-04-02"}, {"Tel1", "02-123-4567"}, {"handphone", "010-1111-2222"}});
    env.db().insert("Damdang", {{"dName", "김철수"}, {"Level", "사용제한"}, {"BirthDay", "1990-12-20"}, {"Em", "음"},
                                {"YBirthDay", "2024-01-30"}, {"handphone", "010-3333-4444"}});
    Session::CurrentUser = "마스터";
    Session::CurrentLevel = "마스터";
    // Each window is shown and its events processed before grabbing, so the layout is complete.
    // QVERIFY inside this lambda returns only from the lambda.
    auto save = [&](QWidget *w, const char *file) {
        w->show();
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(QDir(dir).filePath(QString::fromLatin1(file))));
    };
    TFrmCompany companies;
    save(&companies, "supplier_list.png");
    TFrmCompanyInput company(1, QString());
    save(&company, "supplier_entry_1.png");
    // The same entry dialog is pictured a second time with its second tab page selected.
    company.pages()->setCurrentIndex(1);
    save(&company, "supplier_entry_2.png");
    TFrmSaunpum gifts;
    save(&gifts, "gift_list.png");
    TFrmSaunpumInput gift(1, QString());
    save(&gift, "gift_entry.png");
    TFrmDamdang staff(nullptr, true);
    save(&staff, "staff_list.png");
    TFrmDamdangInput member(StaffEntry(env.db(), 2, false));
    save(&member, "staff_entry.png");
}

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstRegisters)
#include "tst_registers.moc"
