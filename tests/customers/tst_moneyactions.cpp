// The customer screen's money actions as the counter staff use them:
// "삭제" by the focused list, a card reading that starts a sale or offers
// registration, and the payment and gift dialogs, whose card write-back
// sees the customer as the posting left it.
#include "CustTestUtil.h"
#include "common/TextUtil.h"
#include "customers/CustomerListModel.h"
#include "customers/MoneyActions.h"
#include "customers/TFrmGoInput.h"
#include "customers/TFrmInPay.h"
#include "customers/TFrmSales.h"
#include "customers/TFrmSaun.h"
#include "sales/PendingCard.h"
#include "sales/PostingService.h"
#include "sales/PostingTestUtil.h"
#include "sales/TFrmSalesInPut.h"
#include "users/Session.h"
#include "widgets/MoneyEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace custtest;
using namespace postingtest;

namespace {
using Action = TFrmSales::Action;

const QString kToday = QStringLiteral("2004-03-07");
const QString kAskCustomer = QStringLiteral("선택된 고객을 삭제합니다.\r\r삭제 할까요?");
const QString kAskSale = QStringLiteral("선택한 판매 내역을 삭제합니다.\r\r삭제 할까요?");
const QString kAskConsultation = QStringLiteral("선택한 상담 내역을 삭제합니다.\r\r삭제 할까요?");

QString askNewCard(const QString &number)
{
    return QStringLiteral("카드번호 : ") + number
           + QStringLiteral("\r\r등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?..");
}

QString listGono(TFrmSales &s)
{
    const QModelIndex cur = s.DBGrid->currentIndex();
    return cur.isValid() ? s.customerModel()->gonoAt(cur.row()) : QString();
}

SaleInput sale(const QString &gono, const QList<SaleLine> &lines, double cash, double card = 0, double points = 0,
               const QString &date = kToday)
{
    SaleInput in;
    in.gono = gono;
    in.date = date;
    in.lines = lines;
    in.cash = cash;
    in.card = card;
    in.pointsUsed = points;
    return in;
}

int rowsOf(Database &db, const QString &table, const QString &gono)
{
    return count(db, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"Gono\" = ?").arg(table), {gono});
}

int rowOfValue(QueryModel *m, const QString &field, const QVariant &value)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->value(r, field) == value)
            return r;
    return -1;
}

void focusIn(QWidget *w)
{
    QFocusEvent fe(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &fe);
}

// Makes `row` of a detail list current and gives the list the focus.
void pick(QTableView *list, int row)
{
    list->setCurrentIndex(list->model()->index(row, 1));
    focusIn(list);
}
} // namespace

class TstMoneyActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteCustomerWithItsRows_data();
    void deleteCustomerWithItsRows();
    void deleteTransactionUndoesIt_data();
    void deleteTransactionUndoesIt();
    void deleteConsultation();
    void deleteDoesNothing_data();
    void deleteDoesNothing();
    void deleteRefusedOrFailed_data();
    void deleteRefusedOrFailed();
    void cardReading_data();
    void cardReading();
    void unknownCard_data();
    void unknownCard();
    void moneyDialogThenWriteBack_data();
    void moneyDialogThenWriteBack();

private:
    Database &db() { return m_env->db(); }
    ScriptedPrompt *prompt() { return m_env->prompt(); }
    PostingService service() { return PostingService(db(), RateSettings::fromSetup(Dm->setup())); }

    std::unique_ptr<TestEnv> m_env;
};

void TstMoneyActions::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 30)));
    fillShop(db());
    Dm->updateSetup({{QStringLiteral("CashGOLD"), 1.0}, {QStringLiteral("CreditGOLD"), 2.0}});
    Session::CurrentLevel = kLevelMaster;
    PendingCard::clear();
    InstallMoneyActions();
}

void TstMoneyActions::cleanup()
{
    for (Action a : {Action::Sale, Action::Saun, Action::Inpay, Action::Print, Action::Delete, Action::Read,
                     Action::Init, Action::DeviceSetup, Action::CardWriteBack, Action::DeviceClose})
        TFrmSales::setActionHandler(a, nullptr);
    m_env.reset();
    Clock::clearFixed();
    Session::CurrentLevel.clear();
    PendingCard::clear();
}

// ---- deletion ---------------------------------------------------------------

void TstMoneyActions::deleteCustomerWithItsRows_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<QString>("after");
    QTest::newRow("the first: the next one follows") << "00001" << "00002";
    QTest::newRow("in the middle: the next one follows") << "00002" << "00003";
    QTest::newRow("the last: the one before follows") << "00003" << "00002";
}

void TstMoneyActions::deleteCustomerWithItsRows()
{
    QFETCH(QString, victim);
    QFETCH(QString, after);
    const QString other = victim == QStringLiteral("00001") ? QStringLiteral("00003") : QStringLiteral("00001");
    QVERIFY(service().postSale(sale(victim, {line(0, 2), line(1, 1)}, 25000)).ok());
    QVERIFY(service().postGift(GiftInput{victim, kToday, {{QStringLiteral("P001"), QStringLiteral("우산"), 2000}}}).ok());
    QVERIFY(service().postSale(sale(other, {line(0, 1)}, 10000)).ok());
    addYeyak(db(), victim, QStringLiteral("상담"));
    addYeyak(db(), other, QStringLiteral("남는 상담"));
    const QString stock = dump(db(), {QStringLiteral("Sangpum")});

    TFrmSales s;
    QVERIFY(s.locateCustomer(victim));
    prompt()->yes();
    QTest::keyClick(s.DBGrid, Qt::Key_Delete);

    QCOMPARE(prompt()->texts(), QStringList{kAskCustomer});
    QVERIFY(customerRow(db(), victim).isEmpty());
    for (const char *table : {"Pay", "Sales", "Yeyak"}) {
        QVERIFY2(rowsOf(db(), QString::fromLatin1(table), victim) == 0, table);
        QVERIFY2(rowsOf(db(), QString::fromLatin1(table), other) == 1, table);
    }
    // Goods sold stay sold.
    QCOMPARE(dump(db(), {QStringLiteral("Sangpum")}), stock);
    QCOMPARE(Dm->currentGono(), after);
    QCOMPARE(listGono(s), after);
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 2"));
    QCOMPARE(Dm->DbPay->rowCount(), 0);
}

void TstMoneyActions::deleteTransactionUndoesIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sale of 3, points used, part unpaid") << "판매";
    QTest::newRow("return of 2") << "반품";
    QTest::newRow("payment") << "입금";
    QTest::newRow("gift coded like a product") << "사은";
}

void TstMoneyActions::deleteTransactionUndoesIt()
{
    QFETCH(QString, kind);
    const QString gono = QStringLiteral("00003");
    // Today's sale stays; the one deleted is of the day before, so it is not
    // the first row of the list (newest first).
    const PostingResult kept = service().postSale(sale(gono, {line(2, 1)}, 2000));
    QVERIFY(kept.ok());
    const QString before = dumpBalances(db());
    const QString yesterday = QStringLiteral("2004-03-06");
    PostingResult target;
    if (kind == QStringLiteral("판매")) {
        target = service().postSale(sale(gono, {line(0, 3)}, 10000, 5000, 1000, yesterday));
    } else if (kind == QStringLiteral("반품")) {
        SaleInput in = sale(gono, {line(1, 2)}, 10000, 0, 0, yesterday);
        in.kind = SaleInput::Kind::Return;
        target = service().postSale(in);
    } else if (kind == QStringLiteral("입금")) {
        target = service().postPayment(PaymentInput{gono, yesterday, 10000.0, 5000.0, QString(), QString()});
    } else {
        target = service().postGift(GiftInput{gono, yesterday,
                                              {{QStringLiteral("P001"), QStringLiteral("우산"), 2000},
                                               {QStringLiteral("000001"), QStringLiteral("머그컵"), 1000}}});
    }
    QVERIFY2(target.ok(), qPrintable(target.message()));
    QVERIFY(dumpBalances(db()) != before);

    TFrmSales s;
    QVERIFY(s.locateCustomer(gono));
    const int row = rowOfValue(Dm->DbPay, QStringLiteral("SalesCode"), target.salesCode);
    QCOMPARE(row, 1);
    pick(s.DBGrid2, row);
    prompt()->yes();
    s.btnDelete->click();

    QCOMPARE(prompt()->texts(), QStringList{kAskSale});
    // Totals and stock as before the transaction.
    QCOMPARE(dumpBalances(db()), before);
    QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"SalesCode\" = ?"), {target.salesCode}), 0);
    QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM \"Sales\" WHERE \"SalesCode\" = ?"), {target.salesCode}), 0);
    QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM \"Sales\" WHERE \"SalesCode\" = ?"), {kept.salesCode}), 1);
    QCOMPARE(Dm->DbPay->rowCount(), 1);
    QCOMPARE(Dm->DbPay->value(0, QStringLiteral("SalesCode")).toString(), kept.salesCode);
    const QSqlRecord c = customerRow(db(), gono);
    QCOMPARE(s.edBonusJanPay->text(), FormatMoney(c.value(QStringLiteral("BonusJanPay")).toDouble()));
    QCOMPARE(s.edMiPay->text(), FormatMoney(c.value(QStringLiteral("MiPay")).toDouble()));
    QCOMPARE(Dm->currentGono(), gono);
}

void TstMoneyActions::deleteConsultation()
{
    const QString gono = QStringLiteral("00001");
    for (const char *text : {"첫 상담", "둘째 상담", "셋째 상담"})
        addYeyak(db(), gono, QString::fromUtf8(text));
    addYeyak(db(), QStringLiteral("00002"), QStringLiteral("다른 손님"));
    TFrmSales s;
    QVERIFY(s.locateCustomer(gono));
    pick(s.DBGrid3, rowOfValue(Dm->DbYeyak, QStringLiteral("Bigo"), QStringLiteral("둘째 상담")));
    prompt()->yes();
    QTest::keyClick(s.DBGrid3, Qt::Key_Delete);

    QCOMPARE(prompt()->texts(), QStringList{kAskConsultation});
    QStringList left;
    for (const QSqlRecord &r : db().records(QStringLiteral("SELECT \"Bigo\" FROM \"Yeyak\" ORDER BY \"Num\"")))
        left << r.value(0).toString();
    QCOMPARE(left, (QStringList{"첫 상담", "셋째 상담", "다른 손님"}));
    QCOMPARE(Dm->DbYeyak->rowCount(), 2);
}

void TstMoneyActions::deleteDoesNothing_data()
{
    QTest::addColumn<int>("list"); // 0 customers, 1 transactions, 2 consultations, -1 the log pane
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("gono");
    QTest::addColumn<QString>("question"); // answered No; empty: none may be asked
    QTest::newRow("No to the customer question") << 0 << kLevelMaster << "00003" << kAskCustomer;
    QTest::newRow("No to the transaction question") << 1 << kLevelMaster << "00003" << kAskSale;
    QTest::newRow("No to the consultation question") << 2 << kLevelMaster << "00003" << kAskConsultation;
    QTest::newRow("사용제한, customers") << 0 << kLevelRestricted << "00003" << "";
    QTest::newRow("사용제한, transactions") << 1 << kLevelRestricted << "00003" << "";
    QTest::newRow("사용제한, consultations") << 2 << kLevelRestricted << "00003" << "";
    QTest::newRow("no transactions") << 1 << kLevelMaster << "00002" << "";
    QTest::newRow("no consultations") << 2 << kLevelMaster << "00002" << "";
    QTest::newRow("no list focused") << -1 << kLevelMaster << "00003" << "";
}

void TstMoneyActions::deleteDoesNothing()
{
    QFETCH(int, list);
    QFETCH(QString, level);
    QFETCH(QString, gono);
    QFETCH(QString, question);
    QVERIFY(service().postSale(sale(QStringLiteral("00003"), {line(0, 1)}, 10000)).ok());
    addYeyak(db(), QStringLiteral("00003"), QStringLiteral("상담"));
    const QString tables = dumpMoneyTables(db());
    Session::CurrentLevel = level;

    TFrmSales s;
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    QVERIFY(s.locateCustomer(gono));
    if (!question.isEmpty())
        prompt()->no();
    QTableView *grids[] = {s.DBGrid, s.DBGrid2, s.DBGrid3};
    if (list >= 0) {
        s.PageControl1->setCurrentIndex(list == 2 ? 1 : 0);
        grids[list]->setFocus();
        QTest::keyClick(grids[list], Qt::Key_Delete);
    } else {
        s.DBGrid2->setFocus();
        QTest::mouseClick(s.lbOutpay, Qt::LeftButton); // shows the log pane
        s.Memo->setFocus();
        QVERIFY(s.Memo->hasFocus());
        s.btnDelete->click();
    }

    QCOMPARE(prompt()->texts(), question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(dumpMoneyTables(db()), tables);
    QCOMPARE(Dm->currentGono(), gono);
}

void TstMoneyActions::deleteRefusedOrFailed_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("meanwhile"); // what happens after the screen read its lists
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("customer deleted at another counter") << 0 << "customer gone" << "info" << "이미 삭제된 고객입니다";
    QTest::newRow("transaction deleted at another counter") << 1 << "pay gone" << "info" << "이미 삭제된 거래입니다";
    QTest::newRow("consultation deleted at another counter")
        << 2 << "consultation gone" << "info" << "이미 삭제된 상담입니다";
    QTest::newRow("storage refuses the customer's totals") << 1 << "totals refused" << "error" << "disk I/O error";
}

void TstMoneyActions::deleteRefusedOrFailed()
{
    QFETCH(int, list);
    QFETCH(QString, meanwhile);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString gono = QStringLiteral("00003");
    const PostingResult sold = service().postSale(sale(gono, {line(0, 2)}, 20000));
    QVERIFY(sold.ok());
    addYeyak(db(), gono, QStringLiteral("상담"));
    TFrmSales s;
    QVERIFY(s.locateCustomer(gono));

    if (meanwhile == QStringLiteral("customer gone"))
        db().exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Gono\" = ?"), {gono});
    else if (meanwhile == QStringLiteral("pay gone"))
        db().exec(QStringLiteral("DELETE FROM \"Pay\" WHERE \"SalesCode\" = ?"), {sold.salesCode});
    else if (meanwhile == QStringLiteral("consultation gone"))
        db().exec(QStringLiteral("DELETE FROM \"Yeyak\""));
    else
        refuseUpdates(db(), QStringLiteral("Gomast"), QStringLiteral("1 = 1"), QStringLiteral("disk I/O error"));
    const QString tables = dumpMoneyTables(db());

    QTableView *grids[] = {s.DBGrid, s.DBGrid2, s.DBGrid3};
    if (list == 0)
        focusIn(s.DBGrid);
    else
        pick(grids[list], 0);
    prompt()->yes();
    s.btnDeleteClick();

    QCOMPARE(prompt()->shown.size(), 2);
    QCOMPARE(prompt()->shown.last().kind, kind);
    QVERIFY2(prompt()->lastText().contains(message), qPrintable(prompt()->lastText()));
    QCOMPARE(dumpMoneyTables(db()), tables);
}

// ---- card reader --------------------------------------------------------------

void TstMoneyActions::cardReading_data()
{
    QTest::addColumn<int>("readStart");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QString>("swiped");
    QTest::addColumn<QString>("saleFor"); // empty: no sale
    QTest::addColumn<QString>("message"); // part of a message shown, empty: none
    QTest::newRow("from 2, 5 characters") << 2 << 5 << ";12345=99" << "12345" << "";
    QTest::newRow("shorter than asked: looked up as read") << 2 << 5 << ";123" << "123" << "";
    QTest::newRow("typed in the list") << 1 << 5 << "00002" << "00002" << "";
    QTest::newRow("nothing at the start position") << 9 << 5 << ";1234" << "" << "고객번호를 읽지 못했습니다";
}

void TstMoneyActions::cardReading()
{
    QFETCH(int, readStart);
    QFETCH(int, readEnd);
    QFETCH(QString, swiped);
    QFETCH(QString, saleFor);
    QFETCH(QString, message);
    m_env->addCustomer(customer(QStringLiteral("12345"), QStringLiteral("카드손님")));
    m_env->addCustomer(customer(QStringLiteral("123"), QStringLiteral("짧은번호")));
    Dm->updateSetup({{QStringLiteral("ReadStart"), readStart}, {QStringLiteral("ReadEnd"), readEnd}});
    QStringList sales;
    TFrmSales::setActionHandler(Action::Sale, [&sales](TFrmSales &) { sales << Dm->currentGono(); });
    TFrmSales s;
    QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));

    QTest::keyClicks(s.DBGrid, swiped);
    QTest::keyClick(s.DBGrid, Qt::Key_Return);

    QVERIFY(s.readerBuffer().isEmpty());
    if (saleFor.isEmpty()) {
        QVERIFY(sales.isEmpty());
        QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
    } else {
        QCOMPARE(sales, QStringList{saleFor});
        QCOMPARE(Dm->currentGono(), saleFor);
        QCOMPARE(listGono(s), saleFor);
    }
    if (message.isEmpty()) {
        QVERIFY2(prompt()->shown.isEmpty(), qPrintable(prompt()->lastText()));
    } else {
        QCOMPARE(prompt()->shown.size(), 1);
        QCOMPARE(prompt()->shown.first().kind, QStringLiteral("info"));
        QVERIFY(prompt()->lastText().contains(message));
        QVERIFY(prompt()->lastText().contains(swiped));
    }
}

void TstMoneyActions::unknownCard_data()
{
    QTest::addColumn<bool>("registerIt");
    QTest::newRow("No: nothing made, the next swipe read on its own") << false;
    QTest::newRow("Yes: customer entry under the card's number") << true;
}

void TstMoneyActions::unknownCard()
{
    QFETCH(bool, registerIt);
    m_env->addCustomer(customer(QStringLiteral("12345"), QStringLiteral("카드손님")));
    Dm->updateSetup({{QStringLiteral("ReadStart"), 2}, {QStringLiteral("ReadEnd"), 5}});
    QStringList sales;
    TFrmSales::setActionHandler(Action::Sale, [&sales](TFrmSales &) { sales << Dm->currentGono(); });
    TFrmSales s;
    QString shownGono;
    if (registerIt) {
        prompt()->yes().onDialog([&](QDialog *d) {
            auto *in = qobject_cast<TFrmGoInput *>(d);
            if (!in)
                return int(QDialog::Rejected);
            shownGono = in->edGono->text();
            in->edName->setText(QStringLiteral("새카드"));
            in->btnOk->click();
            return int(QDialog::Accepted);
        });
    } else {
        prompt()->no();
    }
    QTest::keyClicks(s.DBGrid, QStringLiteral(";99999=12"));
    QTest::keyClick(s.DBGrid, Qt::Key_Return);

    QCOMPARE(prompt()->shown.first().kind, QStringLiteral("confirm"));
    QCOMPARE(prompt()->shown.first().text, askNewCard(QStringLiteral("99999")));
    QVERIFY(s.readerBuffer().isEmpty());
    QVERIFY(sales.isEmpty());
    QCOMPARE(prompt()->unusedAnswers(), 0);
    if (registerIt) {
        QCOMPARE(shownGono, QStringLiteral("99999"));
        QCOMPARE(customerRow(db(), QStringLiteral("99999")).value("gName").toString(), QStringLiteral("새카드"));
        QCOMPARE(Dm->currentGono(), QStringLiteral("99999"));
        return;
    }
    QCOMPARE(prompt()->shown.size(), 1);
    QCOMPARE(count(db(), QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" = '99999'")), 0);
    QTest::keyClicks(s.DBGrid, QStringLiteral(";12345=99"));
    QTest::keyClick(s.DBGrid, Qt::Key_Return);
    QCOMPARE(sales, QStringList{QStringLiteral("12345")});
    QCOMPARE(prompt()->shown.size(), 1);
}

// ---- money dialogs and the card write-back --------------------------------------

void TstMoneyActions::moneyDialogThenWriteBack_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("miPay");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("cardKind"); // empty: nothing pending
    // The gold customer 00003 starts with 50,000 points and nothing unpaid;
    // gold earns 1% on cash and 2% on card.
    QTest::newRow("payment 10,000 cash, 5,000 card") << "입금" << true << "-15,000" << "50,200" << " 입금";
    QTest::newRow("payment cancelled") << "입금" << false << "0" << "50,000" << "";
    QTest::newRow("gift of 1,000 points") << "사은" << true << "0" << "49,000" << " 사은";
    QTest::newRow("gift cancelled") << "사은" << false << "0" << "50,000" << "";
    // The sale dialog splits the payment itself: the totals are checked
    // against what it stored.
    QTest::newRow("sale of one 10,000 product") << "판매" << true << "" << "" << " 판매";
    QTest::newRow("sale cancelled") << "판매" << false << "0" << "50,000" << "";
}

void TstMoneyActions::moneyDialogThenWriteBack()
{
    QFETCH(QString, button);
    QFETCH(bool, post);
    QFETCH(QString, miPay);
    QFETCH(QString, points);
    QFETCH(QString, cardKind);
    const QString gono = QStringLiteral("00003");
    struct Seen
    {
        int runs = 0;
        QString miPay, points, shownMiPay, shownPoints, kind;
        bool pending = false;
        int transactions = -1;
    } seen;
    TFrmSales::setActionHandler(Action::CardWriteBack, [&seen](TFrmSales &s) {
        ++seen.runs;
        const QSqlRecord c = Dm->currentCustomer();
        seen.miPay = FormatMoney(c.value(QStringLiteral("MiPay")).toDouble());
        seen.points = FormatMoney(c.value(QStringLiteral("BonusJanPay")).toDouble());
        seen.shownMiPay = s.edMiPay->text();
        seen.shownPoints = s.edBonusJanPay->text();
        seen.pending = PendingCard::isPending();
        seen.kind = seen.pending ? PendingCard::current().kind : QString();
        seen.transactions = Dm->DbPay->rowCount();
    });
    QString dialogName;
    prompt()->onDialog([&](QDialog *d) {
        if (auto *sd = qobject_cast<TFrmSalesInPut *>(d)) {
            dialogName = sd->edName->text();
            sd->chkReceipt->setChecked(false);
            sd->edBarCode->setText(QString::fromUtf8(kProducts[0].barcode));
            sd->enterBarcode();
            if (sd->lines().size() != 1)
                qWarning("the scanned product made no line");
        } else if (auto *in = qobject_cast<TFrmInPay *>(d)) {
            dialogName = in->edName->text();
            in->edCashPay->setValue(10000.0);
            in->edCreditPay->setValue(5000.0);
        } else if (auto *g = qobject_cast<TFrmSaun *>(d)) {
            dialogName = g->edName->text();
            for (int r = 0; r < g->offered().size(); ++r)
                if (g->offered().at(r).name == QStringLiteral("머그컵"))
                    g->grdSaunpum->setCurrentCell(r, 1);
            g->chooseCurrent();
        } else {
            return int(QDialog::Rejected);
        }
        if (post) {
            static_cast<EntryDialog *>(d)->okButton()->click();
        } else {
            // A sale with a line typed asks once before it is thrown away.
            if (qobject_cast<TFrmSalesInPut *>(d))
                prompt()->yes();
            static_cast<EntryDialog *>(d)->cancelButton()->click();
        }
        return d->result();
    });
    TFrmSales s;
    QVERIFY(s.locateCustomer(gono));
    QVERIFY(s.btnSales->isEnabled() && s.btnSaun->isEnabled() && s.btnInpay->isEnabled());
    const QHash<QString, QToolButton *> buttons{{"판매", s.btnSales}, {"사은", s.btnSaun}, {"입금", s.btnInpay}};
    buttons.value(button)->click();

    const QSqlRecord stored = customerRow(db(), gono);
    if (miPay.isEmpty()) {
        miPay = FormatMoney(stored.value(QStringLiteral("MiPay")).toDouble());
        points = FormatMoney(stored.value(QStringLiteral("BonusJanPay")).toDouble());
    }
    QCOMPARE(s.edOutpay->text(), FormatMoney(stored.value(QStringLiteral("Outpay")).toDouble()));
    QCOMPARE(stored.value(QStringLiteral("Outpay")).toDouble(), button == QStringLiteral("판매") && post ? 10000.0 : 0.0);

    const bool askedToDiscard = !post && button == QStringLiteral("판매");
    QVERIFY2(prompt()->texts().size() == (askedToDiscard ? 2 : 1), qPrintable(prompt()->texts().join(QLatin1Char('|'))));
    if (askedToDiscard)
        QCOMPARE(prompt()->texts().last(), QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?"));
    QCOMPARE(dialogName, QStringLiteral("박지우"));
    QCOMPARE(seen.runs, 1);
    QCOMPARE(seen.miPay, miPay);
    QCOMPARE(seen.points, points);
    QCOMPARE(seen.shownMiPay, miPay);
    QCOMPARE(seen.shownPoints, points);
    QCOMPARE(seen.pending, !cardKind.isEmpty());
    QCOMPARE(seen.kind, cardKind);
    QCOMPARE(seen.transactions, post ? 1 : 0);
    QCOMPARE(s.edMiPay->text(), miPay);
    QCOMPARE(s.edBonusJanPay->text(), points);
}

QTEST_MAIN(TstMoneyActions)
#include "tst_moneyactions.moc"
