// The payment and gift dialogs driven from the keyboard: what they post,
// what they refuse (the dialog stays open, nothing written), the keys and
// the gift choice with its scratch lines.
#include "CustTestUtil.h"
#include "widgets/DateField.h"
#include "customers/TFrmInPay.h"
#include "customers/TFrmSaun.h"
#include "sales/PostingTestUtil.h"
#include "sales/SalesScratch.h"
#include "widgets/MoneyEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace custtest;
using namespace postingtest;

namespace {
const QString kToday = QStringLiteral("2004-03-07");

QSqlRecord onlyRow(Database &db, const QString &table)
{
    const auto rows = db.records(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    return rows.size() == 1 ? rows.first() : QSqlRecord();
}

int rowsOf(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

QStringList labels(QWidget *w)
{
    QStringList r;
    for (QLabel *l : w->findChildren<QLabel *>())
        r << l->text();
    return r;
}

QStringList heads(QTableWidget *t)
{
    QStringList r;
    for (int c = 0; c < t->columnCount(); ++c)
        r << t->horizontalHeaderItem(c)->text();
    return r;
}

QStringList column(QTableWidget *t, int c)
{
    QStringList r;
    for (int row = 0; row < t->rowCount(); ++row)
        r << t->item(row, c)->text();
    return r;
}

// With TAMVO_SHOTS set to a folder, the dialog as drawn goes there.
void shoot(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TAMVO_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/m2-") + name + QStringLiteral(".png"));
}

// Keys for what a keyboard types; Hangul arrives composed, as from an
// input method.
void type(QLineEdit *e, const QString &text)
{
    e->setFocus();
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(e, c.toLatin1());
        else
            e->insert(QString(c));
    }
}

// A customer of fewer points than the shop's others start with.
void addPoorCustomer(Database &db)
{
    addCustomer(db, QStringLiteral("00004"), QStringLiteral("최하늘"), QStringLiteral("실버"), 2500);
}

void open(QDialog &d)
{
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
}

int offeredRow(TFrmSaun &d, const QString &name)
{
    return int(column(d.grdSaunpum, 1).indexOf(name));
}

// Chooses a gift of the offered list with Enter.
void choose(TFrmSaun &d, const QString &name)
{
    d.grdSaunpum->setFocus();
    d.grdSaunpum->setCurrentCell(offeredRow(d, name), 1);
    QTest::keyClick(d.grdSaunpum, Qt::Key_Return);
}
} // namespace

class TstPayDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paymentLayoutAndKeys();
    void paymentTypedAndConfirmedWithF9();
    void refusedPaymentWritesNothing_data();
    void refusedPaymentWritesNothing();
    void giftListOffersWhatTheBalanceAffords();
    void giftsChosenWithinBalanceAreStored();
    void giftsOverBalanceRefusedUntilOneIsTakenBack();
    void giftDialogCancelledOrEmpty();
    void scratchLinesOfOthers();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstPayDialogs::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(14, 25)));
    fillShop(m_env->db());
    // A gift only customers of many points can afford.
    m_env->db().insert(QStringLiteral("Saunpum"), {{QStringLiteral("SaunCode"), QStringLiteral("000003")},
                                                   {QStringLiteral("SaunName"), QStringLiteral("담요")},
                                                   {QStringLiteral("Point"), 3000.0}});
    m_env->dm()->updateSetup({{QStringLiteral("CashGOLD"), 1.0}, {QStringLiteral("CreditGOLD"), 2.0}});
}

void TstPayDialogs::cleanup()
{
    m_env.reset();
    Clock::clearFixed();
}

void TstPayDialogs::paymentLayoutAndKeys()
{
    TFrmInPay d(QStringLiteral("00003"));
    open(d);
    shoot(&d, QStringLiteral("inpay"));
    QCOMPARE(d.windowTitle(), QStringLiteral("입금"));
    QCOMPARE(d.GroupBox1->title(), QStringLiteral("결제 내용"));
    for (const char *c : {"입금일", "고객명", "카드입금", "현금입금", "비고"})
        QVERIFY2(labels(&d).contains(QString::fromUtf8(c)), c);
    QCOMPARE(d.btnOk->text(), QStringLiteral("확인"));
    QCOMPARE(d.btnCancel->text(), QStringLiteral("취소"));
    QCOMPARE(d.edGDate->dateText(), kToday);
    QCOMPARE(d.edName->text(), QStringLiteral("박지우"));
    QVERIFY(d.edName->isReadOnly());
    QCOMPARE(d.cbCardSa->placeholderText(), QStringLiteral("카드사 선택"));
    QCOMPARE(d.cbCardSa->currentIndex(), -1);
    QStringList companies;
    for (int i = 0; i < d.cbCardSa->count(); ++i)
        companies << d.cbCardSa->itemText(i);
    QCOMPARE(companies, QStringList({"KB국민", "신한", "삼성", "현대", "롯데", "하나", "우리", "NH농협", "BC"}));

    // Tab runs card amount, card company, cash amount, remark; the date is
    // left out.
    QCOMPARE(QApplication::focusWidget(), d.edCreditPay);
    const QList<QWidget *> tabOrder{d.cbCardSa, d.edCashPay, d.edBigo, d.btnOk};
    for (QWidget *next : tabOrder) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(!(d.edGDate->focusPolicy() & Qt::TabFocus));
    // Enter and Down go forward, Up back; Enter on the remark goes to "확인".
    d.edCreditPay->setFocus();
    QTest::keyClick(d.edCreditPay, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.cbCardSa);
    QTest::keyClick(d.cbCardSa, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edCashPay);
    QTest::keyClick(d.edCashPay, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), d.cbCardSa);
    d.edCashPay->setFocus();
    QTest::keyClick(d.edCashPay, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.edBigo);
    QTest::keyClick(d.edBigo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.btnOk);
    QVERIFY(m_env->prompt()->shown.isEmpty());
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("Pay")), 0);
}

// The gold customer of the rule's own example: 10000 cash and 5000 by card
// at 1 and 2 percent earn 200 points and take 15000 off the unpaid balance.
void TstPayDialogs::paymentTypedAndConfirmedWithF9()
{
    TFrmInPay d(QStringLiteral("00003"));
    open(d);
    QTest::keyClicks(d.edCreditPay, QStringLiteral("5000"));
    QTest::keyClick(d.edCreditPay, Qt::Key_Return);
    QCOMPARE(d.edCreditPay->text(), QStringLiteral("5,000"));
    QTest::keyClick(d.cbCardSa, Qt::Key_Down); // the first company
    QTest::keyClick(d.cbCardSa, Qt::Key_Return);
    QTest::keyClicks(d.edCashPay, QStringLiteral("10,000"));
    QTest::keyClick(d.edCashPay, Qt::Key_Return);
    type(d.edBigo, QStringLiteral("외상값"));
    QTest::keyClick(d.edBigo, Qt::Key_F9);

    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const QSqlRecord pay = onlyRow(m_env->db(), QStringLiteral("Pay"));
    QVERIFY(!pay.isEmpty());
    const QList<std::pair<const char *, QVariant>> expected{
        {"Gjong", "입금"},         {"Gono", "00003"},        {"GDate", kToday},     {"GTime", "14:25"},
        {"SalesCode", "2004030700001"}, {"CashPay", 10000.}, {"CreditPay", 5000.}, {"MiPay", -15000.},
        {"BonusPoint", 200.},      {"UsePoint", 0.},         {"SumPay", 0.},        {"Bigo", "외상값"},
        {"CardSa", "KB국민"}};
    for (const auto &[field, value] : expected)
        QVERIFY2(dumpValue(pay.value(QString::fromLatin1(field))) == dumpValue(value), field);
    QCOMPARE(rowsOf(m_env->db(), QStringLiteral("Sales")), 0);

    const QSqlRecord c = customerRow(m_env->db(), QStringLiteral("00003"));
    QCOMPARE(c.value(QStringLiteral("MiPay")).toDouble(), -15000.);
    QCOMPARE(c.value(QStringLiteral("BonusJanPay")).toDouble(), kStartPoints + 200);
    QCOMPARE(c.value(QStringLiteral("Incount")).toInt(), 4);
    QCOMPARE(c.value(QStringLiteral("LastDate")).toString(), kToday);
    // What the customer screen hands to the card write-back.
    QCOMPARE(d.posting().card.kind, QStringLiteral(" 입금"));
    QCOMPARE(d.posting().card.amount, 15000.);
    QCOMPARE(d.posting().card.points, 200.);
    QVERIFY(invariantProblems(m_env->db()).isEmpty());
}

void TstPayDialogs::refusedPaymentWritesNothing_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("gono");
    QTest::addColumn<QString>("message"); // start of the message shown

    QTest::newRow("nothing typed") << "" << "" << kToday << "00003" << "입금할 금액이 없습니다.";
    QTest::newRow("zero") << "0" << "0" << kToday << "00003" << "입금할 금액이 없습니다.";
    QTest::newRow("negative cash") << "5000" << "-5000" << kToday << "00003" << "'현금입금' 금액은 0보다";
    QTest::newRow("card not a number") << "오천원" << "1000" << kToday << "00003" << "'카드입금'에 숫자가 아닌";
    QTest::newRow("half a date") << "1000" << "" << "2004-03-" << "00003" << "거래일이 올바른 날짜가 아닙니다.";
    QTest::newRow("no such day") << "1000" << "" << "2004-02-30" << "00003" << "거래일이 올바른 날짜가 아닙니다.";
    QTest::newRow("customer gone") << "1000" << "" << kToday << "09999" << "고객번호 [09999] 의 고객이 없습니다.";
}

void TstPayDialogs::refusedPaymentWritesNothing()
{
    QFETCH(QString, card);
    QFETCH(QString, cash);
    QFETCH(QString, date);
    QFETCH(QString, gono);
    QFETCH(QString, message);
    const QString before = dumpMoneyTables(m_env->db());

    TFrmInPay d(gono);
    open(d);
    d.edGDate->setText(date);
    type(d.edCreditPay, card);
    type(d.edCashPay, cash);
    QTest::keyClick(d.edCashPay, Qt::Key_F9);

    QCOMPARE(m_env->prompt()->shown.size(), 1);
    QVERIFY2(m_env->prompt()->lastText().startsWith(message), qPrintable(m_env->prompt()->lastText()));
    QVERIFY(d.isVisible());
    QCOMPARE(QApplication::focusWidget(), d.edCreditPay);
    QCOMPARE(dumpMoneyTables(m_env->db()), before);
    // What was typed is still there to be put right.
    QCOMPARE(d.edCashPay->text().remove(QLatin1Char(',')), QString(cash).remove(QLatin1Char(',')));
    // Esc leaves as it came.
    QTest::keyClick(d.edCreditPay, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(dumpMoneyTables(m_env->db()), before);
}

// A customer with 2500 points sees the gifts of 1000 and 2000, not the one
// of 3000, in code order.
void TstPayDialogs::giftListOffersWhatTheBalanceAffords()
{
    addPoorCustomer(m_env->db());
    TFrmSaun d(QStringLiteral("00004"));
    open(d);
    shoot(&d, QStringLiteral("saun"));
    QCOMPARE(d.windowTitle(), QStringLiteral("사은품 지급"));
    QCOMPARE(d.GroupBox1->title(), QStringLiteral("고객정보"));
    for (const char *c : {"사은품 지급일", "고객성명", "적립금액", "사은 가능 품목", "사은 품목", "사은 합계"})
        QVERIFY2(labels(&d).contains(QString::fromUtf8(c)), c);
    QCOMPARE(heads(d.grdSaunpum), QStringList({"사은코드", "사은품명", "지급 적립금"}));
    QCOMPARE(d.edGDate->dateText(), kToday);
    QCOMPARE(d.edName->text(), QStringLiteral("최하늘"));
    QCOMPARE(d.edBonusJanPay->text(), QStringLiteral("2,500"));
    QVERIFY(d.edName->isReadOnly() && d.edBonusJanPay->isReadOnly() && d.edSumPay->isReadOnly());
    QCOMPARE(column(d.grdSaunpum, 0), QStringList({"000001", "P001"}));
    QCOMPARE(column(d.grdSaunpum, 1), QStringList({"머그컵", "우산"}));
    QCOMPARE(column(d.grdSaunpum, 2), QStringList({"1,000", "2,000"}));
    QCOMPARE(QApplication::focusWidget(), d.grdSaunpum);
}

// Gifts of 1000 and 2000 points, one chosen twice and taken back: a total of
// 3000, the first gift's name "외 1 종", two lines, stock untouched.
void TstPayDialogs::giftsChosenWithinBalanceAreStored()
{
    Database &db = m_env->db();
    const QString stock = dump(db, {QStringLiteral("Sangpum")});
    TFrmSaun d(QStringLiteral("00001"));
    open(d);
    choose(d, QStringLiteral("머그컵"));
    choose(d, QStringLiteral("머그컵"));
    const QPoint umbrella = d.grdSaunpum->visualItemRect(d.grdSaunpum->item(offeredRow(d, QStringLiteral("우산")), 1)).center();
    QTest::mouseClick(d.grdSaunpum->viewport(), Qt::LeftButton, {}, umbrella);
    QTest::mouseDClick(d.grdSaunpum->viewport(), Qt::LeftButton, {}, umbrella);
    QCOMPARE(column(d.grdChosen, 0), QStringList({"머그컵", "머그컵", "우산"}));
    QCOMPARE(d.edSumPay->text(), QStringLiteral("4,000"));
    d.grdChosen->setFocus();
    d.grdChosen->setCurrentCell(1, 0);
    QTest::keyClick(d.grdChosen, Qt::Key_Delete);
    QCOMPARE(column(d.grdChosen, 0), QStringList({"머그컵", "우산"}));
    QCOMPARE(column(d.grdChosen, 1), QStringList({"1,000", "2,000"}));
    QCOMPARE(d.edSumPay->text(), QStringLiteral("3,000"));
    if (!db.isServer()) {
        const auto scratch = db.records(QStringLiteral("SELECT \"SangCode\", \"SangName\", \"SumPay\" FROM \"SalesTmp\" ORDER BY \"Num\""));
        QCOMPARE(scratch.size(), 2);
        QCOMPARE(scratch[1].value(0).toString(), QStringLiteral("P001"));
        QCOMPARE(scratch[1].value(2).toDouble(), 2000.);
    }
    QTest::keyClick(d.grdChosen, Qt::Key_F9);

    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    QVERIFY(!d.isVisible());
    const QSqlRecord pay = onlyRow(db, QStringLiteral("Pay"));
    QCOMPARE(pay.value(QStringLiteral("Gjong")).toString(), QStringLiteral("사은"));
    QCOMPARE(pay.value(QStringLiteral("UsePoint")).toDouble(), 3000.);
    QCOMPARE(pay.value(QStringLiteral("BonusPoint")).toDouble(), 0.);
    QCOMPARE(pay.value(QStringLiteral("Bigo")).toString(), QStringLiteral("머그컵 외 1 종"));
    const auto lines = db.records(QStringLiteral("SELECT \"SangCode\", \"SangName\", \"SumPay\", \"Gjong\" FROM \"Sales\" ORDER BY \"Num\""));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].value(0).toString(), QStringLiteral("000001"));
    QCOMPARE(lines[1].value(1).toString(), QStringLiteral("우산"));
    QCOMPARE(lines[1].value(2).toDouble(), 2000.);
    QCOMPARE(customerRow(db, QStringLiteral("00001")).value(QStringLiteral("BonusJanPay")).toDouble(), kStartPoints - 3000);
    QCOMPARE(d.posting().card.points, -3000.);
    QCOMPARE(dump(db, {QStringLiteral("Sangpum")}), stock);
    QCOMPARE(rowsOf(db, QStringLiteral("SalesTmp")), 0);
    QVERIFY(invariantProblems(db).isEmpty());
}

// Each gift is within the balance of 2500, together they are not: refused,
// nothing written, the dialog open; taking one back lets it through.
void TstPayDialogs::giftsOverBalanceRefusedUntilOneIsTakenBack()
{
    Database &db = m_env->db();
    addPoorCustomer(db);
    TFrmSaun d(QStringLiteral("00004"));
    open(d);
    choose(d, QStringLiteral("머그컵"));
    choose(d, QStringLiteral("우산"));
    QCOMPARE(d.edSumPay->text(), QStringLiteral("3,000"));
    const QString before = dumpMoneyTables(db);
    QTest::keyClick(d.grdSaunpum, Qt::Key_F9);
    QCOMPARE(m_env->prompt()->shown.size(), 1);
    QVERIFY2(m_env->prompt()->lastText().startsWith(QStringLiteral("사은 합계가 적립금액보다 많습니다.")),
             qPrintable(m_env->prompt()->lastText()));
    QVERIFY(d.isVisible());
    QCOMPARE(dumpMoneyTables(db), before);

    d.grdChosen->setFocus();
    d.grdChosen->setCurrentCell(1, 0);
    QTest::keyClick(d.grdChosen, Qt::Key_Delete);
    QTest::keyClick(d.grdChosen, Qt::Key_F9);
    QCOMPARE(m_env->prompt()->shown.size(), 1);
    QVERIFY(!d.isVisible());
    const QSqlRecord pay = onlyRow(db, QStringLiteral("Pay"));
    QCOMPARE(pay.value(QStringLiteral("UsePoint")).toDouble(), 1000.);
    QCOMPARE(pay.value(QStringLiteral("Bigo")).toString(), QStringLiteral("머그컵"));
    QCOMPARE(customerRow(db, QStringLiteral("00004")).value(QStringLiteral("BonusJanPay")).toDouble(), 1500.);
}

// Nothing to choose, nothing chosen, and a choice given up with Esc: a
// message, no row, and no scratch line left for the next sale.
void TstPayDialogs::giftDialogCancelledOrEmpty()
{
    Database &db = m_env->db();
    addCustomer(db, QStringLiteral("00005"), QStringLiteral("정바다"), QStringLiteral("실버"), 500);
    const QString before = dumpMoneyTables(db);
    {
        TFrmSaun d(QStringLiteral("00005"));
        open(d);
        QCOMPARE(d.grdSaunpum->rowCount(), 0);
        QTest::keyClick(d.grdSaunpum, Qt::Key_Return);
        QCOMPARE(m_env->prompt()->lastText(), QStringLiteral("사은할 품목이 없습니다."));
        QTest::keyClick(d.grdSaunpum, Qt::Key_F9);
        QVERIFY2(m_env->prompt()->lastText().startsWith(QStringLiteral("선택한 사은품이 없습니다.")),
                 qPrintable(m_env->prompt()->lastText()));
        QVERIFY(d.isVisible());
        QCOMPARE(d.grdChosen->rowCount(), 0);
    }
    QCOMPARE(dumpMoneyTables(db), before);

    TFrmSaun d(QStringLiteral("00001"));
    open(d);
    choose(d, QStringLiteral("우산"));
    QCOMPARE(d.grdChosen->rowCount(), 1);
    QTest::keyClick(d.grdSaunpum, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(dumpMoneyTables(db), before);
}

// A line already in the scratch table: with one counter it was left by a
// run that ended and must not join the choice; on a server it is another
// counter's open sale and must stay.
void TstPayDialogs::scratchLinesOfOthers()
{
    Database &db = m_env->db();
    SalesScratch::addSaleLine(db, line(0, 2));
    {
        TFrmSaun d(QStringLiteral("00001"));
        open(d);
        choose(d, QStringLiteral("머그컵"));
        QTest::keyClick(d.grdSaunpum, Qt::Key_F9);
        QVERIFY(!d.isVisible());
    }
    const auto scratch = db.records(QStringLiteral("SELECT \"SangCode\" FROM \"SalesTmp\""));
    if (db.isServer()) {
        QCOMPARE(scratch.size(), 1);
        QCOMPARE(scratch[0].value(0).toString(), QStringLiteral("P001"));
    } else {
        QCOMPARE(scratch.size(), 0);
    }
    QCOMPARE(onlyRow(db, QStringLiteral("Pay")).value(QStringLiteral("Bigo")).toString(), QStringLiteral("머그컵"));
    QCOMPARE(rowsOf(db, QStringLiteral("Sales")), 1);
}

QTEST_MAIN(TstPayDialogs)
#include "tst_paydialogs.moc"
