// The stock movement screens driven as the user drives them: the list with
// its header, totals and toolbar, entering lines by barcode and picker and
// applying them, correcting and deleting (not at level 사용제한), printing
// and saving what is shown, and the menu item that opens the list.
#include "SalesTestUtil.h"
#include "common/Clock.h"
#include "sales/StockService.h"
#include "sales/TFrmSangInOut.h"
#include "sales/TFrmSangInOutEdit.h"
#include "sales/TFrmSangInoutInput.h"
#include "sales/TFrmSelectCom.h"
#include "sales/TFrmSelectSangpum.h"
#include "users/Session.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/MoneyEdit.h"
#include "widgets/TFrmPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace salestest;

namespace {

void shot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("TAMVO_SHOTS");
    if (dir.isEmpty())
        return;
    w->resize(w->width(), w->height());
    w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

QStringList captions(DataGrid *grid)
{
    QStringList r;
    const QHeaderView *h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!grid->isColumnHidden(h->logicalIndex(v)))
            r << grid->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    return r;
}

int stock(TestEnv &env, const QString &code)
{
    return env.db().scalar(QStringLiteral("SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = ?"), {code}).toInt();
}

StockInput movement(StockInput::Kind kind, const QString &supplier, const QString &date, const QList<StockLine> &lines)
{
    StockInput in;
    in.kind = kind;
    in.comCode = supplier;
    in.date = date;
    in.lines = lines;
    return in;
}

} // namespace

class TstStockScreens : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listHeaderAndTotals();
    void entryByBarcodeAndApply();
    void entryRefusesAndCancelWritesNothing();
    void correctionAndDeletion();
    void restrictedLevelCannotDelete();
    void printAndSaveWhatIsShown();
    void pickerShowsCostColumns();
    void exactSupplierCodeTakenWithoutPicker_data();
    void exactSupplierCodeTakenWithoutPicker();
    void listColumnsFitAt1366();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstStockScreens::init()
{
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 30)));
    Session::CurrentLevel = kLevelMaster;
    m_env = std::make_unique<TestEnv>();
    addSupplier(*m_env, QStringLiteral("0001"), QStringLiteral("하나문구"));
    addSupplier(*m_env, QStringLiteral("0002"), QStringLiteral("가람유통"));
    addProduct(*m_env, QStringLiteral("000100001"), QStringLiteral("8800001000014"), QStringLiteral("모나미 볼펜"), 1000, QStringLiteral("0001"));
    addProduct(*m_env, QStringLiteral("000200001"), QStringLiteral("8800002000013"), QStringLiteral("스테이플러"), 5000, QStringLiteral("0002"));
    StockService s(m_env->db());
    const StockLine pen{QStringLiteral("000100001"), QStringLiteral("8800001000014"), QStringLiteral("모나미 볼펜"), 700, 10};
    const StockLine stapler{QStringLiteral("000200001"), QStringLiteral("8800002000013"), QStringLiteral("스테이플러"), 3500, 2};
    QVERIFY(s.apply(movement(StockInput::Kind::Purchase, QStringLiteral("0001"), QStringLiteral("2004-03-02"), {pen})).ok());
    QVERIFY(s.apply(movement(StockInput::Kind::Purchase, QStringLiteral("0002"), QStringLiteral("2004-03-05"), {stapler})).ok());
    QVERIFY(s.apply(movement(StockInput::Kind::Return, QStringLiteral("0001"), QStringLiteral("2004-03-06"), {{pen.sangCode, pen.barcode, pen.sangName, 700, 1}})).ok());
    QVERIFY(s.apply(movement(StockInput::Kind::Purchase, QStringLiteral("0001"), QStringLiteral("2004-04-01"), {pen})).ok());
}

void TstStockScreens::cleanup()
{
    m_env.reset();
    Clock::clearFixed();
    Session::CurrentLevel.clear();
}

void TstStockScreens::listHeaderAndTotals()
{
    TFrmSangInOut w;
    QCOMPARE(w.windowTitle(), QStringLiteral("상품 입고 반품"));
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(captions(w.DBGrid), (QStringList{"일련번호", "구분", "거래일", "요일", "시간", "상품코드", "바코드", "상품명", "단가", "수량", "금액"}));
    QStringList toolbar;
    for (QAction *a : w.toolBar->actions())
        toolbar << a->text();
    QCOMPARE(toolbar, (QStringList{"추가", "수정", "삭제", "출력", "저장", "닫기"}));
    // This month, every kind.
    QCOMPARE(w.edFrom->dateText(), QStringLiteral("2004-03-01"));
    QCOMPARE(w.edTo->dateText(), QStringLiteral("2004-03-31"));
    QCOMPARE(w.model()->rowCount(), 3);
    QCOMPARE(w.edBuyTotal->text(), QStringLiteral("14,000"));
    QCOMPARE(w.edReturnTotal->text(), QStringLiteral("700"));
    QCOMPARE(w.edNetTotal->text(), QStringLiteral("13,300"));

    // A column the user moved stays where it was put when the list is read again.
    QHeaderView *h = w.DBGrid->horizontalHeader();
    const int name = w.model()->columnOf(QStringLiteral("SangName"));
    h->moveSection(h->visualIndex(name), 0);
    // The kind narrows the rows, not the totals.
    w.rbReturn->click();
    QCOMPARE(captions(w.DBGrid).first(), QStringLiteral("상품명"));
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.edBuyTotal->text(), QStringLiteral("14,000"));
    w.rbAll->click();

    // A date typed by hand rebuilds the list.
    w.edTo->setDateText(QStringLiteral("2004-03-05"));
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.edReturnTotal->text(), QStringLiteral("0"));
    QCOMPARE(w.shownTo(), QStringLiteral("2004-03-05"));
    w.edTo->setDateText(QStringLiteral("2004-03-31"));

    // The supplier picker fills both boxes and narrows the list.
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *picker = qobject_cast<TFrmSelectCom *>(d);
        picker->grid()->locate(QStringLiteral("코드"), QStringLiteral("0001"));
        QTest::keyClick(picker->grid(), Qt::Key_Return);
        return d->result();
    });
    QTest::keyClick(w.edComCode, Qt::Key_Return);
    QCOMPARE(w.edSangho->text(), QStringLiteral("하나문구"));
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.edBuyTotal->text(), QStringLiteral("7,000"));
    QCOMPARE(w.edNetTotal->text(), QStringLiteral("6,300"));
    // A code typed by hand narrows it when the box is left.
    w.edComCode->setText(QStringLiteral("0002"));
    emit w.edComCode->editingFinished();
    QCOMPARE(w.model()->rowCount(), 1);
    // End before start: nothing, zero totals.
    w.edComCode->clear();
    emit w.edComCode->editingFinished();
    w.edFrom->setDateText(QStringLiteral("2004-03-31"));
    w.edTo->setDateText(QStringLiteral("2004-03-01"));
    QCOMPARE(w.model()->rowCount(), 0);
    QCOMPARE(w.edNetTotal->text(), QStringLiteral("0"));
}

void TstStockScreens::entryByBarcodeAndApply()
{
    TestEnv &env = *m_env;
    TFrmSangInOut w;
    w.show();
    w.edComCode->setText(QStringLiteral("0002"));
    w.edSangho->setText(QStringLiteral("가람유통"));
    emit w.edComCode->editingFinished();
    QStringList header;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *in = qobject_cast<TFrmSangInoutInput *>(d);
        if (!in)
            return int(QDialog::Rejected);
        header = QStringList{in->windowTitle(), in->edComCode->text(), in->edSangho->text(), in->edGDate->dateText(),
                             in->rbBuy->isChecked() ? QStringLiteral("매입") : QStringLiteral("반품")};
        // A known barcode fills the editor; the quantity's Enter adds the line.
        in->edBarCode->setText(QStringLiteral("8800002000013"));
        QTest::keyClick(in->edBarCode, Qt::Key_Return);
        if (in->edSangName->text() != QStringLiteral("스테이플러"))
            return int(QDialog::Rejected);
        in->edSu->setValue(4.0);
        QTest::keyClick(in->edSu, Qt::Key_Return);
        // A second line, its price changed by hand.
        in->edBarCode->setText(QStringLiteral("8800001000014"));
        QTest::keyClick(in->edBarCode, Qt::Key_Return);
        in->edInPay->setValue(650.0);
        in->edSu->setValue(20.0);
        in->btnAdd->click();
        // Double-click takes a line back: "수정".
        in->takeLine(0);
        if (in->btnAdd->text() != QStringLiteral("수정"))
            return int(QDialog::Rejected);
        in->edSu->setValue(5.0);
        QTest::keyClick(in->edSu, Qt::Key_Return);
        if (in->btnAdd->text() != QStringLiteral("추가") || in->grdLines->rowCount() != 2)
            return int(QDialog::Rejected);
        // The lines stay in the scratch table while the dialog is open (on
        // one counter; on a server the dialog keeps them itself).
        if (count(env, QStringLiteral("SalesTmp")) != (env.db().isServer() ? 0 : 2))
            return int(QDialog::Rejected);
        // The label popup says it is not there yet.
        in->printLabelsClick();
        shot(in, "stock_input");
        in->btnApply->click();
        return in->result();
    });
    w.btnAddClick();
    QCOMPARE(header, (QStringList{"상품 입고/반품 등록", "0002", "가람유통", "2004-03-07", "매입"}));
    QVERIFY2(env.prompt()->sawText(QStringLiteral("바코드 라벨 인쇄는 아직 준비되지 않았습니다.\r\r라벨 인쇄 화면이 추가되면 이 메뉴에서 열립니다.")),
             qPrintable(env.prompt()->texts().join(QStringLiteral(" | "))));
    QCOMPARE(count(env, QStringLiteral("SalesTmp")), 0);
    QCOMPARE(stock(env, QStringLiteral("000200001")), 10 + 2 + 5);
    QCOMPARE(stock(env, QStringLiteral("000100001")), 10 + 10 - 1 + 10 + 20);
    // The list shows the new rows (the supplier kept in the header).
    QCOMPARE(w.model()->rowCount(), 3);
    QCOMPARE(w.edBuyTotal->text(), QStringLiteral("37,500")); // 2×3500 before, now 5×3500 and 20×650, all from 0002
    shot(&w, "stock_list");
}

void TstStockScreens::entryRefusesAndCancelWritesNothing()
{
    TestEnv &env = *m_env;
    TFrmSangInOut w;
    const int before = count(env, QStringLiteral("SangInOut"));
    env.prompt()->onDialog([&](QDialog *d) {
        auto *in = qobject_cast<TFrmSangInoutInput *>(d);
        // A fraction is refused where it is typed.
        in->edBarCode->setText(QStringLiteral("8800001000014"));
        QTest::keyClick(in->edBarCode, Qt::Key_Return);
        in->edSu->setValue(1.5);
        QTest::keyClick(in->edSu, Qt::Key_Return);
        in->edSu->setValue(2.0);
        QTest::keyClick(in->edSu, Qt::Key_Return);
        // No supplier: said, and the dialog stays.
        in->edComCode->clear();
        in->btnApply->click();
        if (!in->isVisible())
            return int(QDialog::Accepted);
        // An unknown barcode, registration declined: the box is emptied.
        in->edBarCode->setText(QStringLiteral("999"));
        QTest::keyClick(in->edBarCode, Qt::Key_Return);
        if (!in->edBarCode->text().isEmpty())
            return int(QDialog::Accepted);
        in->btnCancel->click();
        return in->result();
    });
    env.prompt()->no();
    w.btnAddClick();
    const QStringList texts = env.prompt()->texts();
    QVERIFY2(texts.contains(QStringLiteral("입고처를 선택하세요")), qPrintable(texts.join(QStringLiteral(" | "))));
    QVERIFY(texts.contains(QStringLiteral("등록된 상품이 없습니다.\r\r 상품을 등록하시겠습니까??")));
    QVERIFY(texts.join(QString()).contains(QStringLiteral("수량은 1 이상의 정수로 입력하세요.")));
    QCOMPARE(count(env, QStringLiteral("SangInOut")), before);
    QCOMPARE(count(env, QStringLiteral("SalesTmp")), 0);
    QCOMPARE(stock(env, QStringLiteral("000100001")), 10 + 10 - 1 + 10);
}

void TstStockScreens::correctionAndDeletion()
{
    TestEnv &env = *m_env;
    TFrmSangInOut w;
    w.show();
    QCOMPARE(stock(env, QStringLiteral("000100001")), 29);
    // The first row: 10 pens bought on 03-02; correct to 7.
    w.DBGrid->setCurrentRow(0);
    env.prompt()->onDialog([](QDialog *d) {
        auto *e = qobject_cast<TFrmSangInOutEdit *>(d);
        if (e->windowTitle() != QStringLiteral("상품 입고/반품 수정") || e->edSangName->text() != QStringLiteral("모나미 볼펜")
            || !e->edSangName->isReadOnly())
            return int(QDialog::Rejected);
        e->edSu->setValue(7.0);
        shot(e, "stock_edit");
        e->btnApply->click();
        return e->result();
    });
    QTest::keyClick(w.DBGrid, Qt::Key_Return);
    QCOMPARE(stock(env, QStringLiteral("000100001")), 26);
    QCOMPARE(w.edBuyTotal->text(), QStringLiteral("11,900")); // 7×700 + 2×3500
    QCOMPARE(w.DBGrid->value(QStringLiteral("Su")).toInt(), 7);

    // Delete asks first; No keeps the row.
    const int rows = w.model()->rowCount();
    env.prompt()->no();
    QTest::keyClick(w.DBGrid, Qt::Key_Delete);
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("상품 입고/반품 내역을 삭제합니다.\r\r삭제 할까요?"));
    QCOMPARE(w.model()->rowCount(), rows);
    env.prompt()->yes();
    w.DBGrid->setCurrentRow(0);
    w.btnDeleteClick();
    QCOMPARE(w.model()->rowCount(), rows - 1);
    QCOMPARE(stock(env, QStringLiteral("000100001")), 19);
}

void TstStockScreens::restrictedLevelCannotDelete()
{
    TestEnv &env = *m_env;
    Session::CurrentLevel = kLevelRestricted;
    TFrmSangInOut w;
    QVERIFY(!w.actDelete->isEnabled());
    QVERIFY(w.actAdd->isEnabled() && w.actEdit->isEnabled());
    const int rows = w.model()->rowCount();
    w.DBGrid->setCurrentRow(0);
    QTest::keyClick(w.DBGrid, Qt::Key_Delete);
    w.btnDeleteClick();
    QVERIFY(env.prompt()->shown.isEmpty());
    QCOMPARE(w.model()->rowCount(), rows);
    QCOMPARE(count(env, QStringLiteral("SangInOut")), 4);
}

void TstStockScreens::printAndSaveWhatIsShown()
{
    TestEnv &env = *m_env;
    TFrmSangInOut w;
    w.edSangho->setText(QStringLiteral("하나문구"));
    w.edComCode->setText(QStringLiteral("0001"));
    emit w.edComCode->editingFinished();
    QString title;
    int pages = 0;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *p = qobject_cast<TFrmPreview *>(d);
        if (!p)
            return int(QDialog::Rejected);
        title = p->windowTitle();
        pages = p->page();
        shot(p, "stock_preview");
        return int(QDialog::Rejected);
    });
    w.actPrint->trigger();
    QCOMPARE(title, QStringLiteral("인쇄 미리보기"));
    QCOMPARE(pages, 1);

    QTemporaryDir dir;
    const QString typed = dir.filePath(QStringLiteral("입고목록.CSV"));
    env.prompt()->onDialog([&](QDialog *d) {
        auto *f = qobject_cast<QFileDialog *>(d);
        f->selectNameFilter(QStringLiteral("CSV 파일 (*.csv)"));
        f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
        return int(QDialog::Accepted);
    });
    w.actSave->trigger();
    QFile file(typed);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(env.prompt()->texts().join(QStringLiteral(" | "))));
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // the header and 0001's two rows of March
    QVERIFY(lines[1].contains(QStringLiteral("모나미 볼펜")));
}

// The product picker of the stock entry lists what receiving needs: the
// cost price and the label flag, in this order.
void TstStockScreens::pickerShowsCostColumns()
{
    TFrmSangInoutInput in(QStringLiteral("0001"), QStringLiteral("하나문구"));
    in.show();
    QStringList heads;
    double cost = 0;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *picker = qobject_cast<TFrmSelectSangpum *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        heads = captions(picker->grid());
        picker->grid()->locate(QStringLiteral("SangCode"), QStringLiteral("000100001"));
        cost = picker->grid()->value(QStringLiteral("InPay")).toDouble();
        QTest::keyClick(picker->grid(), Qt::Key_Return);
        return d->result();
    });
    in.edSangName->setText(QStringLiteral("볼펜"));
    QTest::keyClick(in.edSangName, Qt::Key_Return);
    QCOMPARE(heads, (QStringList{"상품코드", "바코드", "상품명", "입고단가", "재고", "출력"}));
    QCOMPARE(cost, 700.0);
    QCOMPARE(in.edInPay->value().toDouble(), 700.0);
    QCOMPARE(in.focusWidget(), in.edSu);
}

// 0001 + Enter is taken at once, no picker; a code that names no supplier
// opens it, and a barcode scanned into that picker is not lost: it comes
// back to the entry dialog's barcode lookup.
void TstStockScreens::exactSupplierCodeTakenWithoutPicker_data()
{
    QTest::addColumn<QString>("typed");    // into the code box, then Enter
    QTest::addColumn<QString>("inPicker"); // typed into the picker, then Enter ("-": no picker expected)
    QTest::addColumn<QString>("code");     // the code box afterwards
    QTest::addColumn<QString>("name");     // the trade name box afterwards
    QTest::addColumn<QString>("product");  // the product name afterwards
    QTest::newRow("exact code") << "0001" << "-" << "0001" << "하나문구" << "";
    QTest::newRow("exact code, spaces around") << " 0002 " << "-" << "0002" << "가람유통" << "";
    QTest::newRow("no such code, code typed in the picker") << "9" << "0002" << "0002" << "가람유통" << "";
    QTest::newRow("no such code, a scan into the picker") << "9" << "8800001000014" << "9" << "" << "모나미 볼펜";
}

void TstStockScreens::exactSupplierCodeTakenWithoutPicker()
{
    QFETCH(QString, typed);
    QFETCH(QString, inPicker);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, product);
    TFrmSangInoutInput in{QString(), QString()};
    in.show();
    QVERIFY(QTest::qWaitForWindowActive(&in));
    bool pickerShown = false;
    if (inPicker != QLatin1String("-"))
        m_env->prompt()->onDialog([&](QDialog *d) {
            auto *picker = qobject_cast<TFrmSelectCom *>(d);
            pickerShown = picker != nullptr;
            if (!picker)
                return int(QDialog::Rejected);
            QTest::keyClicks(picker->grid(), inPicker);
            QTest::keyClick(picker->grid(), Qt::Key_Return);
            return d->result();
        });
    in.edComCode->setFocus();
    QTest::keyClicks(in.edComCode, typed);
    QTest::keyClick(in.edComCode, Qt::Key_Return);
    QCOMPARE(pickerShown, inPicker != QLatin1String("-"));
    QCOMPARE(m_env->prompt()->unusedAnswers(), 0);
    QCOMPARE(in.edComCode->text().trimmed(), code);
    QCOMPARE(in.edSangho->text(), name);
    QCOMPARE(in.edSangName->text(), product);
    if (product.isEmpty())
        QCOMPARE(in.focusWidget(), in.edSangName);
    else
        QCOMPARE(in.focusWidget(), in.edSu); // found by its barcode

    // The list window takes an exact code the same way.
    TFrmSangInOut w;
    w.edComCode->setText(QStringLiteral("0002"));
    const int shown = int(m_env->prompt()->shown.size());
    QTest::keyClick(w.edComCode, Qt::Key_Return);
    QCOMPARE(int(m_env->prompt()->shown.size()), shown);
    QCOMPARE(w.edSangho->text(), QStringLiteral("가람유통"));
    QCOMPARE(w.model()->rowCount(), 1);
}

// At 1366 x 768 every column shows its whole contents and head, the name
// takes what is left, and a layout saved narrow does not cut them again.
void TstStockScreens::listColumnsFitAt1366()
{
    StockService s(m_env->db());
    const StockLine big{QStringLiteral("000100001"), QStringLiteral("8800001000014"), QStringLiteral("모나미 볼펜"), 1234567, 1200};
    QVERIFY(s.apply(movement(StockInput::Kind::Purchase, QStringLiteral("0001"), QStringLiteral("2004-03-03"), {big})).ok());
    for (int round = 0; round < 2; ++round) {
        TFrmSangInOut w;
        w.setWindowState(Qt::WindowNoState);
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        DataGrid *g = w.DBGrid;
        // What the cells need (public through the base view).
        auto need = [g](int c) { return static_cast<QAbstractItemView *>(g)->sizeHintForColumn(c); };
        const int name = w.model()->columnOf(QStringLiteral("SangName"));
        int total = 0;
        for (int c = 0; c < w.model()->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            total += g->columnWidth(c);
            if (c == name)
                continue;
            const int head = g->horizontalHeader()->sectionSizeHint(c);
            QVERIFY2(g->columnWidth(c) >= need(c) && g->columnWidth(c) >= head,
                     qPrintable(QStringLiteral("round %1: %2 is %3 wide, needs %4")
                                    .arg(round)
                                    .arg(w.model()->headerData(c, Qt::Horizontal).toString())
                                    .arg(g->columnWidth(c))
                                    .arg(qMax(need(c), head))));
        }
        QVERIFY2(total <= g->viewport()->width() + 1, qPrintable(QString::number(total)));
        QVERIFY(g->columnWidth(name) >= need(name));
        if (round == 0) {
            shot(&w, "stock_list_1366");
            // Squeezed by hand and closed: the layout saved narrow.
            for (int c = 0; c < w.model()->columnCount(); ++c)
                if (c != name)
                    g->setColumnWidth(c, 20);
            w.reject();
        }
    }
}

QTEST_MAIN(TstStockScreens)
#include "tst_stockscreens.moc"
