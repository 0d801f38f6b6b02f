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
#include "common/TextUtil.h"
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
    void typedLineAmount_data();
    void typedLineAmount();
    void typedLineAmountIsPosted();
    void cashAboveDue_data();
    void cashAboveDue();
    void escapeAsksWithTypedWork_data();
    void escapeAsksWithTypedWork();
    void stockBelowZeroWarns_data();
    void stockBelowZeroWarns();
    void cardCompaniesOfToday();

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
    QCOMPARE(companies, QStringList({"KB국민", "신한", "삼성", "현대", "롯데", "하나", "우리", "NH농협", "BC"}));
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
    QCOMPARE(d.cardCompany(), QStringLiteral("KB국민"));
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
        {"BonusPoint", 800.},   {"Bigo", "샴푸 외 1 종"}, {"CardSa", "KB국민"}};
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
        m_env->prompt()->yes();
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
    m_env->prompt()->yes();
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

// "판매금액" typed by hand is the line's amount before discount; the box
// beside it shows what the line will charge. A value that cannot be taken
// is refused in Korean and nothing is added.
void TstSalesInput::typedLineAmount_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("su");
    QTest::addColumn<QString>("typed"); // "": the amount as the rules make it
    QTest::addColumn<double>("amount"); // the line's amount; -1: refused
    QTest::addColumn<double>("dcPay");
    QTest::addColumn<double>("net");    // shown beside 판매금액 before "추가"
    QTest::addColumn<QString>("says");
    QTest::newRow("agreed price") << "0" << "1" << "10000" << 10000. << 0. << 10000. << "";
    QTest::newRow("agreed price with a discount rate") << "10" << "1" << "10000" << 10000. << 1200. << 8800. << "";
    QTest::newRow("agreed amount for three") << "0" << "3" << "30000" << 30000. << 0. << 30000. << "";
    QTest::newRow("nothing typed") << "10" << "2" << "" << 24000. << 2400. << 21600. << "";
    QTest::newRow("not a number") << "0" << "1" << "1o000" << -1. << 0. << -1. << "'판매금액'에 숫자가 아닌 값";
    QTest::newRow("below the discount") << "50" << "1" << "5000" << -1. << 6000. << -1000. << "판매금액이 할인금액보다 적습니다";
    QTest::newRow("negative") << "0" << "1" << "-5000" << -1. << 0. << -5000. << "판매금액은(는) 0보다 작을 수 없습니다";
}

void TstSalesInput::typedLineAmount()
{
    QFETCH(QString, rate);
    QFETCH(QString, su);
    QFETCH(QString, typed);
    QFETCH(double, amount);
    QFETCH(double, dcPay);
    QFETCH(double, net);
    QFETCH(QString, says);
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    scan(d, "8800000000011"); // 10,000 already on the sale
    d.edSangCode->setText(QStringLiteral("P001"));
    d.edSangName->setText(QStringLiteral("샴푸"));
    typeInto(d.edDanga, QStringLiteral("12000"));
    typeInto(d.edSu, su);
    typeInto(d.edDcRate, rate);
    if (!typed.isEmpty())
        typeInto(d.edSumPay, typed);
    QCOMPARE(d.edDcPay->value().toDouble(), dcPay);
    if (net != -1)
        QCOMPARE(d.edNetPay->value().toDouble(), net);
    d.edSumPay->setFocus();
    QTest::keyClick(d.edSumPay, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.btnAdd);
    QTest::keyClick(d.btnAdd, Qt::Key_Return);
    if (amount < 0) {
        QVERIFY2(m_env->prompt()->lastText().contains(says), qPrintable(m_env->prompt()->lastText()));
        QCOMPARE(d.lines().size(), 1);
        QCOMPARE(d.edSangName->text(), QStringLiteral("샴푸")); // kept to be put right
        return;
    }
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    QCOMPARE(d.lines().size(), 2);
    QCOMPARE(d.lines()[1].amount(), amount);
    QCOMPARE(d.lines()[1].danga, 12000.0);
    QCOMPARE(d.lines()[1].dcPay, dcPay);
    QCOMPARE(d.grdLines->item(1, 7)->text(), FormatNumber(amount, QStringLiteral(",0")));
    QCOMPARE(d.edTotSum->value().toDouble(), 10000 + amount);
    QCOMPARE(d.edCash->value().toDouble(), 10000 + amount - dcPay);
}

// The counter: 39,000 on the sale, a 12,000 product agreed at
// 10,000: the total is 49,000 and the posted line keeps both prices.
void TstSalesInput::typedLineAmountIsPosted()
{
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    for (const char *b : {"8800000000011", "8800000000011", "8800000000011", "8800000000028", "8800000000042"})
        scan(d, b);
    QCOMPARE(d.edTotSum->value().toDouble(), 39000.0);
    d.edSangCode->setText(QStringLiteral("P009"));
    d.edSangName->setText(QStringLiteral("선물세트"));
    typeInto(d.edDanga, QStringLiteral("12000"));
    typeInto(d.edSu, QStringLiteral("1"));
    typeInto(d.edSumPay, QStringLiteral("10000"));
    d.btnAdd->click();
    QCOMPARE(d.edTotSum->value().toDouble(), 49000.0);
    shoot(&d, QStringLiteral("sale-typed-amount"));
    // Scratch rows keep the typed amount too.
    if (!m_env->db().isServer())
        QCOMPARE(SalesScratch::saleLines(m_env->db()).last().amount(), 10000.0);
    QTest::keyClick(d.edBarCode, Qt::Key_F9);
    QVERIFY(!d.isVisible());
    const QSqlRecord line = m_env->db()
                                .records(QStringLiteral("SELECT * FROM \"Sales\" WHERE \"SangCode\" = ?"),
                                         {QStringLiteral("P009")})
                                .value(0);
    QCOMPARE(line.value(QStringLiteral("SumPay")).toDouble(), 10000.0);
    QCOMPARE(line.value(QStringLiteral("Danga")).toDouble(), 12000.0);
    const QSqlRecord pay = m_env->db().records(QStringLiteral("SELECT * FROM \"Pay\"")).value(0);
    QCOMPARE(pay.value(QStringLiteral("SumPay")).toDouble(), 49000.0);
    QCOMPARE(pay.value(QStringLiteral("CashPay")).toDouble(), 49000.0);
}

// 13,000 less 300 (12,700 due). Cash above what card and points leave is
// shown as change; handed back, the cash stored is what was due; kept,
// the unpaid amount goes negative as a credit.
void TstSalesInput::cashAboveDue_data()
{
    QTest::addColumn<double>("card");
    QTest::addColumn<double>("cash");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<double>("change");   // shown
    QTest::addColumn<double>("unpaid");   // shown and stored
    QTest::addColumn<double>("cashPay");  // stored
    QTest::addColumn<double>("bonus");    // 10 % of cash, 5 % of card
    QTest::newRow("change handed back") << 0. << 20000. << false << 7300. << 0. << 12700. << 1270.;
    QTest::newRow("kept as a credit") << 0. << 20000. << true << 0. << -7300. << 20000. << 2000.;
    QTest::newRow("card first, change from the cash") << 4000. << 10000. << false << 1300. << 0. << 8700. << 1070.;
    QTest::newRow("exact cash, no choice") << 0. << 12700. << false << 0. << 0. << 12700. << 1270.;
}

void TstSalesInput::cashAboveDue()
{
    QFETCH(double, card);
    QFETCH(double, cash);
    QFETCH(bool, keep);
    QFETCH(double, change);
    QFETCH(double, unpaid);
    QFETCH(double, cashPay);
    QFETCH(double, bonus);
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    scan(d, "8800000000011");
    scan(d, "8800000000059");
    if (card > 0) {
        typeInto(d.edCard, QString::number(card));
        d.cbCardSa->setCurrentIndex(0);
    }
    typeInto(d.edCash, QString::number(cash));
    const bool choice = cash + card > 12700;
    QCOMPARE(d.rbGiveChange->isEnabled(), choice);
    QCOMPARE(d.rbKeepCredit->isEnabled(), choice);
    QVERIFY(d.rbGiveChange->isChecked());
    if (keep) {
        // From the keyboard: Enter from the cash box along the payment fields.
        QTest::keyClick(d.edCash, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.rbGiveChange);
        QTest::keyClick(d.rbGiveChange, Qt::Key_Right);
        QVERIFY(d.rbKeepCredit->isChecked());
    }
    QCOMPARE(d.edChange->value().toDouble(), change);
    QCOMPARE(d.edMiPay->value().toDouble(), unpaid);
    QCOMPARE(d.edCash->value().toDouble(), cash); // what was handed over stays in the box
    if (change > 0 && card == 0)
        shoot(&d, QStringLiteral("sale-change"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QVERIFY2(!d.isVisible(), qPrintable(m_env->prompt()->lastText()));
    const QSqlRecord pay = m_env->db().records(QStringLiteral("SELECT * FROM \"Pay\"")).value(0);
    QCOMPARE(pay.value(QStringLiteral("CashPay")).toDouble(), cashPay);
    QCOMPARE(pay.value(QStringLiteral("MiPay")).toDouble(), unpaid);
    QCOMPARE(pay.value(QStringLiteral("BonusPoint")).toDouble(), bonus);
    QCOMPARE(customer(m_env->db(), "00001").value(QStringLiteral("MiPay")).toDouble(), unpaid);
}

// Esc, "취소" and the close box ask once when there is typed work, and
// close at once when there is none.
void TstSalesInput::escapeAsksWithTypedWork_data()
{
    QTest::addColumn<QString>("typed"); // "line", "name" or ""
    QTest::addColumn<QString>("how");   // "esc", "cancel", "close"
    QTest::addColumn<int>("answer");    // 1 yes, 0 no, -1 none expected
    QTest::newRow("nothing typed, Esc") << "" << "esc" << -1;
    QTest::newRow("nothing typed, 취소") << "" << "cancel" << -1;
    QTest::newRow("a line, Esc, no") << "line" << "esc" << 0;
    QTest::newRow("a line, Esc, yes") << "line" << "esc" << 1;
    QTest::newRow("a line, 취소, yes") << "line" << "cancel" << 1;
    QTest::newRow("a line, close box, no") << "line" << "close" << 0;
    QTest::newRow("a name in the editor, Esc, no") << "name" << "esc" << 0;
}

void TstSalesInput::escapeAsksWithTypedWork()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, answer);
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    if (typed == QLatin1String("line"))
        scan(d, "8800000000011");
    else if (typed == QLatin1String("name"))
        d.edSangName->setText(QStringLiteral("비누")); // typed (keyClicks sends Latin-1 only)
    if (answer == 1)
        m_env->prompt()->yes();
    else if (answer == 0)
        m_env->prompt()->no();
    if (how == QLatin1String("esc"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (how == QLatin1String("cancel"))
        d.btnCancel->click();
    else
        d.close();
    QCOMPARE(m_env->prompt()->texts(),
             answer < 0 ? QStringList() : QStringList{QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?")});
    QCOMPARE(d.isVisible(), answer == 0);
    if (answer == 0 && typed == QLatin1String("line"))
        QCOMPARE(d.lines().size(), 1);
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("Pay")), 0);
}

// A sale that takes a product's stock below zero warns with the stock;
// the cashier goes on or puts the quantity right. Nothing is refused.
void TstSalesInput::stockBelowZeroWarns_data()
{
    QTest::addColumn<QString>("steps"); // "su:N" hand line of P001, "scan", "return"
    QTest::addColumn<int>("answer");    // 1 yes, 0 no, -1 no question
    QTest::addColumn<int>("lines");
    QTest::newRow("within the stock") << "su:10" << -1 << 1;
    QTest::newRow("exactly the stock") << "su:27" << -1 << 1;
    QTest::newRow("a typo, go on") << "su:100" << 1 << 1;
    QTest::newRow("a typo, put right") << "su:100" << 0 << 0;
    QTest::newRow("two lines together over") << "su:20,su:10" << 1 << 2;
    QTest::newRow("the scan past the stock") << "su:27,scan" << 0 << 1;
    QTest::newRow("a return takes nothing") << "return,su:100" << -1 << 1;
}

void TstSalesInput::stockBelowZeroWarns()
{
    QFETCH(QString, steps);
    QFETCH(int, answer);
    QFETCH(int, lines);
    m_env->db().update(QStringLiteral("Sangpum"), {{QStringLiteral("Jaego"), 27}}, QStringLiteral("\"SangCode\" = ?"),
                       {QStringLiteral("P001")});
    TFrmSalesInPut d(QStringLiteral("00001"));
    open(d);
    if (answer == 1)
        m_env->prompt()->yes();
    else if (answer == 0)
        m_env->prompt()->no();
    for (const QString &step : steps.split(QLatin1Char(','))) {
        if (step == QLatin1String("return")) {
            d.rbReturn->setChecked(true);
        } else if (step == QLatin1String("scan")) {
            scan(d, "8800000000011");
        } else {
            d.edSangCode->setText(QStringLiteral("P001"));
            d.edSangName->setText(QStringLiteral("샴푸"));
            typeInto(d.edDanga, QStringLiteral("10000"));
            typeInto(d.edSu, step.mid(3));
            d.btnAdd->click();
        }
    }
    QCOMPARE(d.lines().size(), lines);
    if (answer < 0) {
        QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
        return;
    }
    QCOMPARE(m_env->prompt()->shown.size(), 1);
    const QString asked = m_env->prompt()->lastText();
    QVERIFY2(asked.contains(QStringLiteral("재고보다 많이 판매합니다.")) && asked.contains(QStringLiteral("샴푸"))
                 && asked.contains(QStringLiteral("현재 재고: 27")),
             qPrintable(asked));
    if (answer == 0 && steps == QLatin1String("su:100")) {
        // Put right: the editor keeps the line with the focus on the quantity.
        QCOMPARE(QApplication::focusWidget(), d.edSu);
        QCOMPARE(d.edSangName->text(), QStringLiteral("샴푸"));
        typeInto(d.edSu, QStringLiteral("10"));
        d.btnAdd->click();
        QCOMPARE(d.lines().size(), 1);
        QCOMPARE(m_env->prompt()->shown.size(), 1);
    }
}

// Today's issuers and the shop's own; a name typed that is new joins the
// shop's list when the sale posts; stored rows keep their names.
void TstSalesInput::cardCompaniesOfToday()
{
    IniFile ini = TamvoIni(AppPaths::programDir());
    ini.writeString(IniKeys::CardSa, IniKeys::Key0, QStringLiteral("제주은행"));
    {
        TFrmSalesInPut d(QStringLiteral("00001"));
        open(d);
        QCOMPARE(d.cbCardSa->itemText(d.cbCardSa->count() - 1), QStringLiteral("제주은행"));
        QCOMPARE(d.cbCardSa->findText(QStringLiteral("LG")), -1);
        QCOMPARE(d.cbCardSa->findText(QStringLiteral("외환")), -1);
        scan(d, "8800000000011");
        typeInto(d.edCard, QStringLiteral("10000"));
        QVERIFY(d.cbCardSa->isEnabled());
        d.cbCardSa->setFocus();
        d.cbCardSa->setEditText(QStringLiteral("카카오뱅크")); // typed: keyClicks sends Latin-1 only
        QCOMPARE(d.cardCompany(), QStringLiteral("카카오뱅크"));
        QTest::keyClick(d.cbCardSa, Qt::Key_F9);
        QVERIFY(!d.isVisible());
    }
    QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT \"CardSa\" FROM \"Pay\"")).toString(), QStringLiteral("카카오뱅크"));
    QCOMPARE(ini.readString(IniKeys::CardSa, IniKeys::Key0), QStringLiteral("제주은행,카카오뱅크"));
    TFrmSalesInPut again(QStringLiteral("00001"));
    QVERIFY(again.cbCardSa->findText(QStringLiteral("카카오뱅크")) >= 0);
}

QTEST_MAIN(TstSalesInput)
#include "tst_salesinput.moc"
