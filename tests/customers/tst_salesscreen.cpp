// The customer screen driven as the counter staff drive it: registering,
// changing and renumbering customers, consultations, keys, the detail view,
// the level rule and the lazily read customer list.
#include "CustTestUtil.h"
#include "customers/CustomerListModel.h"
#include "widgets/DateField.h"
#include "customers/TFrmDetailSales.h"
#include "customers/TFrmGoFind.h"
#include "customers/TFrmGoInput.h"
#include "customers/TFrmGonoEdit.h"
#include "customers/TFrmSales.h"
#include "customers/TFrmYeyak.h"
#include "users/Session.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace custtest;

namespace {
void focusIn(QWidget *w)
{
    QFocusEvent fe(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &fe);
}

QString listGono(TFrmSales &s)
{
    const QModelIndex cur = s.DBGrid->currentIndex();
    return cur.isValid() ? s.customerModel()->gonoAt(cur.row()) : QString();
}

QStringList visibleCaptions(QTableView *grid)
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

int dialogsShown(ScriptedPrompt *p)
{
    int n = 0;
    for (const auto &s : p->shown)
        n += s.kind == QLatin1String("dialog");
    return n;
}
} // namespace

class TstSalesScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutCaptionsAndColumns();
    void emptyTable();
    void newCustomerFromNamePrompt_data();
    void newCustomerFromNamePrompt();
    void newCustomerCancelled_data();
    void newCustomerCancelled();
    void nonNumericLastNumberAddsNothing();
    void newCustomerFromCardNumber();
    void editAndPost();
    void badEntryKeepsDialogOpen_data();
    void badEntryKeepsDialogOpen();
    void renumber00007To00100();
    void renumberRefused();
    void renumberedNewCustomerWaitsForOk();
    void consultationAddedAndEdited();
    void consultationCloseBoxDiscards();
    void editWithFocusOnTransactionsDoesNothing();
    void deleteFollowsLevel_data();
    void deleteFollowsLevel();
    void activationRerunsAfterEachDialog();
    void transactionDetail();
    void readerBufferAndKeys();
    void logPaneFollowsLabels();
    void findMovesTheScreen();
    void customerListReadsLazily();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstSalesScreen::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(QDateTime(QDate(2005, 5, 10), QTime(10, 0)));
    Session::CurrentLevel = kLevelMaster;
}

void TstSalesScreen::cleanup()
{
    for (auto a : {TFrmSales::Action::Sale, TFrmSales::Action::Delete, TFrmSales::Action::DeviceSetup})
        TFrmSales::setActionHandler(a, nullptr);
    m_env.reset();
    Clock::clearFixed();
    Session::CurrentLevel.clear();
}

void TstSalesScreen::layoutCaptionsAndColumns()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동"),
                                {{"Outpay", 1234567.0}, {"BonusJanPay", 1500.0}, {"Tel1", "02-555-0001"}, {"Memo", "단골"}}));
    addPay(m_env->db(), QStringLiteral("00001"), QStringLiteral("2005050100001"));
    addYeyak(m_env->db(), QStringLiteral("00001"), QStringLiteral("상담 내용"));
    TFrmSales s;
    QCOMPARE(s.windowTitle(), QStringLiteral("상품 판매"));
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 1"));
    QCOMPARE(visibleCaptions(s.DBGrid), (QStringList{"고객번호", "고객성명", "등급", "금년생일", "금년기념", "성별", "나이", "Email"}));
    QCOMPARE(visibleCaptions(s.DBGrid2),
             (QStringList{"구분", "거래일", "요일", "시간", "원가합계", "판매합계", "할인금액", "현금입금", "카드입금",
                          "미수금액", "적립금사용", "적립금", "내용", "카드사"}));
    QCOMPARE(visibleCaptions(s.DBGrid3), (QStringList{"고객번호", "상담일", "상담자", "예약일", "내용"}));
    QCOMPARE(s.PageControl1->tabText(0), QStringLiteral("판매내역"));
    QCOMPARE(s.PageControl1->tabText(1), QStringLiteral("상담내역"));
    QCOMPARE(s.edOutpay->text(), QStringLiteral("1,234,567"));
    QCOMPARE(s.edBonusJanPay->text(), QStringLiteral("1,500"));
    QCOMPARE(s.edTel1->text(), QStringLiteral("02-555-0001"));
    QCOMPARE(s.DBMemo1->toPlainText(), QStringLiteral("단골"));
    QVERIFY(s.Memo->isHidden());
    const QList<QPair<QToolButton *, QString>> captions{
        {s.btnInsert, "신규"}, {s.btnEdit, "수정"}, {s.btnDelete, "삭제"}, {s.btnFind, "찾기"},
        {s.btnSales, "판매"},  {s.btnSaun, "사은"}, {s.btnInpay, "입금"}, {s.btnCounsell, "상담"},
        {s.btnPrint, "출력"},  {s.btnRead, "읽기"}, {s.btnInit, "배출"}, {s.btnQuit, "닫기"}};
    for (const auto &c : captions)
        QCOMPARE(c.first->text(), c.second);
    QCOMPARE(s.btnInsert->toolTip(), QStringLiteral("고객을 신규로 등록합니다.\n단축키 : INSERT"));
    QCOMPARE(s.btnQuit->toolTip(), QStringLiteral("화면을 닫습니다.\n단축키:ESC"));
    // The dialogs of later work are not there yet.
    for (QToolButton *b : {s.btnSales, s.btnSaun, s.btnInpay, s.btnPrint, s.btnDelete, s.btnRead, s.btnInit})
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
    // The tabs take the window's height less 294 pixels.
    s.resize(1000, 800);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.PageControl1->height(), s.height() - 294);
}

void TstSalesScreen::emptyTable()
{
    TFrmSales::setActionHandler(TFrmSales::Action::Sale, [](TFrmSales &) { QFAIL("sale on an empty table"); });
    TFrmSales s;
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 0"));
    s.btnCounsellClick();
    s.saleAction();
    QTest::keyClick(s.DBGrid, Qt::Key_Return);
    focusIn(s.DBGrid);
    s.btnEditClick();
    QVERIFY(m_env->prompt()->shown.isEmpty());
    // "신규" still works.
    m_env->prompt()->answer(QStringLiteral("첫손님")).onDialog([](QDialog *d) {
        static_cast<TFrmGoInput *>(d)->btnOk->click();
        return int(QDialog::Accepted);
    });
    s.btnInsertClick();
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 1"));
    QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
}

void TstSalesScreen::newCustomerFromNamePrompt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // -1 no question expected, 0 No, 1 Yes
    QTest::addColumn<bool>("added");
    QTest::newRow("new name") << "이영희" << -1 << true;
    QTest::newRow("same name, register anyway") << "김철수" << 1 << true;
    QTest::newRow("same name, other letter case, register") << "PARK" << 1 << true;
    QTest::newRow("same name, do not register") << "김철수" << 0 << false;
}

void TstSalesScreen::newCustomerFromNamePrompt()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, added);
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("김철수")));
    m_env->addCustomer(customer(QStringLiteral("00002"), QStringLiteral("park")));
    TFrmSales s;
    ScriptedPrompt *p = m_env->prompt();
    p->answer(typed);
    if (answer == 1)
        p->yes();
    else if (answer == 0)
        p->no();
    QString shownName, shownGono;
    if (added)
        p->onDialog([&](QDialog *d) {
            auto *in = qobject_cast<TFrmGoInput *>(d);
            if (!in)
                return int(QDialog::Rejected);
            shownName = in->edName->text();
            shownGono = in->edGono->text();
            in->edTel1->setText(QStringLiteral("02-123-4567"));
            in->btnOk->click();
            return int(QDialog::Accepted);
        });
    QTest::keyClick(s.DBGrid, Qt::Key_Insert);

    QCOMPARE(p->shown.first().kind, QStringLiteral("input"));
    QCOMPARE(p->shown.first().title, QStringLiteral("신규고객등록"));
    QCOMPARE(p->shown.first().text, QStringLiteral("성명을 입력하세요"));
    QCOMPARE(p->sawText(QStringLiteral("같은 이름이 이미 있습니다.\r\r 등록하시겠습니까?")), answer >= 0);
    QCOMPARE(s.newCustomerName(), typed);
    QCOMPARE(p->unusedAnswers(), 0);
    const int total = count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\""));
    QCOMPARE(total, added ? 3 : 2);
    if (!added)
        return;
    QCOMPARE(shownName, typed);
    QCOMPARE(shownGono, QStringLiteral("00003"));
    const QSqlRecord r = customerRow(m_env->db(), QStringLiteral("00003"));
    QCOMPARE(r.value("gName").toString(), typed);
    QCOMPARE(r.value("Tel1").toString(), QStringLiteral("02-123-4567"));
    QCOMPARE(r.value("gLevel").toString(), QStringLiteral("실버"));
    QCOMPARE(r.value("FirstDate").toString(), QStringLiteral("2005-05-10"));
    QCOMPARE(r.value("BirthDay").toString(), QString());
    QCOMPARE(Dm->currentGono(), QStringLiteral("00003"));
    QCOMPARE(listGono(s), QStringLiteral("00003"));
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 3"));
    QCOMPARE(s.edTel1->text(), QStringLiteral("02-123-4567"));
}

void TstSalesScreen::newCustomerCancelled_data()
{
    QTest::addColumn<bool>("atPrompt");
    QTest::newRow("name prompt cancelled") << true;
    QTest::newRow("entry dialog cancelled") << false;
}

void TstSalesScreen::newCustomerCancelled()
{
    QFETCH(bool, atPrompt);
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("김철수")));
    TFrmSales s;
    if (atPrompt) {
        m_env->prompt()->cancelInput();
    } else {
        m_env->prompt()->answer(QStringLiteral("이영희")).onDialog([](QDialog *d) {
            auto *in = static_cast<TFrmGoInput *>(d);
            in->edTel1->setText(QStringLiteral("02-000-0000"));
            QTest::keyClick(in->edTel1, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
    }
    s.btnInsertClick();
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 1);
    QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
    QCOMPARE(dialogsShown(m_env->prompt()), atPrompt ? 0 : 1);
}

void TstSalesScreen::nonNumericLastNumberAddsNothing()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("김철수")));
    m_env->addCustomer(customer(QStringLiteral("X0002"), QStringLiteral("이상해")));
    TFrmSales s;
    m_env->prompt()->answer(QStringLiteral("이영희"));
    s.btnInsertClick();
    QCOMPARE(m_env->prompt()->shown.last().kind, QStringLiteral("error"));
    QVERIFY(m_env->prompt()->lastText().contains(QStringLiteral("X0002")));
    QCOMPARE(dialogsShown(m_env->prompt()), 0);
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 2);
}

void TstSalesScreen::newCustomerFromCardNumber()
{
    TFrmSales s;
    QString shownGono, shownName = QStringLiteral("?");
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        shownGono = in->edGono->text();
        shownName = in->edName->text();
        in->edName->setText(QStringLiteral("카드손님"));
        QTest::keyClick(in->edName, Qt::Key_F9);
        return int(QDialog::Accepted);
    });
    s.createCustomerFromCard(QStringLiteral("12345"));
    QCOMPARE(shownGono, QStringLiteral("12345"));
    QCOMPARE(shownName, QString());
    QCOMPARE(customerRow(m_env->db(), QStringLiteral("12345")).value("gName").toString(), QStringLiteral("카드손님"));
    QCOMPARE(Dm->currentGono(), QStringLiteral("12345"));
}

void TstSalesScreen::editAndPost()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("김철수"),
                                {{"Outpay", 1500.0}, {"gLevel", "골드"}, {"Sex", "남"}}));
    m_env->addCustomer(customer(QStringLiteral("00002"), QStringLiteral("이영희")));
    TFrmSales s;
    QVERIFY(s.locateCustomer(QStringLiteral("00001")));
    QString outpayShown, outpayEditing, levelShown;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        outpayShown = in->edOutpay->text();
        focusIn(in->edOutpay);
        outpayEditing = in->edOutpay->text();
        levelShown = in->cbLevel->currentText();
        in->edOutpay->setText(QStringLiteral("2,500"));
        in->edName->setText(QStringLiteral("김철수2"));
        in->edBirthDay->setDateText(QStringLiteral("1980-05-05"));
        in->cbBEm->setCurrentIndex(in->cbBEm->findText(QStringLiteral("양")));
        in->edMarryDay->setDateText(QStringLiteral("2001-11-11"));
        in->cbMEm->setCurrentIndex(in->cbMEm->findText(QStringLiteral("양")));
        in->cbSex->setCurrentIndex(in->cbSex->findText(QStringLiteral("여")));
        in->btnOk->click();
        return int(QDialog::Accepted);
    });
    focusIn(s.DBGrid);
    s.btnEditClick();
    QCOMPARE(outpayShown, QStringLiteral("1,500"));
    QCOMPARE(outpayEditing, QStringLiteral("1500"));
    QCOMPARE(levelShown, QStringLiteral("골드"));
    const QSqlRecord r = customerRow(m_env->db(), QStringLiteral("00001"));
    QCOMPARE(r.value("gName").toString(), QStringLiteral("김철수2"));
    QCOMPARE(r.value("Outpay").toDouble(), 2500.0);
    QCOMPARE(r.value("BirthDay").toString(), QStringLiteral("1980-05-05"));
    QCOMPARE(r.value("BEm").toString(), QStringLiteral("양"));
    QCOMPARE(r.value("YbirthDay").toString(), QStringLiteral("2005-05-05"));
    QCOMPARE(r.value("Nai").toInt(), 26);
    QCOMPARE(r.value("MarryDay").toString(), QStringLiteral("2001-11-11"));
    QCOMPARE(r.value("YMarryDay").toString(), QStringLiteral("2005-11-11"));
    QCOMPARE(r.value("Sex").toString(), QStringLiteral("여"));
    QCOMPARE(r.value("gLevel").toString(), QStringLiteral("골드"));
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 2);
    QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
    QCOMPARE(s.edOutpay->text(), QStringLiteral("2,500"));
    QCOMPARE(s.customerModel()->data(s.customerModel()->index(0, 1)).toString(), QStringLiteral("김철수2"));
}

void TstSalesScreen::badEntryKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("money not a number") << "edOutpay" << "12a" << "숫자만";
    QTest::newRow("name too long") << "edgName" << "가나다라마바사아자차카" << "너무 깁니다";
    QTest::newRow("half-typed birthday") << "edBirthDay" << "1980-05" << "생일";
    QTest::newRow("impossible anniversary") << "edMarryDay" << "2001-02-30" << "기념일";
}

void TstSalesScreen::badEntryKeepsDialogOpen()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, messagePart);
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("김철수"), {{"Outpay", 1500.0}}));
    TFrmSales s;
    bool stayedOpen = false;
    ScriptedPrompt::Shown refusal;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        in->findChild<QLineEdit *>(field)->setText(value);
        in->btnOk->click();
        stayedOpen = in->isVisible();
        refusal = m_env->prompt()->shown.last();
        // The typed change is thrown away only after one question.
        m_env->prompt()->yes();
        in->btnCancel->click();
        return int(QDialog::Rejected);
    });
    focusIn(s.DBGrid);
    s.btnEditClick();
    QVERIFY(stayedOpen);
    QCOMPARE(refusal.kind, QStringLiteral("error"));
    QVERIFY2(refusal.text.contains(messagePart), qPrintable(refusal.text));
    QCOMPARE(m_env->prompt()->lastText(), QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?"));
    const QSqlRecord r = customerRow(m_env->db(), QStringLiteral("00001"));
    QCOMPARE(r.value("gName").toString(), QStringLiteral("김철수"));
    QCOMPARE(r.value("Outpay").toDouble(), 1500.0);
}

void TstSalesScreen::renumber00007To00100()
{
    Database &db = m_env->db();
    for (const char *g : {"00005", "00007", "00009"})
        m_env->addCustomer(customer(QString::fromLatin1(g), QStringLiteral("손님") + QString::fromLatin1(g)));
    addPay(db, QStringLiteral("00007"), QStringLiteral("2005050100001"));
    addPay(db, QStringLiteral("00007"), QStringLiteral("2005050300002"), QStringLiteral("입금"));
    addSalesLine(db, QStringLiteral("00007"), QStringLiteral("2005050100001"), QStringLiteral("샴푸"));
    addYeyak(db, QStringLiteral("00007"), QStringLiteral("다음 주 예약"));
    addPay(db, QStringLiteral("00009"), QStringLiteral("2005050100003"));
    TFrmSales s;
    QVERIFY(s.locateCustomer(QStringLiteral("00007")));
    QCOMPARE(listGono(s), QStringLiteral("00007"));

    QString oldShown, gonoAfter;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        in->edName->setText(QStringLiteral("칠번손님"));
        in->btnGonoEdit->click(); // posts, then asks for the number
        gonoAfter = in->edGono->text();
        in->btnOk->click();
        return int(QDialog::Accepted);
    });
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *ge = qobject_cast<TFrmGonoEdit *>(d);
        if (!ge)
            return int(QDialog::Rejected);
        oldShown = ge->edOld->text();
        ge->edNew->setText(QStringLiteral("00100"));
        ge->btnOk->click();
        return int(QDialog::Accepted);
    });
    focusIn(s.DBGrid);
    s.btnEditClick();

    QCOMPARE(oldShown, QStringLiteral("00007"));
    QCOMPARE(gonoAfter, QStringLiteral("00100"));
    QVERIFY(customerRow(db, QStringLiteral("00007")).isEmpty());
    QCOMPARE(customerRow(db, QStringLiteral("00100")).value("gName").toString(), QStringLiteral("칠번손님"));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = '00100'")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Sales\" WHERE \"Gono\" = '00100'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Yeyak\" WHERE \"Gono\" = '00100'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = '00009'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 3);
    // The customer stays current, with the transactions and consultation.
    QCOMPARE(Dm->currentGono(), QStringLiteral("00100"));
    QCOMPARE(listGono(s), QStringLiteral("00100"));
    QCOMPARE(Dm->DbPay->rowCount(), 2);
    QCOMPARE(Dm->DbYeyak->rowCount(), 1);
    QCOMPARE(Dm->DbYeyak->value(0, QStringLiteral("Bigo")).toString(), QStringLiteral("다음 주 예약"));
}

void TstSalesScreen::renumberRefused()
{
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00007"), QStringLiteral("칠번")));
    m_env->addCustomer(customer(QStringLiteral("00009"), QStringLiteral("구번")));
    addPay(db, QStringLiteral("00007"), QStringLiteral("2005050100001"));
    TFrmSales s;
    QVERIFY(s.locateCustomer(QStringLiteral("00007")));
    bool stayedOpen = false;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        in->btnGonoEdit->click();
        in->btnCancel->click();
        return int(QDialog::Rejected);
    });
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *ge = static_cast<TFrmGonoEdit *>(d);
        ge->edNew->setText(QStringLiteral("00009"));
        ge->btnOk->click();
        stayedOpen = ge->isVisible();
        ge->btnCancel->click();
        return int(QDialog::Rejected);
    });
    focusIn(s.DBGrid);
    s.btnEditClick();
    QVERIFY(stayedOpen);
    QVERIFY(m_env->prompt()->sawText(QStringLiteral("이미 있는 번호입니다.\r\r다른 번호를 입력하세요")));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" = '00007'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" = '00009'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = '00007'")), 1);
    QCOMPARE(Dm->currentGono(), QStringLiteral("00007"));
}

void TstSalesScreen::renumberedNewCustomerWaitsForOk()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("김철수")));
    TFrmSales s;
    m_env->prompt()->answer(QStringLiteral("이영희"));
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        in->btnGonoEdit->click();
        in->btnCancel->click();
        return int(QDialog::Rejected);
    });
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *ge = static_cast<TFrmGonoEdit *>(d);
        ge->edNew->setText(QStringLiteral("77777"));
        ge->btnOk->click();
        return int(QDialog::Accepted);
    });
    s.btnInsertClick();
    // "변경" only put the number in the new row: the cancel leaves nothing.
    QVERIFY(customerRow(m_env->db(), QStringLiteral("77777")).isEmpty());
    QVERIFY(customerRow(m_env->db(), QStringLiteral("00002")).isEmpty());
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 1"));

    // With "확인" the new customer is stored under the number chosen.
    m_env->prompt()->answer(QStringLiteral("이영희"));
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *in = static_cast<TFrmGoInput *>(d);
        in->btnGonoEdit->click();
        in->btnOk->click();
        return in->result();
    });
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *ge = static_cast<TFrmGonoEdit *>(d);
        ge->edNew->setText(QStringLiteral("77777"));
        ge->btnOk->click();
        return int(QDialog::Accepted);
    });
    s.btnInsertClick();
    QCOMPARE(customerRow(m_env->db(), QStringLiteral("77777")).value("gName").toString(), QStringLiteral("이영희"));
    QVERIFY(customerRow(m_env->db(), QStringLiteral("00002")).isEmpty());
    QCOMPARE(Dm->currentGono(), QStringLiteral("77777"));
    QCOMPARE(listGono(s), QStringLiteral("77777"));
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 2"));
}

void TstSalesScreen::consultationAddedAndEdited()
{
    Database &db = m_env->db();
    db.insert(QStringLiteral("Damdang"), {{"dName", "박담당"}});
    db.insert(QStringLiteral("Damdang"), {{"dName", "최상담"}});
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    TFrmSales s;
    QString gdate, ydate, gono, name;
    QStringList staff;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *y = static_cast<TFrmYeyak *>(d);
        gdate = y->edGDate->dateText();
        ydate = y->edYDate->dateText();
        gono = y->edGono->text();
        name = y->edName->text();
        for (int i = 0; i < y->cbDamdang->count(); ++i)
            staff << y->cbDamdang->itemText(i);
        y->edYDate->setDateText(QStringLiteral("2005-05-20"));
        y->cbDamdang->setCurrentIndex(y->cbDamdang->findText(QStringLiteral("최상담")));
        y->edBigo->setText(QStringLiteral("파마 상담"));
        y->btnOk->click();
        return int(QDialog::Accepted);
    });
    s.btnCounsellClick();
    QCOMPARE(gdate, QStringLiteral("2005-05-10"));
    QCOMPARE(ydate, QStringLiteral("2005-05-10"));
    QCOMPARE(gono, QStringLiteral("00001"));
    QCOMPARE(name, QStringLiteral("홍길동"));
    QCOMPARE(staff, (QStringList{"", "박담당", "최상담"}));
    auto rows = db.records(QStringLiteral("SELECT * FROM \"Yeyak\""));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Gono").toString(), QStringLiteral("00001"));
    QCOMPARE(rows[0].value("GDate").toString(), QStringLiteral("2005-05-10"));
    QCOMPARE(rows[0].value("YDate").toString(), QStringLiteral("2005-05-20"));
    QCOMPARE(rows[0].value("Damdang").toString(), QStringLiteral("최상담"));
    QCOMPARE(rows[0].value("Bigo").toString(), QStringLiteral("파마 상담"));
    QCOMPARE(Dm->DbYeyak->rowCount(), 1);

    // Edited from the consultation list.
    QString shownBigo;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *y = static_cast<TFrmYeyak *>(d);
        shownBigo = y->edBigo->text();
        y->edBigo->setText(QStringLiteral("염색으로 변경"));
        y->btnOk->click();
        return int(QDialog::Accepted);
    });
    focusIn(s.DBGrid3);
    s.btnEditClick();
    QCOMPARE(shownBigo, QStringLiteral("파마 상담"));
    rows = db.records(QStringLiteral("SELECT * FROM \"Yeyak\""));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Bigo").toString(), QStringLiteral("염색으로 변경"));
    QCOMPARE(rows[0].value("YDate").toString(), QStringLiteral("2005-05-20"));
    QCOMPARE(Dm->DbYeyak->value(0, QStringLiteral("Bigo")).toString(), QStringLiteral("염색으로 변경"));
}

void TstSalesScreen::consultationCloseBoxDiscards()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    addYeyak(m_env->db(), QStringLiteral("00001"), QStringLiteral("원래 내용"));
    TFrmSales s;
    // A new one closed by the close box is not saved.
    m_env->prompt()->onDialog([](QDialog *d) {
        static_cast<TFrmYeyak *>(d)->edBigo->setText(QStringLiteral("버림"));
        d->close();
        return int(QDialog::Rejected);
    });
    s.btnCounsellClick();
    // A change closed by the close box is not saved either.
    m_env->prompt()->onDialog([](QDialog *d) {
        static_cast<TFrmYeyak *>(d)->edBigo->setText(QStringLiteral("버림"));
        d->close();
        return int(QDialog::Rejected);
    });
    focusIn(s.DBGrid3);
    s.btnEditClick();
    const auto rows = m_env->db().records(QStringLiteral("SELECT \"Bigo\" FROM \"Yeyak\""));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(0).toString(), QStringLiteral("원래 내용"));
    QCOMPARE(dialogsShown(m_env->prompt()), 2);
}

void TstSalesScreen::editWithFocusOnTransactionsDoesNothing()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    addPay(m_env->db(), QStringLiteral("00001"), QStringLiteral("2005050100001"));
    TFrmSales s;
    focusIn(s.DBGrid2);
    s.btnEditClick();
    QVERIFY(m_env->prompt()->shown.isEmpty());
    // The consultation list without rows does nothing either.
    focusIn(s.DBGrid3);
    s.btnEditClick();
    QVERIFY(m_env->prompt()->shown.isEmpty());
}

void TstSalesScreen::deleteFollowsLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("canDelete");
    QTest::newRow("master") << kLevelMaster << true;
    QTest::newRow("restricted") << kLevelRestricted << false;
}

void TstSalesScreen::deleteFollowsLevel()
{
    QFETCH(QString, level);
    QFETCH(bool, canDelete);
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    int deletes = 0;
    TFrmSales::setActionHandler(TFrmSales::Action::Delete, [&deletes](TFrmSales &) { ++deletes; });
    Session::CurrentLevel = level;
    TFrmSales s;
    s.FormActivate();
    QCOMPARE(s.btnDelete->isEnabled(), canDelete);
    QTest::keyClick(s.DBGrid, Qt::Key_Delete);
    QTest::keyClick(s.DBGrid2, Qt::Key_Delete);
    s.btnDeleteClick();
    QCOMPARE(deletes, canDelete ? 3 : 0);
}

void TstSalesScreen::activationRerunsAfterEachDialog()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    int setups = 0;
    TFrmSales::setActionHandler(TFrmSales::Action::DeviceSetup, [&setups](TFrmSales &) { ++setups; });
    TFrmSales::setActionHandler(TFrmSales::Action::Delete, [](TFrmSales &) {});
    TFrmSales s;
    s.FormActivate();
    QVERIFY(s.btnDelete->isEnabled());
    const int before = setups;
    // The level changes while the search dialog is open: the screen's
    // activation after the dialog applies it.
    m_env->prompt()->onDialog([](QDialog *d) {
        Session::CurrentLevel = kLevelRestricted;
        d->reject();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(s.DBGrid, Qt::Key_Space);
    QCOMPARE(m_env->prompt()->shown.last().text, QStringLiteral("고객찾기"));
    QVERIFY(setups > before);
    QVERIFY(!s.btnDelete->isEnabled());
    QVERIFY(s.windowState() & Qt::WindowMaximized);
    // A consultation dialog re-runs it too.
    const int afterFind = setups;
    m_env->prompt()->onDialog([](QDialog *d) {
        d->reject();
        return int(QDialog::Rejected);
    });
    s.btnCounsellClick();
    QVERIFY(setups > afterFind);
}

void TstSalesScreen::transactionDetail()
{
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    addPay(db, QStringLiteral("00001"), QStringLiteral("2005050100001"), QStringLiteral("판매"), QStringLiteral("2005-05-01"));
    addPay(db, QStringLiteral("00001"), QStringLiteral("2005050200001"), QStringLiteral("입금"), QStringLiteral("2005-05-02"));
    addSalesLine(db, QStringLiteral("00001"), QStringLiteral("2005050100001"), QStringLiteral("샴푸"));
    addSalesLine(db, QStringLiteral("00001"), QStringLiteral("2005050100001"), QStringLiteral("린스"));
    TFrmSales s;
    s.resize(1000, 800);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    // Newest first: row 0 is the payment, which has no lines.
    QCOMPARE(Dm->DbPay->value(0, QStringLiteral("Gjong")).toString(), QStringLiteral("입금"));
    s.DBGrid2->setCurrentIndex(Dm->DbPay->index(0, 1));
    QTest::keyClick(s.DBGrid2, Qt::Key_Return);
    QCOMPARE(dialogsShown(m_env->prompt()), 0);

    int lines = -1;
    QStringList captions;
    QPoint topLeft;
    bool closedByDoubleClick = false;
    m_env->prompt()->onDialog([&](QDialog *d) {
        auto *ds = qobject_cast<TFrmDetailSales *>(d);
        lines = ds->DBGrid1->model()->rowCount();
        captions = visibleCaptions(ds->DBGrid1);
        topLeft = ds->geometry().topLeft();
        // A double-click in the list closes it.
        const int nameCol = static_cast<QSqlQueryModel *>(ds->DBGrid1->model())->record().indexOf(QStringLiteral("SangName"));
        const QRect cell = ds->DBGrid1->visualRect(ds->DBGrid1->model()->index(0, nameCol));
        QTest::mouseClick(ds->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(ds->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        closedByDoubleClick = !ds->isVisible();
        return int(QDialog::Rejected);
    });
    // Double-click on the sale row opens its lines.
    const QRect saleCell = s.DBGrid2->visualRect(Dm->DbPay->index(1, 1));
    QTest::mouseClick(s.DBGrid2->viewport(), Qt::LeftButton, {}, saleCell.center());
    QTest::mouseDClick(s.DBGrid2->viewport(), Qt::LeftButton, {}, saleCell.center());
    QVERIFY(!m_env->prompt()->shown.isEmpty());
    QCOMPARE(m_env->prompt()->shown.last().text, QStringLiteral("판매 원장"));
    QCOMPARE(lines, 2);
    QCOMPARE(captions, (QStringList{"구분", "거래일", "요일", "시간", "상품코드", "바코드", "상품명", "입고단가", "판매단가",
                                    "수량", "할인금액", "판매금액"}));
    QCOMPARE(topLeft.x(), 10);
    QVERIFY(closedByDoubleClick);
    QVERIFY(!m_env->prompt()->unusedAnswers());
}

void TstSalesScreen::readerBufferAndKeys()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동")));
    addYeyak(m_env->db(), QStringLiteral("00001"), QStringLiteral("상담"));
    TFrmSales s;
    QSignalSpy readings(&s, &TFrmSales::readingComplete);
    QTest::keyClicks(s.DBGrid, QStringLiteral("000"));
    QTest::keyClicks(s.DBGrid3, QStringLiteral("12"));
    QTest::keyClicks(s.DBGrid2, QStringLiteral("99")); // ignored in the transaction list
    QCOMPARE(s.readerBuffer(), QStringLiteral("00012"));
    // No customer 00012: registration is offered (and declined here).
    m_env->prompt()->no();
    QTest::keyClick(s.DBGrid, Qt::Key_Return);
    QCOMPARE(readings.size(), 1);
    QCOMPARE(readings.first().first().toString(), QStringLiteral("00012"));
    QVERIFY(s.readerBuffer().isEmpty());
    QCOMPARE(m_env->prompt()->texts(),
             QStringList{QStringLiteral("카드번호 : 00012\r\r등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?..")});

    // Insert asks for a name, Esc closes.
    m_env->prompt()->cancelInput();
    QTest::keyClick(s.DBGrid3, Qt::Key_Insert);
    QCOMPARE(m_env->prompt()->lastText(), QStringLiteral("성명을 입력하세요"));
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QTest::keyClick(s.DBGrid, Qt::Key_Escape);
    QVERIFY(!s.isVisible());
    QCOMPARE(s.result(), int(QDialog::Rejected));
}

void TstSalesScreen::logPaneFollowsLabels()
{
    TFrmSales s;
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QVERIFY(!s.Memo->isVisible());
    QTest::mouseClick(s.lbOutpay, Qt::LeftButton);
    QVERIFY(s.Memo->isVisible());
    QTest::mouseClick(s.lbBonusJanPay, Qt::LeftButton);
    QVERIFY(!s.Memo->isVisible());
}

void TstSalesScreen::findMovesTheScreen()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동"), {{"HandPhone", "010-1111-2222"}}));
    m_env->addCustomer(customer(QStringLiteral("00002"), QStringLiteral("김영수"), {{"HandPhone", "010-3333-4444"}}));
    addPay(m_env->db(), QStringLiteral("00002"), QStringLiteral("2005050100001"));
    TFrmSales s;
    QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *f = static_cast<TFrmGoFind *>(d);
        f->setCriterion(1);
        f->edFind->setText(QStringLiteral("3333"));
        QTest::keyClick(f->edFind, Qt::Key_Return);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    s.btnFindClick();
    QCOMPARE(Dm->currentGono(), QStringLiteral("00002"));
    QCOMPARE(listGono(s), QStringLiteral("00002"));
    QCOMPARE(s.edHandPhone->text(), QStringLiteral("010-3333-4444"));
    QCOMPARE(Dm->DbPay->rowCount(), 1);
}

void TstSalesScreen::customerListReadsLazily()
{
    Database &db = m_env->db();
    {
        Transaction tx(db);
        // Entered out of number order, so the list order is the index's.
        for (int i = 0; i < 2000; ++i) {
            const int n = (i * 7919) % 2000 + 1;
            db.insert(QStringLiteral("Gomast"), {{"Gono", QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))},
                                                 {"gName", QStringLiteral("고객%1").arg(n)},
                                                 {"Nai", n % 90}});
        }
        tx.commit();
    }
    TFrmSales s;
    s.resize(1000, 800);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 2,000"));
    // 16 pages in all; the first screen reads a few of them.
    QVERIFY2(s.customerModel()->pagesRead() <= 4, qPrintable(QString::number(s.customerModel()->pagesRead())));
    QCOMPARE(listGono(s), QStringLiteral("00001"));

    const int before = s.customerModel()->pagesRead();
    QVERIFY(s.locateCustomer(QStringLiteral("01777")));
    QCoreApplication::processEvents();
    QCOMPARE(listGono(s), QStringLiteral("01777"));
    QCOMPARE(s.DBGrid->currentIndex().row(), 1776);
    QVERIFY(s.customerModel()->pagesRead() - before <= 3);
    QCOMPARE(s.customerModel()->data(s.customerModel()->index(1776, 1)).toString(), QStringLiteral("고객1777"));
    // Walking the list with the arrow keys makes each customer current.
    QTest::keyClick(s.DBGrid, Qt::Key_Down);
    QCOMPARE(Dm->currentGono(), QStringLiteral("01778"));
    QTest::keyClick(s.DBGrid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Dm->currentGono(), QStringLiteral("02000"));

    // A customer added by another screen is found and shown all the same.
    db.insert(QStringLiteral("Gomast"), {{"Gono", "00000"}, {"gName", "새손님"}});
    QVERIFY(s.locateCustomer(QStringLiteral("00000")));
    QCOMPARE(listGono(s), QStringLiteral("00000"));
    QCOMPARE(s.headCountText(), QStringLiteral("인원 : 2,001"));
}

QTEST_MAIN(TstSalesScreen)
#include "tst_salesscreen.moc"
