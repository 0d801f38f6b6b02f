// The sale and return dialog driven from the keyboard: lines by barcode, by
// the product picker and by hand; the editor's and the payment block's
// rules; what "확인" posts and what it refuses (dialog open, nothing
// written); the scratch lines; the receipt hand-off.
#include "PostingTestUtil.h"
#include "SalesTestUtil.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/QueryModel.h"
#include "sales/PendingCard.h"
#include "sales/SalesScratch.h"
#include "sales/TFrmSalesInPut.h"
#include "sales/TFrmSelectSangpum.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/MoneyEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace postingtest;

namespace {
const QString kToday = QStringLiteral("2004-03-07");

int rowsOf(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

QStringList texts(QWidget *w)
{
    QStringList r;
    for (QLabel *l : w->findChildren<QLabel *>())
        r << l->text();
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        r << g->title();
    return r;
}

void shoot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TAMVO_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/") + name + QStringLiteral(".png"));
}

void open(QDialog &d)
{
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
}

// A scanner types the digits and Enter into the focused field.
void scan(TFrmSalesInPut &d, const char *barcode)
{
    d.edBarCode->setFocus();
    QTest::keyClicks(d.edBarCode, QString::fromLatin1(barcode));
    QTest::keyClick(d.edBarCode, Qt::Key_Return);
}

void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

double stockOf(Database &db, const char *code)
{
    return db.scalar(QStringLiteral("SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = ?"), {QString::fromLatin1(code)})
        .toDouble();
}

QSqlRecord customer(Database &db, const char *gono)
{
    return db.records(QStringLiteral("SELECT * FROM \"Gomast\" WHERE \"Gono\" = ?"), {QString::fromLatin1(gono)}).value(0);
}
} // namespace

class TstSalesInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutCaptionsAndStart();
    void scannedBarcodesBecomeLines();
    void unknownBarcodeOffersRegistration();
    void pickerFillsTheEditor();
    void editorRules();
    void paymentRules_data();
    void paymentRules();
    void linesChangedAndRemovedFromTheGrid();
    void badLineRefusedAtAdd_data();
    void badLineRefusedAtAdd();
    void saleConfirmedWithF9();
    void returnPostsNegatedAndRestocks();
    void refusedPostingKeepsDialogAndWritesNothing();
    void nothingPostedWithoutLinesOrOnCancel();
    void scratchLinesFollowTheDialog();
    void receiptHandOff();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstSalesInput::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(14, 25)));
    fillShop(m_env->db());
    // A product on a 10 % discount.
    m_env->db().insert(QStringLiteral("Sangpum"), {{QStringLiteral("ComCode"), QStringLiteral("0001")},
                                                   {QStringLiteral("SangCode"), QStringLiteral("P005")},
                                                   {QStringLiteral("BarCode"), QStringLiteral("8800000000059")},
                                                   {QStringLiteral("SangName"), QStringLiteral("치약")},
                                                   {QStringLiteral("InPay"), 1500.0},
                                                   {QStringLiteral("Danga"), 3000.0},
                                                   {QStringLiteral("DcRate"), 10.0},
                                                   {QStringLiteral("Jaego"), kStartStock},
                                                   {QStringLiteral("SafeJaego"), 3}});
    PendingCard::clear();
    TFrmSalesInPut::setReceiptPrinter(nullptr);
}

void TstSalesInput::cleanup()
{
    TFrmSalesInPut::setReceiptPrinter(nullptr);
    m_env.reset();
    Clock::clearFixed();
}

void TstSalesInput::layoutCaptionsAndStart()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    QCOMPARE(d.windowTitle(), QStringLiteral("상품 판매/반품"));
    const QStringList shown = texts(&d);
    for (const char *c : {"구분", "거래일", "고객정보", "고객성명", "적립금액", "상품 추가", "상품코드", "상품명", "바코드",
                          "단가", "수량", "할인율", "할인금액", "판매금액", "판매 상품", "결제 내용", "판매합계",
                          "할인합계", "카드입금", "현금입금", "적립사용", "미수금액"})
        QVERIFY2(shown.contains(QString::fromUtf8(c)), c);
    QVERIFY(d.rbSale->isChecked());
    QCOMPARE(d.rbReturn->text(), QStringLiteral("반품"));
    QCOMPARE(d.edGDate->dateText(), kToday);
    QCOMPARE(d.edName->text(), QStringLiteral("김민호"));
    QCOMPARE(d.edBonusJanPay->text(), QStringLiteral("50,000"));
    QCOMPARE(d.btnAdd->text(), QStringLiteral("추가"));
    QCOMPARE(d.btnClear->text(), QStringLiteral("초기화"));
    QCOMPARE(d.chkReceipt->text(), QStringLiteral("영수증 출력"));
    QCOMPARE(d.btnOk->text(), QStringLiteral("확인"));
    QCOMPARE(d.btnCancel->text(), QStringLiteral("취소"));
    QCOMPARE(d.cbCardSa->placeholderText(), QStringLiteral("카드사 선택"));
    QStringList companies;
    for (int i = 0; i < d.cbCardSa->count(); ++i)
        companies << d.cbCardSa->itemText(i);
    QCOMPARE(companies, QStringList({"BC", "LG", "삼성", "국민", "롯데", "현대", "외환", "우리"}));
    QVERIFY(!d.cbCardSa->isEnabled());
    QVERIFY(!d.edInPay->isVisible());
    QStringList heads;
    for (int c = 0; c < d.grdLines->columnCount(); ++c)
        heads << d.grdLines->horizontalHeaderItem(c)->text();
    QCOMPARE(heads, QStringList({"상품코드", "바코드", "상품명", "단가", "수량", "할인율", "할인금액", "판매금액"}));
    // Without a setting the focus selector is "2" and the name takes the focus.
    QVERIFY(d.rbFocus[1]->isChecked());
    QCOMPARE(QApplication::focusWidget(), d.edSangName);
    QVERIFY(!d.chkReceipt->isChecked());
}

void TstSalesInput::scannedBarcodesBecomeLines()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    scan(d, "8800000000011");
    scan(d, "8800000000059");
    QCOMPARE(d.lines().size(), 2);
    QCOMPARE(d.lines()[0].sangCode, QStringLiteral("P001"));
    QCOMPARE(d.lines()[1].sangName, QStringLiteral("치약"));
    QCOMPARE(d.lines()[1].dcPay, 300.0);
    QCOMPARE(d.grdLines->rowCount(), 2);
    QCOMPARE(d.grdLines->item(1, 7)->text(), QStringLiteral("3,000"));
    QCOMPARE(d.grdLines->item(1, 6)->text(), QStringLiteral("300"));
    QCOMPARE(d.edBarCode->text(), QString());
    QCOMPARE(QApplication::focusWidget(), d.edBarCode);
    QCOMPARE(d.edTotSum->text(), QStringLiteral("13,000"));
    QCOMPARE(d.edTotDc->text(), QStringLiteral("300"));
    QCOMPARE(d.edCash->text(), QStringLiteral("12,700"));
    QCOMPARE(d.edMiPay->text(), QStringLiteral("0"));
    QVERIFY(m_env->prompt()->shown.isEmpty());
    shoot(&d, QStringLiteral("sale-lines"));
}

void TstSalesInput::unknownBarcodeOffersRegistration()
{
    const QString question = QStringLiteral("등록된 상품이 없습니다.\r\r 상품을 등록하시겠습니까??");
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    m_env->prompt()->no();
    scan(d, "4901234567894");
    QCOMPARE(m_env->prompt()->lastText(), question);
    QCOMPARE(d.edBarCode->text(), QString());
    QVERIFY(d.lines().isEmpty());

    // Yes: product entry in its scanned mode with the code; the new product
    // is not a line until it is scanned again.
    QString title, barcode;
    m_env->prompt()->yes().onDialog([&](QDialog *dlg) {
        title = dlg->windowTitle();
        if (auto *e = dlg->findChild<QLineEdit *>(QStringLiteral("edtBarCode")))
            barcode = e->text();
        return int(QDialog::Rejected);
    });
    scan(d, "4901234567894");
    QCOMPARE(title, QStringLiteral("상품등록"));
    QCOMPARE(barcode, QStringLiteral("4901234567894"));
    QVERIFY(d.lines().isEmpty());
    QCOMPARE(d.edBarCode->text(), QString());
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("SalesTmp")), 0);
}

void TstSalesInput::pickerFillsTheEditor()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    QStringList codes;
    QString title;
    // The picker lists the codes that contain the text, letter case ignored.
    m_env->prompt()->onDialog([&](QDialog *dlg) {
        auto *picker = qobject_cast<TFrmSelectSangpum *>(dlg);
        title = dlg->windowTitle();
        if (!picker)
            return int(QDialog::Rejected);
        for (int r = 0; r < picker->grid()->source()->rowCount(); ++r)
            codes << picker->grid()->value(QStringLiteral("SangCode"), r).toString();
        QTest::keyClick(picker->grid(), Qt::Key_Return);
        return dlg->result();
    });
    typeInto(d.edSangCode, QStringLiteral("p005"));
    QTest::keyClick(d.edSangCode, Qt::Key_Return);
    QCOMPARE(title, QStringLiteral("상품 선택"));
    QCOMPARE(codes, QStringList{QStringLiteral("P005")});
    QCOMPARE(d.edSangCode->text(), QStringLiteral("P005"));
    QCOMPARE(d.edSangName->text(), QStringLiteral("치약"));
    QCOMPARE(d.edBarCode->text(), QStringLiteral("8800000000059"));
    QCOMPARE(d.edDanga->value().toDouble(), 3000.0);
    QCOMPARE(d.edSu->value().toDouble(), 1.0);
    QCOMPARE(d.edDcRate->value().toDouble(), 10.0);
    QCOMPARE(d.edDcPay->value().toDouble(), 300.0);
    QCOMPARE(d.edSumPay->value().toDouble(), 3000.0);
    QCOMPARE(d.edInPay->value().toDouble(), 1500.0);
    QCOMPARE(d.focusWidget(), d.edDanga);

    // An empty name lists every product, by name; Esc takes none.
    codes.clear();
    m_env->prompt()->onDialog([&](QDialog *dlg) {
        auto *picker = qobject_cast<TFrmSelectSangpum *>(dlg);
        for (int r = 0; picker && r < picker->grid()->source()->rowCount(); ++r)
            codes << picker->grid()->value(QStringLiteral("SangName"), r).toString();
        QTest::keyClick(picker->grid(), Qt::Key_Escape);
        return dlg->result();
    });
    d.clearEditor();
    d.edSangName->setFocus();
    QTest::keyClick(d.edSangName, Qt::Key_Return);
    QCOMPARE(codes, QStringList({"린스", "비누", "샴푸", "수건", "치약"}));
    QCOMPARE(d.edSangCode->text(), QString());
}

// Price, quantity or rate typed: the discount and the line amount follow;
// a discount typed by hand stays; Enter along the fields and on "추가"
// stores the line and goes back to the field the selector names.
void TstSalesInput::editorRules()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    d.rbFocus[2]->setChecked(true);
    d.edSangName->setText(QStringLiteral("수제 비누"));
    typeInto(d.edDanga, QStringLiteral("2500"));
    typeInto(d.edSu, QStringLiteral("4"));
    QCOMPARE(d.edSumPay->value().toDouble(), 10000.0);
    typeInto(d.edDcRate, QStringLiteral("5"));
    QCOMPARE(d.edDcPay->value().toDouble(), 500.0);
    typeInto(d.edDcPay, QStringLiteral("700"));
    QCOMPARE(d.edDcPay->value().toDouble(), 700.0);
    QCOMPARE(d.edSumPay->value().toDouble(), 10000.0);
    // Text that is not a number changes nothing that depends on it.
    typeInto(d.edSu, QStringLiteral("x"));
    QCOMPARE(d.edSumPay->value().toDouble(), 10000.0);
    typeInto(d.edSu, QStringLiteral("4"));
    QCOMPARE(d.edDcPay->value().toDouble(), 500.0);

    QTest::keyClick(d.edSu, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edDcRate);
    QTest::keyClick(d.edDcRate, Qt::Key_Return);
    QTest::keyClick(d.edDcPay, Qt::Key_Return);
    QTest::keyClick(d.edSumPay, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.btnAdd);
    QTest::keyClick(d.btnAdd, Qt::Key_Return);
    QCOMPARE(d.lines().size(), 1);
    QCOMPARE(d.lines()[0].sangName, QStringLiteral("수제 비누"));
    QCOMPARE(d.lines()[0].dcPay, 500.0);
    QCOMPARE(QApplication::focusWidget(), d.edBarCode);
    QCOMPARE(d.edSangName->text(), QString());
    QCOMPARE(d.edDanga->value().toDouble(), 0.0);
    // Up goes back along the editor.
    d.edDanga->setFocus();
    QTest::keyClick(d.edDanga, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), d.edBarCode);
}

// Lines of 13,000 with a 300 discount (12,700 due), then the fields typed
// in order; each row is what the boxes show afterwards.
void TstSalesInput::paymentRules_data()
{
    QTest::addColumn<QStringList>("typed"); // "field=value", in order; "dc!" is Enter in the discount total
    QTest::addColumn<QList<double>>("expected"); // discount, card, cash, points, unpaid
    QTest::addColumn<bool>("companyEnabled");
    QTest::newRow("lines only") << QStringList{} << QList<double>{300, 0, 12700, 0, 0} << false;
    QTest::newRow("card") << QStringList{"card=4000"} << QList<double>{300, 4000, 8700, 0, 0} << true;
    QTest::newRow("card and points, cash takes the rest")
        << QStringList{"card=4000", "points=2000"} << QList<double>{300, 4000, 6700, 2000, 0} << true;
    QTest::newRow("cash typed short leaves unpaid")
        << QStringList{"card=4000", "points=2000", "cash=5000"} << QList<double>{300, 4000, 5000, 2000, 1700} << true;
    QTest::newRow("discount typed keeps card and points")
        << QStringList{"card=4000", "points=2000", "dc=1000"} << QList<double>{1000, 4000, 6000, 2000, 0} << true;
    QTest::newRow("Enter in the discount starts the card again")
        << QStringList{"card=4000", "points=2000", "dc=1000", "dc!"} << QList<double>{1000, 0, 10000, 2000, 0} << false;
    QTest::newRow("not a number changes nothing")
        << QStringList{"card=4000", "card=abc"} << QList<double>{300, -1, 8700, 0, 0} << true;
    QTest::newRow("card back to 0 disables the company")
        << QStringList{"card=4000", "card=0"} << QList<double>{300, 0, 12700, 0, 0} << false;
}

void TstSalesInput::paymentRules()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<double>, expected);
    QFETCH(bool, companyEnabled);
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    scan(d, "8800000000011");
    scan(d, "8800000000059");
    const QHash<QString, MoneyEdit *> boxes{{"dc", d.edTotDc}, {"card", d.edCard}, {"cash", d.edCash}, {"points", d.edPoints}};
    for (const QString &t : typed) {
        if (t == QLatin1String("dc!")) {
            d.edTotDc->setFocus();
            QTest::keyClick(d.edTotDc, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), d.edCard);
            continue;
        }
        const QStringList kv = t.split(QLatin1Char('='));
        MoneyEdit *box = boxes.value(kv[0]);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, kv[1]);
    }
    const QList<MoneyEdit *> order{d.edTotDc, d.edCard, d.edCash, d.edPoints, d.edMiPay};
    for (int i = 0; i < order.size(); ++i) {
        if (expected[i] < 0)
            continue; // the box holds the typed text
        QVERIFY2(order[i]->value().toDouble() == expected[i],
                 qPrintable(order[i]->objectName() + QLatin1Char(' ') + order[i]->text()));
    }
    QCOMPARE(d.cbCardSa->isEnabled(), companyEnabled);
    QCOMPARE(d.edTotSum->value().toDouble(), 13000.0);
}

void TstSalesInput::linesChangedAndRemovedFromTheGrid()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    scan(d, "8800000000011");
    scan(d, "8800000000028");
    scan(d, "8800000000035");
    d.grdLines->setFocus();
    d.grdLines->setCurrentCell(1, 0);
    QTest::keyClick(d.grdLines, Qt::Key_Return);
    QVERIFY(d.changingLine());
    QCOMPARE(d.btnAdd->text(), QStringLiteral("수정"));
    QCOMPARE(d.edSangName->text(), QStringLiteral("린스"));
    QCOMPARE(QApplication::focusWidget(), d.edDanga);
    typeInto(d.edSu, QStringLiteral("3"));
    d.btnAdd->click();
    QCOMPARE(d.btnAdd->text(), QStringLiteral("추가"));
    QCOMPARE(d.lines().size(), 3);
    QCOMPARE(d.lines()[1].su, 3.0);
    QCOMPARE(d.edTotSum->value().toDouble(), 10000.0 + 15000 + 2000);

    d.grdLines->setFocus();
    d.grdLines->setCurrentCell(0, 0);
    QTest::keyClick(d.grdLines, Qt::Key_Delete);
    QCOMPARE(d.lines().size(), 2);
    QCOMPARE(d.lines()[0].sangName, QStringLiteral("린스"));
    QCOMPARE(d.edTotSum->value().toDouble(), 17000.0);
    QCOMPARE(d.edCash->value().toDouble(), 17000.0);
}

void TstSalesInput::badLineRefusedAtAdd_data()
{
    QTest::addColumn<QString>("su");
    QTest::addColumn<QString>("danga");
    QTest::addColumn<QString>("message");
    QTest::newRow("fraction") << "2.5" << "1000" << "수량은 1 이상의 정수로";
    QTest::newRow("zero") << "0" << "1000" << "수량은 1 이상의 정수로";
    QTest::newRow("negative price") << "1" << "-1000" << "0보다 작을 수 없습니다";
    QTest::newRow("not a number") << "1" << "abc" << "숫자가 아닌 값";
}

void TstSalesInput::badLineRefusedAtAdd()
{
    QFETCH(QString, su);
    QFETCH(QString, danga);
    QFETCH(QString, message);
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    d.edSangName->setText(QStringLiteral("비누"));
    typeInto(d.edDanga, danga);
    typeInto(d.edSu, su);
    d.btnAdd->click();
    QVERIFY2(m_env->prompt()->lastText().contains(message), qPrintable(m_env->prompt()->lastText()));
    QVERIFY(d.lines().isEmpty());
    QCOMPARE(d.edSangName->text(), QStringLiteral("비누"));
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("SalesTmp")), 0);
}

// 10,000 + 3,000 (300 off) paid 4,000 by card (BC) and 2,000 points, the
// rest cash short by 700: silver rates as created, 10 % cash and 5 % card.
void TstSalesInput::saleConfirmedWithF9()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    d.chkReceipt->setChecked(false);
    d.rbFocus[0]->setChecked(true);
    scan(d, "8800000000011");
    scan(d, "8800000000059");
    typeInto(d.edCard, QStringLiteral("4000"));
    QTest::keyClick(d.edCard, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.cbCardSa);
    QTest::keyClick(d.cbCardSa, Qt::Key_Down);
    QTest::keyClick(d.cbCardSa, Qt::Key_Return);
    QCOMPARE(d.cardCompany(), QStringLiteral("BC"));
    typeInto(d.edPoints, QStringLiteral("2000"));
    typeInto(d.edCash, QStringLiteral("6000"));
    QCOMPARE(d.edMiPay->value().toDouble(), 700.0);
    QTest::keyClick(d.edCash, Qt::Key_F9);

    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    Database &db = m_env->db();
    const auto pays = db.records(QStringLiteral("SELECT * FROM \"Pay\""));
    QCOMPARE(pays.size(), 1);
    const QSqlRecord pay = pays.first();
    const QList<std::pair<const char *, QVariant>> expected{
        {"Gjong", "판매"},      {"Gono", "00001"},     {"GDate", kToday},      {"GMonth", "2004-03"},
        {"GWeek", "일"},        {"GTime", "14:25"},    {"SalesCode", "2004030700001"},
        {"InSumPay", 7500.},    {"SumPay", 13000.},    {"DcPay", 300.},        {"CashPay", 6000.},
        {"CreditPay", 4000.},   {"MiPay", 700.},       {"UsePoint", 2000.},    {"NetPay", 5200.},
        {"BonusPoint", 800.},   {"Bigo", "샴푸 외 1 종"}, {"CardSa", "BC"}};
    for (const auto &[field, value] : expected)
        QVERIFY2(pay.value(QString::fromLatin1(field)).toString() == value.toString(),
                 qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(field), pay.value(QString::fromLatin1(field)).toString())));
    QCOMPARE(rowsOf(db, QStringLiteral("Sales")), 2);
    QCOMPARE(stockOf(db, "P001"), kStartStock - 1.0);
    QCOMPARE(stockOf(db, "P005"), kStartStock - 1.0);
    const QSqlRecord c = customer(db, "00001");
    QCOMPARE(c.value(QStringLiteral("Outpay")).toDouble(), 13000.0);
    QCOMPARE(c.value(QStringLiteral("MiPay")).toDouble(), 700.0);
    QCOMPARE(c.value(QStringLiteral("BonusJanPay")).toDouble(), kStartPoints + 800 - 2000);
    QCOMPARE(rowsOf(db, QStringLiteral("SalesTmp")), 0);
    QCOMPARE(d.posting().salesCode, QStringLiteral("2004030700001"));
    QVERIFY(PendingCard::isPending());
    QCOMPARE(PendingCard::current().kind, QStringLiteral(" 판매"));
    QCOMPARE(PendingCard::current().amount, 13000.0);
    QCOMPARE(PendingCard::current().points, -1200.0);
    // The focus selector and the receipt box are kept for next time.
    const IniFile ini = TamvoIni(AppPaths::programDir());
    QCOMPARE(ini.readInteger(IniKeys::Sales, IniKeys::Key0, 1), 0);
    QCOMPARE(ini.readBool(IniKeys::MiniPrn, IniKeys::Key0, true), false);
}

void TstSalesInput::returnPostsNegatedAndRestocks()
{
    TFrmSalesInPut d(QStringLiteral("00002"));
    open(d);
    d.rbReturn->setChecked(true);
    scan(d, "8800000000028");
    scan(d, "8800000000028");
    typeInto(d.edCash, QStringLiteral("10000"));
    QTest::keyClick(d.edCash, Qt::Key_F9);
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    Database &db = m_env->db();
    const QSqlRecord pay = db.records(QStringLiteral("SELECT * FROM \"Pay\"")).value(0);
    QCOMPARE(pay.value(QStringLiteral("Gjong")).toString(), QStringLiteral("반품"));
    QCOMPARE(pay.value(QStringLiteral("SumPay")).toDouble(), -10000.0);
    QCOMPARE(pay.value(QStringLiteral("CashPay")).toDouble(), -10000.0);
    QCOMPARE(pay.value(QStringLiteral("BonusPoint")).toDouble(), -1000.0);
    QCOMPARE(stockOf(db, "P002"), kStartStock + 2.0);
    QCOMPARE(customer(db, "00002").value(QStringLiteral("Outpay")).toDouble(), -10000.0);
    QCOMPARE(PendingCard::current().kind, QStringLiteral(" 반품"));
    QCOMPARE(PendingCard::current().amount, 10000.0);
}

void TstSalesInput::refusedPostingKeepsDialogAndWritesNothing()
{
    addCustomer(m_env->db(), QStringLiteral("00004"), QStringLiteral("최하늘"), QStringLiteral("실버"), 1000);
    TFrmSalesInPut d(QStringLiteral("00004"));
    open(d);
    scan(d, "8800000000011");
    // More points than the customer has.
    typeInto(d.edPoints, QStringLiteral("2000"));
    QCOMPARE(d.edCash->value().toDouble(), 8000.0);
    const QString before = dumpMoneyTables(m_env->db());
    QTest::keyClick(d.edPoints, Qt::Key_F9);
    QVERIFY(d.isVisible());
    QVERIFY2(m_env->prompt()->lastText().contains(QStringLiteral("적립금 잔액")), qPrintable(m_env->prompt()->lastText()));
    QCOMPARE(dumpMoneyTables(m_env->db()), before);
    QVERIFY(!PendingCard::isPending());
    // Put right, it posts.
    typeInto(d.edPoints, QStringLiteral("0"));
    QTest::keyClick(d.edPoints, Qt::Key_F9);
    QVERIFY(!d.isVisible());
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("Pay")), 1);
}

void TstSalesInput::nothingPostedWithoutLinesOrOnCancel()
{
    const QString before = dumpMoneyTables(m_env->db());
    {
        TFrmSalesInPut d(QStringLiteral("00001"));
        open(d);
        QTest::keyClick(d.edSangName, Qt::Key_F9);
        QVERIFY(d.isVisible());
        QVERIFY(m_env->prompt()->shown.isEmpty());
        scan(d, "8800000000011");
        QTest::keyClick(d.edBarCode, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QCOMPARE(dumpMoneyTables(m_env->db()), before);
    TFrmSalesInPut again(QStringLiteral("00001"));
    QVERIFY(again.lines().isEmpty());
}

// With one counter the lines are the scratch table's rows while the dialog
// is open; lines a crashed run left there never join a sale.
void TstSalesInput::scratchLinesFollowTheDialog()
{
    Database &db = m_env->db();
    if (db.isServer())
        QSKIP("on a server the scratch table is every counter's; the lines stay in the dialog");
    SalesScratch::addSaleLine(db, line(3, 5));
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    QVERIFY(d.lines().isEmpty());
    QCOMPARE(rowsOf(db, QStringLiteral("SalesTmp")), 0);
    scan(d, "8800000000011");
    scan(d, "8800000000028");
    const QList<SaleLine> kept = SalesScratch::saleLines(db);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept[1].sangCode, QStringLiteral("P002"));
    d.grdLines->setFocus();
    d.grdLines->setCurrentCell(0, 0);
    QTest::keyClick(d.grdLines, Qt::Key_Delete);
    QCOMPARE(SalesScratch::saleLines(db).size(), 1);
    d.reject();
    QCOMPARE(rowsOf(db, QStringLiteral("SalesTmp")), 0);
}

// A ticked receipt goes to the printer with the posted transaction; a
// printer that fails is reported and the dialog still closes, posted once.
void TstSalesInput::receiptHandOff()
{
    QList<std::pair<QString, int>> printed;
    TFrmSalesInPut::setReceiptPrinter([&printed](QWidget *, const PostingResult &p, int sign) {
        printed << std::make_pair(p.salesCode, sign);
        return Outcome::refused(QStringLiteral("프린터가 응답하지 않습니다."));
    });
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    d.rbReturn->setChecked(true);
    d.chkReceipt->setChecked(true);
    scan(d, "8800000000035");
    QTest::keyClick(d.edBarCode, Qt::Key_F9);
    QVERIFY(!d.isVisible());
    QCOMPARE(printed, (QList<std::pair<QString, int>>{{QStringLiteral("2004030700001"), -1}}));
    QVERIFY(m_env->prompt()->lastText().contains(QStringLiteral("거래는 저장되었습니다. (거래번호 2004030700001)")));
    QVERIFY(m_env->prompt()->lastText().contains(QStringLiteral("프린터가 응답하지 않습니다.")));
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("Pay")), 1);
    QVERIFY(TamvoIni(AppPaths::programDir()).readBool(IniKeys::MiniPrn, IniKeys::Key0, false));
}

QTEST_MAIN(TstSalesInput)
#include "tst_salesinput.moc"
