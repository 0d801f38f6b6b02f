// A sale as the counter makes it: the customer screen with a customer
// current, Enter on the list, the greeting when the birthday is near, two
// barcodes scanned into the sale dialog, F9; the rows stored and the
// customer's fresh totals on the screen.
#include "CustTestUtil.h"
#include "customers/MoneyActions.h"
#include "customers/TFrmSales.h"
#include "sales/PendingCard.h"
#include "sales/PostingTestUtil.h"
#include "sales/TFrmSalesInPut.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace postingtest;

namespace {
int rowsOf(Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}
} // namespace

class TstSaleFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scanTwoBarcodesAndConfirm();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstSaleFlow::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(14, 25)));
    fillShop(m_env->db());
    // This year's birthday two days away, within the three days of EventChk.
    m_env->db().update(QStringLiteral("Gomast"), {{QStringLiteral("YbirthDay"), QStringLiteral("2004-03-09")}},
                       QStringLiteral("\"Gono\" = ?"), {QStringLiteral("00001")});
    m_env->dm()->updateSetup({{QStringLiteral("EventChk"), 3.0}});
    PendingCard::clear();
    InstallMoneyActions();
}

void TstSaleFlow::cleanup()
{
    for (auto a : {TFrmSales::Action::Sale, TFrmSales::Action::Saun, TFrmSales::Action::Inpay, TFrmSales::Action::Delete,
                   TFrmSales::Action::CardWriteBack})
        TFrmSales::setActionHandler(a, nullptr);
    m_env.reset();
    Clock::clearFixed();
}

void TstSaleFlow::scanTwoBarcodesAndConfirm()
{
    TFrmSales s;
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    QVERIFY(s.locateCustomer(QStringLiteral("00001")));
    QCOMPARE(s.edOutpay->text(), QStringLiteral("0"));

    // The card write-back runs after the dialog, on the fresh totals.
    QString seenByWriteBack;
    TFrmSales::setActionHandler(TFrmSales::Action::CardWriteBack, [&](TFrmSales &) {
        if (PendingCard::isPending())
            seenByWriteBack = Dm->currentCustomer().value(QStringLiteral("BonusJanPay")).toString();
    });
    ScriptedPrompt *prompt = m_env->prompt();
    prompt->onDialog([](QDialog *greeting) { return int(greeting->result()); });
    prompt->onDialog([](QDialog *dlg) {
        auto *sale = qobject_cast<TFrmSalesInPut *>(dlg);
        if (!sale)
            return int(QDialog::Rejected);
        for (const char *code : {"8800000000011", "8800000000028"}) {
            sale->edBarCode->setFocus();
            QTest::keyClicks(sale->edBarCode, QString::fromLatin1(code));
            QTest::keyClick(sale->edBarCode, Qt::Key_Return);
        }
        QTest::keyClick(sale->edBarCode, Qt::Key_F9);
        return sale->result();
    });
    s.DBGrid->setFocus();
    QTest::keyClick(s.DBGrid, Qt::Key_Return);

    QStringList dialogs;
    for (const auto &shown : prompt->shown)
        dialogs << shown.kind + QLatin1Char(' ') + shown.text;
    QCOMPARE(dialogs, QStringList({"dialog 축하", "dialog 상품 판매/반품"}));
    Database &db = m_env->db();
    QCOMPARE(rowsOf(db, QStringLiteral("Pay")), 1);
    QCOMPARE(rowsOf(db, QStringLiteral("Sales")), 2);
    QCOMPARE(rowsOf(db, QStringLiteral("SalesTmp")), 0);
    // 15,000 in cash at the silver 10 % earns 1,500 points.
    QCOMPARE(s.edOutpay->text(), QStringLiteral("15,000"));
    QCOMPARE(s.edBonusJanPay->text(), QStringLiteral("51,500"));
    QCOMPARE(s.edMiPay->text(), QStringLiteral("0"));
    QCOMPARE(s.edLastDate->text(), QStringLiteral("2004-03-07"));
    QCOMPARE(s.DBGrid2->model()->rowCount(), 1);
    QCOMPARE(seenByWriteBack, QStringLiteral("51500"));
}

QTEST_MAIN(TstSaleFlow)
#include "tst_saleflow.moc"
