// The product list, its keys and scan buffer, the entry dialog, the supplier
// picker and the search window, driven as the user drives them.
#include "SalesTestUtil.h"
#include "sales/ProductCatalog.h"
#include "sales/TFrmDspSangpum.h"
#include "sales/TFrmSangpum.h"
#include "sales/TFrmSangpumInput.h"
#include "sales/TFrmSelectCom.h"
#include "widgets/MoneyEdit.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace salestest;

namespace {
// Finds a descendant of the given type by its object name. A name that is not found is logged with
// qWarning and yields null, so a failing test shows which widget was absent.
template <class T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

// Lists captions in the order the user sees them: visual positions are mapped to logical columns,
// and hidden columns are skipped.
QStringList visibleCaptions(DataGrid *grid)
{
    QStringList r;
    const QHeaderView *h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!grid->isColumnHidden(logical))
            r << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return r;
}

// Reads a cell by field name. The column is looked up in the source record, and the text comes
// from the grid's model, so it is the formatted display text; for example, 1234567 reads as
// 1,234,567.
QString cell(DataGrid *grid, int row, const QString &field)
{
    const int c = grid->source()->record().indexOf(field);
    return grid->model()->index(row, c).data().toString();
}
} // namespace

// init gives every test, and every data row, a new TestEnv holding two suppliers, and cleanup
// drops it. The suppliers' trade names sort in the opposite order to their codes, 가람유통 (0002)
// before 하나문구 (0001), which lets the picker cases tell name order from code order.
class TstProductScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsItsColumnsAndFormats();
    void scanOfKnownBarcodeFromTheKeyboard();
    void scanOfUnknownBarcodeRegistersIt();
    void scanOfUnknownBarcodeCancelledCreatesNothing();
    void enterWithEmptyBufferEdits();
    void insertAddsWithPickerAndGeneratedBarcode();
    void okWithoutSupplierStaysOpenAndSavesNothing();
    void cancelAfterGeneratingLeavesNoRow();
    void deleteAsks_data();
    void deleteAsks();
    void editAndDeleteOnEmptyListDoNothing();
    void spaceSearchesAndMovesToTheChoice();
    void searchWithoutMatchOrCancelled();
    void sortOrders_data();
    void sortOrders();
    void entryKeysAndNumberFields();
    void pickerTargets_data();
    void pickerTargets();
    void registerBarcodeForOtherScreens();
    void typedRowWithEnterLandsInItsFields();
    void entryRefusals_data();
    void entryRefusals();
    void renderScreens();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstProductScreens::init()
{
    m_env = std::make_unique<TestEnv>();
    addSupplier(*m_env, QStringLiteral("0001"), QStringLiteral("하나문구"));
    addSupplier(*m_env, QStringLiteral("0002"), QStringLiteral("가람유통"));
}

void TstProductScreens::cleanup()
{
    m_env.reset();
}

// Money and count fields get thousands separators, the discount rate gets one decimal with
// rounding (5.25 shows as 5.3), and a negative stock keeps its sign.
void TstProductScreens::listShowsItsColumnsAndFormats()
{
    TestEnv &env = *m_env;
    env.db().insert(QStringLiteral("Sangpum"), {{"ComCode", "0001"}, {"SangCode", "000100001"}, {"BarCode", "8800001000014"},
                                                {"SangName", "모나미 볼펜"}, {"InPay", 1234567}, {"Danga", 12500},
                                                {"DcRate", 5.25}, {"Jaego", -3}, {"SafeJaego", 1000}, {"Prnstatus", true}});
    TFrmSangpum w;
    QCOMPARE(w.windowTitle(), QStringLiteral("상품 등록"));
    QCOMPARE(visibleCaptions(w.grid()), (QStringList{"상품코드", "바코드", "상품명", "입고단가", "판매단가", "할인율", "재고",
                                                     "안전재고", "출력"}));
    QCOMPARE(cell(w.grid(), 0, "InPay"), QStringLiteral("1,234,567"));
    QCOMPARE(cell(w.grid(), 0, "Danga"), QStringLiteral("12,500"));
    QCOMPARE(cell(w.grid(), 0, "DcRate"), QStringLiteral("5.3"));
    QCOMPARE(cell(w.grid(), 0, "Jaego"), QStringLiteral("-3"));
    QCOMPARE(cell(w.grid(), 0, "SafeJaego"), QStringLiteral("1,000"));
    // A width the user dragged survives a new order.
    const int inPay = w.grid()->source()->record().indexOf("InPay");
    w.grid()->setColumnWidth(inPay, 151);
    w.sortByName();
    QCOMPARE(w.grid()->columnWidth(inPay), 151);
    // Sorting again neither hides nor adds a column.
    QCOMPARE(visibleCaptions(w.grid()).size(), 9);
    QStringList toolbar;
    for (QAction *a : w.toolBar()->actions())
        toolbar << a->text();
    QCOMPARE(toolbar, (QStringList{"추가", "수정", "삭제", "검색", "닫기"}));
}

// Digits typed on the grid collect in the scan buffer, and the window title shows the buffer so
// far. Return with a known barcode reports it, restores the title and empties the buffer. It then
// switches to barcode order and moves to that product, adding no row.
void TstProductScreens::scanOfKnownBarcodeFromTheKeyboard()
{
    TestEnv &env = *m_env;
    addProduct(env, "000100001", "8800001000014", "가위");
    const qint64 known = addProduct(env, "000100002", "8801234567890", "풀");
    TFrmSangpum w;
    w.show();
    // The list starts on the other product, so the move to the scanned one is visible.
    w.grid()->setCurrentRow(0);
    QTest::keyClicks(w.grid(), "8801234567890");
    QCOMPARE(w.windowTitle(), QStringLiteral("8801234567890"));
    QCOMPARE(w.scanBuffer(), QStringLiteral("8801234567890"));
    QTest::keyClick(w.grid(), Qt::Key_Return);

    QCOMPARE(env.prompt()->texts(), QStringList{"이미 등록된 바코드 입니다."});
    QCOMPARE(w.windowTitle(), QStringLiteral("상품등록"));
    QVERIFY(w.scanBuffer().isEmpty());
    QCOMPARE(w.order(), QStringLiteral("iBarCode"));
    QCOMPARE(w.currentNum(), known);
    QCOMPARE(count(env, "Sangpum"), 2);
    // The buffer is empty again: Enter now edits.
    env.prompt()->onDialog([](QDialog *d) {
        // QCOMPARE returns from the enclosing function on failure, so checks inside a handler that
        // returns int are wrapped in a void lambda that is called at once.
        [&] { QCOMPARE(d->windowTitle(), QStringLiteral("상품 수정")); }();
        return int(QDialog::Rejected);
    });
    // Key_Enter is the keypad key. With an empty buffer it opens the edit dialog, which becomes
    // the second entry in shown.
    QTest::keyClick(w.grid(), Qt::Key_Enter);
    QCOMPARE(env.prompt()->shown.size(), 2);
}

// An unknown barcode opens the entry in RegisterScanned mode. The barcode is read-only, the
// generator and the print flag are disabled, and the flag reads False. The saved code takes the
// serial after the 00007 already present, under the supplier typed, 0002, hence 000200008. The
// typed price 1,500 is stored as 1500, and the list moves to the new row.
void TstProductScreens::scanOfUnknownBarcodeRegistersIt()
{
    TestEnv &env = *m_env;
    addProduct(env, "000100007", "8800001000076", "가위");
    TFrmSangpum w;
    w.show();
    env.prompt()->onDialog([](QDialog *d) {
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("상품등록"));
            auto *barcode = child<QLineEdit>(d, "edtBarCode");
            QCOMPARE(barcode->text(), QStringLiteral("4901234567894"));
            QVERIFY(barcode->isReadOnly());
            QVERIFY(!child<QPushButton>(d, "btnAutoCreate")->isEnabled());
            QVERIFY(!child<QComboBox>(d, "cbPrnstatus")->isEnabled());
            QCOMPARE(child<QComboBox>(d, "cbPrnstatus")->currentText(), QStringLiteral("False"));
        }();
        child<QLineEdit>(d, "edtComCode")->setText("0002");
        child<QLineEdit>(d, "edtSangName")->setText("수입 지우개");
        child<MoneyEdit>(d, "edtDanga")->setText("1,500");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    QTest::keyClicks(w.grid(), "4901234567894");
    QTest::keyClick(w.grid(), Qt::Key_Return);

    QCOMPARE(env.prompt()->shown.size(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("상품등록"));
    QVERIFY(w.scanBuffer().isEmpty());
    // The new row is found by its barcode, because the test does not know its number.
    const QSqlRecord r = row(env, "Sangpum", "\"BarCode\" = ?", {"4901234567894"});
    QCOMPARE(r.value("SangName").toString(), QStringLiteral("수입 지우개"));
    QCOMPARE(r.value("ComCode").toString(), QStringLiteral("0002"));
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000200008"));
    QCOMPARE(r.value("Danga").toDouble(), 1500.0);
    QCOMPARE(r.value("Prnstatus").toInt(), 0);
    QCOMPARE(w.currentValue("BarCode").toString(), QStringLiteral("4901234567894"));
}

// Cancelling the registration writes nothing, even with a supplier typed, and still clears the
// buffer and the title. Any unknown text, here 123, is taken as a barcode.
void TstProductScreens::scanOfUnknownBarcodeCancelledCreatesNothing()
{
    TestEnv &env = *m_env;
    TFrmSangpum w;
    w.show();
    env.prompt()->onDialog([](QDialog *d) {
        child<QLineEdit>(d, "edtComCode")->setText("0002");
        child<QPushButton>(d, "btnCancel")->click();
        return int(QDialog::Rejected);
    });
    QTest::keyClicks(w.grid(), "123");
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QCOMPARE(env.prompt()->shown.size(), 1);
    QCOMPARE(count(env, "Sangpum"), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("상품등록"));
    QVERIFY(w.scanBuffer().isEmpty());
}

// With no scan pending, Return edits the current row. The dialog opens in Edit mode with the
// stored values, the price formatted as 800. Print flag index 1 is stored as 1 and the code is
// untouched. The list stays on the edited row and shows its new name.
void TstProductScreens::enterWithEmptyBufferEdits()
{
    TestEnv &env = *m_env;
    addProduct(env, "000100001", "8800001000014", "가위", 3000);
    const qint64 second = addProduct(env, "000100002", "8800001000021", "풀", 800);
    TFrmSangpum w;
    w.show();
    w.grid()->setCurrentRow(1);
    env.prompt()->onDialog([](QDialog *d) {
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("상품 수정"));
            QVERIFY(!child<QPushButton>(d, "btnAutoCreate")->isEnabled());
            QVERIFY(child<QComboBox>(d, "cbPrnstatus")->isEnabled());
            QCOMPARE(child<QLineEdit>(d, "edtSangName")->text(), QStringLiteral("풀"));
            QCOMPARE(child<MoneyEdit>(d, "edtDanga")->text(), QStringLiteral("800"));
        }();
        child<QLineEdit>(d, "edtSangName")->setText("딱풀");
        child<QComboBox>(d, "cbPrnstatus")->setCurrentIndex(1);
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w.grid(), Qt::Key_Return);
    QCOMPARE(env.prompt()->shown.size(), 1);
    const QSqlRecord r = row(env, "Sangpum", "\"Num\" = ?", {second});
    QCOMPARE(r.value("SangName").toString(), QStringLiteral("딱풀"));
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000100002"));
    QCOMPARE(r.value("Prnstatus").toInt(), 1);
    QCOMPARE(count(env, "Sangpum"), 2);
    QCOMPARE(w.currentNum(), second);
    QCOMPARE(w.currentValue("SangName").toString(), QStringLiteral("딱풀"));
}

// Insert opens the add dialog, and btnSelect inside it opens the supplier picker, so two handlers
// are registered in the order the dialogs appear. Row 1 in name order is 하나문구 (0001). Focus goes
// to the barcode after picking and to the name after generating. Generating fills in 8800001000014
// and sets the print flag to True.
void TstProductScreens::insertAddsWithPickerAndGeneratedBarcode()
{
    TestEnv &env = *m_env;
    TFrmSangpum w;
    w.show();
    QString focusAfterPick, focusAfterGenerate;
    env.prompt()->onDialog([&](QDialog *d) {
        [&] { QCOMPARE(d->windowTitle(), QStringLiteral("상품 등록")); }();
        child<QPushButton>(d, "btnSelect")->click(); // the picker below
        focusAfterPick = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        child<QPushButton>(d, "btnAutoCreate")->click();
        focusAfterGenerate = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        [&] {
            QCOMPARE(child<QLineEdit>(d, "edtBarCode")->text(), QStringLiteral("8800001000014"));
            QCOMPARE(child<QComboBox>(d, "cbPrnstatus")->currentText(), QStringLiteral("True"));
            QCOMPARE(child<QLabel>(d, "lblSangho")->text(), QStringLiteral("하나문구"));
        }();
        child<QLineEdit>(d, "edtSangName")->setText("스테이플러");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    env.prompt()->onDialog([](QDialog *d) {
        // Suppliers by trade name: 가람유통 (0002), then 하나문구 (0001).
        auto *picker = qobject_cast<TFrmSelectCom *>(d);
        [&] {
            QVERIFY(picker);
            QCOMPARE(d->windowTitle(), QStringLiteral("입고처 선택"));
            QCOMPARE(picker->grid()->value("코드", 0).toString(), QStringLiteral("0002"));
        }();
        picker->grid()->setCurrentRow(1);
        QTest::keyClick(picker->grid(), Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    // Insert on the grid starts the whole sequence; the handlers above run inside this call.
    QTest::keyClick(w.grid(), Qt::Key_Insert);

    QCOMPARE(env.prompt()->shown.size(), 2);
    QCOMPARE(focusAfterPick, QStringLiteral("edtBarCode"));
    QCOMPARE(focusAfterGenerate, QStringLiteral("edtSangName"));
    const QSqlRecord r = firstRow(env, "Sangpum");
    QCOMPARE(r.value("ComCode").toString(), QStringLiteral("0001"));
    QCOMPARE(r.value("SangCode").toString(), QStringLiteral("000100001"));
    QCOMPARE(r.value("BarCode").toString(), QStringLiteral("8800001000014"));
    QCOMPARE(r.value("SangName").toString(), QStringLiteral("스테이플러"));
    QCOMPARE(r.value("Prnstatus").toInt(), 1);
    QCOMPARE(w.currentValue("SangName").toString(), QStringLiteral("스테이플러"));
}

// OK without a supplier shows the refusal and leaves the dialog open, and the generator refuses as
// well. The recorded texts begin with the dialog's title, followed by the two messages in the
// order they were given.
void TstProductScreens::okWithoutSupplierStaysOpenAndSavesNothing()
{
    TestEnv &env = *m_env;
    TFrmSangpum w;
    w.show();
    bool stayedOpen = false;
    env.prompt()->onDialog([&](QDialog *d) {
        child<QLineEdit>(d, "edtSangName")->setText("이름만");
        child<QPushButton>(d, "btnOk")->click();
        stayedOpen = d->isVisible();
        // "자동생성" refuses too while the supplier is missing.
        child<QPushButton>(d, "btnAutoCreate")->click();
        stayedOpen = stayedOpen && d->isVisible() && child<QLineEdit>(d, "edtBarCode")->text().isEmpty();
        return int(QDialog::Rejected);
    });
    clickTool(&w, "추가");
    QVERIFY(stayedOpen);
    QCOMPARE(env.prompt()->texts(), (QStringList{"상품 등록", "입고처 나 바코드가 입력되지 않았습니다.", "입고처를 먼저 선택하세요"}));
    QCOMPARE(count(env, "Sangpum"), 0);
}

// A generated code exists only in the open entry. Closing the dialog writes nothing, so the next
// add generates the same 000100001 again.
void TstProductScreens::cancelAfterGeneratingLeavesNoRow()
{
    TestEnv &env = *m_env;
    TFrmSangpum w;
    w.show();
    env.prompt()->onDialog([](QDialog *d) {
        child<QLineEdit>(d, "edtComCode")->setText("0001");
        child<QPushButton>(d, "btnAutoCreate")->click();
        child<QLineEdit>(d, "edtSangName")->setText("취소할 상품");
        d->close(); // closing by the title bar cancels too
        return int(QDialog::Rejected);
    });
    clickTool(&w, "추가");
    QCOMPARE(count(env, "Sangpum"), 0);
    // The generated code was not reserved.
    env.prompt()->onDialog([](QDialog *d) {
        child<QLineEdit>(d, "edtComCode")->setText("0001");
        child<QPushButton>(d, "btnAutoCreate")->click();
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "추가");
    QCOMPARE(firstRow(env, "Sangpum").value("SangCode").toString(), QStringLiteral("000100001"));
}

// Delete asks for confirmation on the current row, row 1 (풀). Yes removes only that row; no keeps
// all three.
void TstProductScreens::deleteAsks_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << true << QStringList{"가위", "지우개"};
    QTest::newRow("no") << false << QStringList{"가위", "풀", "지우개"};
}

void TstProductScreens::deleteAsks()
{
    QFETCH(bool, answer);
    QFETCH(QStringList, left);
    TestEnv &env = *m_env;
    addProduct(env, "000100001", "B1", "가위");
    addProduct(env, "000100002", "B2", "풀");
    addProduct(env, "000100003", "B3", "지우개");
    TFrmSangpum w;
    w.show();
    w.grid()->setCurrentRow(1);
    // The answer is queued before Delete is pressed, so the confirmation receives it.
    answer ? env.prompt()->yes() : env.prompt()->no();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    // The message breaks its lines with carriage returns, and the prompt must be recorded as a
    // confirm.
    QCOMPARE(env.prompt()->texts(), QStringList{"선택된 상품이 삭제됩니다.\r\r상품을 삭제할까요?"});
    QCOMPARE(env.prompt()->shown.first().kind, QStringLiteral("confirm"));
    QStringList names;
    for (const QSqlRecord &r : env.db().records("SELECT \"SangName\" FROM \"Sangpum\" ORDER BY \"Num\""))
        names << r.value(0).toString();
    QCOMPARE(names, left);
    // After either answer, the grid's loaded rows must match the table.
    QCOMPARE(w.grid()->loadedRowCount(), left.size());
}

// On an empty list, Delete, Return, 수정 and 삭제 open nothing at all, not even a message.
void TstProductScreens::editAndDeleteOnEmptyListDoNothing()
{
    TestEnv &env = *m_env;
    TFrmSangpum w;
    w.show();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QTest::keyClick(w.grid(), Qt::Key_Return);
    clickTool(&w, "수정");
    clickTool(&w, "삭제");
    QVERIFY(env.prompt()->shown.isEmpty());
}

// Space asks for a name and opens the search window with the matches. That window shows the price
// with separators and the rate with two decimals, where the list uses one. Choosing row 1, 파란 볼펜
// (price 12346), switches the list to code order and puts it on that product. It is row 1 there
// because 000100002 follows 000100001.
void TstProductScreens::spaceSearchesAndMovesToTheChoice()
{
    TestEnv &env = *m_env;
    addProduct(env, "000100003", "B3", "빨간 볼펜", 500);
    addProduct(env, "000100001", "B1", "가위", 3000);
    addProduct(env, "000100002", "B2", "파란 볼펜", 12346);
    TFrmSangpum w;
    w.show();
    env.prompt()->answer("볼펜");
    env.prompt()->onDialog([](QDialog *d) {
        auto *found = qobject_cast<TFrmDspSangpum *>(d);
        [&] {
            QVERIFY(found);
            QCOMPARE(d->windowTitle(), QStringLiteral("상품찾기"));
            QCOMPARE(visibleCaptions(found->grid()), (QStringList{"상품코드", "바코드", "상품명", "입고가", "판매가",
                                                                  "할인율", "현재고", "안전재고"}));
            QCOMPARE(found->grid()->loadedRowCount(), 2);
            QCOMPARE(cell(found->grid(), 1, "Danga"), QStringLiteral("12,346"));
            QCOMPARE(cell(found->grid(), 1, "DcRate"), QStringLiteral("0.00"));
        }();
        found->grid()->setCurrentRow(1);
        QTest::keyClick(found->grid(), Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    QTest::keyClick(w.grid(), Qt::Key_Space);
    QCOMPARE(env.prompt()->shown.first().title, QStringLiteral("상품 찾기"));
    QCOMPARE(env.prompt()->shown.first().text, QStringLiteral("상품명을 입력하세요"));
    QCOMPARE(w.order(), QStringLiteral("iSangCode"));
    QCOMPARE(w.currentValue("SangCode").toString(), QStringLiteral("000100002"));
    QCOMPARE(w.grid()->currentRow(), 1);
}

// A cancelled input opens no search window. A search with no match opens an empty window in which
// Enter does nothing; OK closes it, and the list stays on its current row, 풀.
void TstProductScreens::searchWithoutMatchOrCancelled()
{
    TestEnv &env = *m_env;
    addProduct(env, "000100001", "B1", "가위");
    addProduct(env, "000100002", "B2", "풀");
    TFrmSangpum w;
    w.show();
    w.grid()->setCurrentRow(1);
    env.prompt()->cancelInput();
    QTest::keyClick(w.grid(), Qt::Key_Space);
    QCOMPARE(env.prompt()->shown.size(), 1);

    bool enterKeptItOpen = false;
    env.prompt()->answer("없는 상품");
    env.prompt()->onDialog([&](QDialog *d) {
        auto *found = qobject_cast<TFrmDspSangpum *>(d);
        QTest::keyClick(found->grid(), Qt::Key_Return);
        enterKeptItOpen = d->isVisible() && found->grid()->isEmpty();
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "검색");
    QVERIFY(enterKeptItOpen);
    QCOMPARE(w.currentValue("SangName").toString(), QStringLiteral("풀"));
    QCOMPARE(count(env, "Sangpum"), 2);
}

// Each row gives a menu action's position and text, the index that action selects, and the names
// in that order. With 가위 000100002/8802, 풀 000100001/8803 and 자 000100003/8801, code order is 풀,
// 가위, 자; barcode order is 자, 가위, 풀; name order is 가위, 자, 풀.
void TstProductScreens::sortOrders_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("상품 코드로 정렬") << 0 << "iSangCode" << QStringList{"풀", "가위", "자"};
    QTest::newRow("바코드로 정렬") << 1 << "iBarCode" << QStringList{"자", "가위", "풀"};
    QTest::newRow("상품명으로 정렬") << 2 << "iSangName" << QStringList{"가위", "자", "풀"};
}

void TstProductScreens::sortOrders()
{
    QFETCH(int, action);
    QFETCH(QString, index);
    QFETCH(QStringList, names);
    TestEnv &env = *m_env;
    addProduct(env, "000100002", "8802", "가위");
    addProduct(env, "000100001", "8803", "풀");
    const qint64 ruler = addProduct(env, "000100003", "8801", "자");
    TFrmSangpum w;
    w.show();
    // The list is put on 자 before sorting, so the test can check that the current product is kept.
    w.grid()->locate("Num", ruler);
    QAction *a = w.sortMenu()->actions().at(action);
    // The data tag doubles as the expected menu text, so a reordered menu fails here.
    QCOMPARE(a->text(), QString::fromUtf8(QTest::currentDataTag()));
    a->trigger();
    QCOMPARE(w.order(), index);
    QStringList shown;
    for (int r = 0; r < w.grid()->loadedRowCount(); ++r)
        shown << w.grid()->value("SangName", r).toString();
    QCOMPARE(shown, names);
    QCOMPARE(w.currentNum(), ruler); // sorting keeps the current product
}

// DcRate is written directly as 12.25 to check that the one-decimal display, 12.3, does not round
// the stored value. Return and Down move to the next field and Up to the previous one. A money
// field drops its separators while it has focus and gets them back on leaving.
void TstProductScreens::entryKeysAndNumberFields()
{
    TestEnv &env = *m_env;
    const qint64 num = addProduct(env, "000100001", "8800001000014", "가위", 12500);
    env.db().update("Sangpum", {{"DcRate", 12.25}}, "\"Num\" = ?", {num});
    TFrmSangpumInput d(ProductEntry(env.db(), ProductEntry::Mode::Edit, num));
    d.show();
    d.activateWindow();
    // The key steps below depend on focus, so the dialog must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto *name = child<QLineEdit>(&d, "edtSangName");
    auto *inPay = child<MoneyEdit>(&d, "edtInPay");
    auto *danga = child<MoneyEdit>(&d, "edtDanga");
    auto *rate = child<MoneyEdit>(&d, "edtDcRate");
    QCOMPARE(danga->text(), QStringLiteral("12,500"));
    QCOMPARE(rate->text(), QStringLiteral("12.3"));

    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), inPay);
    QTest::keyClick(inPay, Qt::Key_Down);
    QCOMPARE(d.focusWidget(), danga);
    QCOMPARE(danga->text(), QStringLiteral("12500")); // separators gone on entering
    QTest::keyClick(danga, Qt::Key_Up);
    QCOMPARE(d.focusWidget(), inPay);
    QCOMPARE(danga->text(), QStringLiteral("12,500"));
    // Enter on the last field goes to "확인"; Enter there saves.
    auto *print = child<QComboBox>(&d, "cbPrnstatus");
    print->setFocus();
    QTest::keyClick(print, Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.okButton());
    QTest::keyClick(d.okButton(), Qt::Key_Return);
    // Return on the OK button accepts the dialog and saves the edit.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The rate shown rounded was kept exact.
    QCOMPARE(row(env, "Sangpum", "\"Num\" = ?", {num}).value("DcRate").toDouble(), 12.25);
}

// Target 0, the product entry, fills only the code box; targets 1 and 2 fill both code and trade
// name. The first row in name order is 가람유통 (0002). Esc makes choose return false and leaves both
// boxes empty.
void TstProductScreens::pickerTargets_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0: product entry") << 0 << false << "0002" << "";
    QTest::newRow("1: stock list") << 1 << false << "0002" << "가람유통";
    QTest::newRow("2: stock entry") << 2 << false << "0002" << "가람유통";
    QTest::newRow("Esc takes nothing") << 1 << true << "" << "";
}

void TstProductScreens::pickerTargets()
{
    QFETCH(int, target);
    QFETCH(bool, escape);
    QFETCH(QString, code);
    QFETCH(QString, name);
    TestEnv &env = *m_env;
    // Two free line edits receive whatever the picker fills in.
    QLineEdit codeBox, nameBox;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *picker = qobject_cast<TFrmSelectCom *>(d);
        QTest::keyClick(picker->grid(), escape ? Qt::Key_Escape : Qt::Key_Return);
        return int(QDialog::Rejected);
    });
    const bool taken = TFrmSelectCom::choose(nullptr, target, &codeBox, &nameBox);
    QCOMPARE(taken, !escape);
    QCOMPARE(codeBox.text(), code);
    QCOMPARE(nameBox.text(), name);
}

// registerBarcode opens the entry for a scanned barcode and returns true only when the product was
// saved. A rejected dialog returns false and adds nothing.
void TstProductScreens::registerBarcodeForOtherScreens()
{
    TestEnv &env = *m_env;
    env.prompt()->onDialog([](QDialog *d) {
        [&] { QCOMPARE(d->windowTitle(), QStringLiteral("상품등록")); }();
        child<QLineEdit>(d, "edtComCode")->setText("0001");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    QVERIFY(TFrmSangpumInput::registerBarcode(nullptr, "8809876543210"));
    // The shared view was re-read (on a server it reads on first use).
    env.dm()->DbSangpum->ensureOpen();
    QCOMPARE(env.dm()->DbSangpum->rowCount(), 1);
    // This handler closes the registration dialog at once, without saving.
    env.prompt()->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    QVERIFY(!TFrmSangpumInput::registerBarcode(nullptr, "8800000000000"));
    QCOMPARE(count(env, "Sangpum"), 1);
}

// A whole row typed with Enter between the fields: the read-only barcode is
// passed over, so every value lands in its own field.
void TstProductScreens::typedRowWithEnterLandsInItsFields()
{
    TestEnv &env = *m_env;
    TFrmSangpumInput d(ProductEntry(env.db(), ProductEntry::Mode::Add));
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Types into whatever has focus, presses Return and checks the name of the next field;
    // selectAll makes the typed text replace the old one. text.toLatin1() equals text.toUtf8()
    // only for ASCII text, which is sent as key presses; any other text is inserted whole.
    auto type = [&](const QString &text, const char *expectNext) {
        QWidget *w = d.focusWidget();
        auto *e = qobject_cast<QLineEdit *>(w);
        QVERIFY(e);
        e->selectAll();
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(w, text);
        else
            e->insert(text); // Hangul arrives composed, not as key codes
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(d.focusWidget()->objectName(), QString::fromLatin1(expectNext));
    };
    // The add dialog opens with focus on the supplier code.
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("edtComCode"));
    type("0001", "edtSangName");
    child<QPushButton>(&d, "btnAutoCreate")->click(); // back in the name afterwards
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("edtSangName"));
    // Each call types into the field that has focus and names the field after it. So 700 goes to
    // InPay, 1200 to Danga, 5 to DcRate, 1.5 to Jaego and 10 to SafeJaego.
    type(QStringLiteral("메모지 3x3 노랑"), "edtInPay");
    type("700", "edtDanga");
    type("1200", "edtDcRate");
    type("5", "edtJaego");
    type("1.5", "edtSafeJaego"); // a count: shown and stored as 2
    QCOMPARE(child<MoneyEdit>(&d, "edtJaego")->text(), QStringLiteral("2"));
    type("10", "cbPrnstatus");
    // Return on the print flag moves focus to OK rather than accepting.
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    QCOMPARE(d.focusWidget(), d.okButton());
    // A picture of the filled dialog is saved only when TAMVO_SCREENS_DIR is set.
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(QDir(dir).filePath("product_entry_typed.png")));
    }
    QTest::keyClick(d.okButton(), Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The typed row saves without showing any message.
    QVERIFY(env.prompt()->shown.isEmpty());
    const QSqlRecord r = firstRow(env, "Sangpum");
    QCOMPARE(r.value("ComCode").toString(), QStringLiteral("0001"));
    QCOMPARE(r.value("BarCode").toString(), ProductCatalog::inHouseBarcode(QStringLiteral("000100001")));
    QCOMPARE(r.value("SangName").toString(), QStringLiteral("메모지 3x3 노랑"));
    QCOMPARE(r.value("InPay").toDouble(), 700.0);
    QCOMPARE(r.value("Danga").toDouble(), 1200.0);
    QCOMPARE(r.value("DcRate").toDouble(), 5.0);
    QCOMPARE(r.value("Jaego").toInt(), 2);
    QCOMPARE(r.value("SafeJaego").toInt(), 10);
}

// Each row puts one bad value into one field and expects part of the resulting message. inf and
// nan are refused as not numbers and 1e308 as too large. Prices, rate and stock are range-checked
// per field, and a stock of 1000000000 is beyond what a count may hold. A character the name may
// not contain is refused as well.
void TstProductScreens::entryRefusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown supplier") << "edtComCode" << "0009" << "등록되지 않은 입고처";
    QTest::newRow("price inf") << "edtDanga" << "inf" << "'판매단가' 항목에는 숫자만";
    QTest::newRow("price nan") << "edtInPay" << "nan" << "'입고단가' 항목에는 숫자만";
    QTest::newRow("price 1e308") << "edtDanga" << "1e308" << "'판매단가' 항목의 값이 너무 큽니다";
    QTest::newRow("negative price") << "edtInPay" << "-100" << "입고 단가은(는) 0에서";
    QTest::newRow("rate over 100") << "edtDcRate" << "150" << "할인율은(는) 0에서 100";
    QTest::newRow("stock beyond a count") << "edtJaego" << "1000000000" << "현재 재고은(는)";
    QTest::newRow("negative safety stock") << "edtSafeJaego" << "-1" << "안전 재고은(는) 0에서";
    QTest::newRow("emoji in the name") << "edtSangName" << "볼펜\U0001F58A" << "'상품명' 항목에 쓸 수 없는 문자";
}

void TstProductScreens::entryRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, says);
    TestEnv &env = *m_env;
    // RegisterScanned mode with a barcode, supplier 0001 and a name, so only the field under test
    // can cause a refusal.
    TFrmSangpumInput d(ProductEntry(env.db(), ProductEntry::Mode::RegisterScanned, 0, "8809876543210"));
    d.show();
    child<QLineEdit>(&d, "edtComCode")->setText("0001");
    child<QLineEdit>(&d, "edtSangName")->setText("볼펜");
    auto *edit = child<QLineEdit>(&d, field.toLatin1().constData());
    edit->setFocus();
    edit->selectAll();
    // insert replaces the selected text, as a paste would.
    edit->insert(typed);
    d.okButton()->click();
    // QTRY_VERIFY2 polls until the message appears, which allows for a refusal shown after the
    // click has returned.
    QTRY_VERIFY2(env.prompt()->texts().join('|').contains(says), qPrintable(env.prompt()->texts().join('|')));
    if (field != "edtSangName") {
        QVERIFY(d.isVisible());
        QCOMPARE(count(env, "Sangpum"), 0);
    } else {
        // The name went back to what it was before the paste.
        QCOMPARE(child<QLineEdit>(&d, "edtSangName")->text(), QStringLiteral("볼펜"));
    }
}

// Pictures of the product list and entry dialog for a look by eye; written
// only when TAMVO_SCREENS_DIR names a folder.
void TstProductScreens::renderScreens()
{
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (dir.isEmpty())
        QSKIP("TAMVO_SCREENS_DIR not set");
    QDir().mkpath(dir);
    TestEnv &env = *m_env;
    // Seven products with varied prices and rates, negative and zero stock, and both print flags
    // give the list something to show.
    const struct
    {
        const char *name;
        double inPay, danga, rate;
        int jaego, safe;
        bool print;
    } goods[] = {{"모나미 153 볼펜 검정", 210, 300, 0, 120, 20, true},
                 {"스테이플러 35호", 3500, 5200, 5, 8, 10, false},
                 {"A4 복사용지 500매", 4200, 6500, 2.5, 45, 10, true},
                 {"형광펜 5색 세트", 2300, 3800, 0, -2, 5, false},
                 {"지우개 (대)", 350, 500, 0, 300, 50, true},
                 {"수정테이프 6mm", 1100, 1800, 10, 24, 12, false},
                 {"클리어파일 20매", 1900, 2900, 0, 0, 6, true}};
    int n = 0;
    for (const auto &g : goods) {
        ++n;
        // Each code is 0001 plus n padded to five digits, so n = 1 gives 000100001, and each
        // barcode is the in-house one for its code.
        const QString code = QStringLiteral("0001%1").arg(n, 5, 10, QLatin1Char('0'));
        env.db().insert("Sangpum", {{"ComCode", "0001"}, {"SangCode", code},
                                    {"BarCode", ProductCatalog::inHouseBarcode(code)},
                                    {"SangName", QString::fromUtf8(g.name)}, {"InPay", g.inPay}, {"Danga", g.danga},
                                    {"DcRate", g.rate}, {"Jaego", g.jaego}, {"SafeJaego", g.safe}, {"Prnstatus", g.print}});
    }
    TFrmSangpum list;
    list.show();
    list.grid()->setCurrentRow(2);
    // Events are processed before grabbing, so the list is painted on row 2.
    QCoreApplication::processEvents();
    QVERIFY(list.grab().save(QDir(dir).filePath("product_list.png")));

    TFrmSangpumInput entry(ProductEntry(env.db(), ProductEntry::Mode::Add));
    entry.show();
    child<QLineEdit>(&entry, "edtComCode")->setText("0001");
    child<QPushButton>(&entry, "btnAutoCreate")->click();
    child<QLineEdit>(&entry, "edtSangName")->setText("메모지 3x3 노랑");
    child<MoneyEdit>(&entry, "edtInPay")->setValue(700);
    child<MoneyEdit>(&entry, "edtDanga")->setValue(1200);
    child<MoneyEdit>(&entry, "edtSafeJaego")->setValue(10);
    QCoreApplication::processEvents();
    QVERIFY(entry.grab().save(QDir(dir).filePath("product_entry.png")));

    // The picker is opened for target 0 with no parent, and the search window for 펜.
    TFrmSelectCom picker(0, nullptr);
    picker.show();
    QCoreApplication::processEvents();
    QVERIFY(picker.grab().save(QDir(dir).filePath("supplier_picker.png")));
    TFrmDspSangpum found(QStringLiteral("펜"));
    found.show();
    QCoreApplication::processEvents();
    QVERIFY(found.grab().save(QDir(dir).filePath("product_search.png")));
}

QTEST_MAIN(TstProductScreens)
#include "tst_productscreens.moc"
