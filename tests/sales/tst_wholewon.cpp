// The sale editor works line amounts and discounts out in whole won:
// the rounded figure shows before the line is taken, and a fraction typed
// is refused at "추가" with nothing taken.
#include "PostingTestUtil.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "common/Clock.h"
#include "sales/PendingCard.h"
#include "sales/TFrmSalesInPut.h"
#include "widgets/MoneyEdit.h"

#include <QPushButton>
#include <QTest>

using namespace postingtest;

namespace {
// Replaces the whole contents of an edit by typing: selecting all first makes the keys overwrite
// instead of append, and key events go through the edit as a user's would, which setText does not
// do.
void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}
} // namespace

class TstWholeWon : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each row, so every row starts from the same state: a fresh environment and shop
    // data, the clock pinned, the pending card emptied and no receipt printer.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(14, 25)));
        fillShop(m_env->db());
        PendingCard::clear();
        TFrmSalesInPut::setReceiptPrinter(nullptr);
    }
    void cleanup()
    {
        m_env.reset();
        Clock::clearFixed();
    }

    void roundedBeforeTaken_data()
    {
        QTest::addColumn<QString>("danga");
        QTest::addColumn<QString>("su");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<double>("discount"); // shown, and taken with the line
        // Worked figures: 999 × 3 = 2,997 at 15% is 449.55, rounded up to 450; 30 at 5% is 1.5,
        // taken away from zero to 2; 1,001 at 3.3% is 33.033, rounded down to 33; 2,500 × 4 at 5%
        // is exactly 500.
        QTest::newRow("449.55 up") << "999" << "3" << "15" << 450.0;
        QTest::newRow("half away from zero") << "30" << "1" << "5" << 2.0;
        QTest::newRow("below half down") << "1001" << "1" << "3.3" << 33.0;
        QTest::newRow("whole stays") << "2500" << "4" << "5" << 500.0;
    }
    void roundedBeforeTaken()
    {
        QFETCH(QString, danga);
        QFETCH(QString, su);
        QFETCH(QString, rate);
        QFETCH(double, discount);
        TFrmSalesInPut d(QStringLiteral("00001"));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.edSangName->setText(QStringLiteral("수제 비누"));
        typeInto(d.edDanga, danga);
        typeInto(d.edSu, su);
        typeInto(d.edDcRate, rate);
        // The rounded discount must already show in the discount edit before "추가" is pressed.
        QCOMPARE(d.edDcPay->value().toDouble(), discount);
        d.btnAdd->click();
        QCOMPARE(d.lines().size(), 1);
        QCOMPARE(d.lines()[0].dcPay, discount);
        // The line amount is checked against price times quantity, which is whole in every row
        // here.
        QCOMPARE(d.lines()[0].amount(), danga.toDouble() * su.toDouble());
    }

    void fractionTypedRefused_data()
    {
        QTest::addColumn<QString>("danga");
        QTest::addColumn<QString>("dcPay");
        QTest::addColumn<QString>("message");
        QTest::newRow("unit price 999.6") << "999.6" << "" << "'판매단가'은(는) 원 단위로 입력하세요";
        QTest::newRow("discount 0.4 typed") << "1000" << "0.4" << "'할인금액'은(는) 원 단위로 입력하세요";
    }
    void fractionTypedRefused()
    {
        QFETCH(QString, danga);
        QFETCH(QString, dcPay);
        QFETCH(QString, message);
        TFrmSalesInPut d(QStringLiteral("00001"));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.edSangName->setText(QStringLiteral("비누"));
        typeInto(d.edDanga, danga);
        typeInto(d.edSu, QStringLiteral("1"));
        // An empty discount column types nothing there, so that row tests the unit price alone.
        if (!dcPay.isEmpty())
            typeInto(d.edDcPay, dcPay);
        d.btnAdd->click();
        // The prompt's last text must name the refused field; on failure the actual text is
        // printed.
        QVERIFY2(m_env->prompt()->lastText().contains(message), qPrintable(m_env->prompt()->lastText()));
        QVERIFY(d.lines().isEmpty());
        // A refusal must also leave the temporary sales table empty, not only the on-screen list.
        QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT count(*) FROM \"SalesTmp\"")).toInt(), 0);
    }

private:
    std::unique_ptr<TestEnv> m_env;
};

QTEST_MAIN(TstWholeWon)
#include "tst_wholewon.moc"
