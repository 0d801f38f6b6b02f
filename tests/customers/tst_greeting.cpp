// The event greeting before a sale: which dates are near, its texts, and the
// window shown by the customer screen before the sale dialog.
#include "CustTestUtil.h"
#include "customers/CustomerListModel.h"
#include "customers/EventGreeting.h"
#include "customers/TFrmMessage.h"
#include "customers/TFrmSales.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QTest>

using namespace custtest;

class TstGreeting : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nearness_data();
    void nearness();
    void secondLine_data();
    void secondLine();
    void greetingWindowBeforeSale_data();
    void greetingWindowBeforeSale();
};

void TstGreeting::cleanup()
{
    Clock::clearFixed();
    TFrmSales::setActionHandler(TFrmSales::Action::Sale, nullptr);
}

void TstGreeting::nearness_data()
{
    QTest::addColumn<int>("eventChk");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("marry");
    QTest::addColumn<bool>("birthNear");
    QTest::addColumn<bool>("marryNear");
    // Today is 2005-05-10 in every row.
    QTest::newRow("3 days before") << 3 << "2005-05-07" << "" << true << false;
    QTest::newRow("3 days after") << 3 << "2005-05-13" << "" << true << false;
    QTest::newRow("4 days before") << 3 << "2005-05-06" << "" << false << false;
    QTest::newRow("4 days after") << 3 << "2005-05-14" << "" << false << false;
    QTest::newRow("EventChk 0 on the day") << 0 << "2005-05-10" << "2005-05-10" << true << true;
    QTest::newRow("EventChk 0 the day after") << 0 << "2005-05-11" << "2005-05-09" << false << false;
    QTest::newRow("anniversary only") << 3 << "2005-08-01" << "2005-05-12" << false << true;
    QTest::newRow("empty anniversary") << 365 << "" << "" << false << false;
    QTest::newRow("not a date") << 3 << "2005-05-1x" << "    -  -  " << false << false;
    QTest::newRow("negative EventChk") << -1 << "2005-05-10" << "" << false << false;
    // Only this year's dates count: 2 January of next year is far away.
    QTest::newRow("year boundary") << 10 << "2005-01-02" << "" << false << false;
}

void TstGreeting::nearness()
{
    QFETCH(int, eventChk);
    QFETCH(QString, birth);
    QFETCH(QString, marry);
    QFETCH(bool, birthNear);
    QFETCH(bool, marryNear);
    const EventGreeting::Near n = EventGreeting::check(birth, marry, QDate(2005, 5, 10), eventChk);
    QCOMPARE(n.birthday, birthNear);
    QCOMPARE(n.anniversary, marryNear);
    QCOMPARE(n.any(), birthNear || marryNear);
}

void TstGreeting::secondLine_data()
{
    QTest::addColumn<bool>("birth");
    QTest::addColumn<bool>("marry");
    QTest::addColumn<QString>("expected");
    QTest::newRow("birthday") << true << false << "생일[2005-05-09] 을 축하드립니다.";
    QTest::newRow("anniversary") << false << true << "기념일[2005-05-11] 을 축하드립니다.";
    QTest::newRow("both") << true << true << "생일[2005-05-09] 과\r기념일[2005-05-11] 를 축하드립니다.";
    QTest::newRow("neither") << false << false << "";
}

void TstGreeting::secondLine()
{
    QFETCH(bool, birth);
    QFETCH(bool, marry);
    QFETCH(QString, expected);
    EventGreeting::Near n;
    n.birthday = birth;
    n.anniversary = marry;
    QCOMPARE(EventGreeting::secondLine(n, QStringLiteral("2005-05-09"), QStringLiteral("2005-05-11")), expected);
    QCOMPARE(EventGreeting::firstLine(QStringLiteral("홍길동")), QStringLiteral("홍길동님의"));
}

void TstGreeting::greetingWindowBeforeSale_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("marry");
    QTest::addColumn<QString>("line2"); // empty: no greeting
    QTest::newRow("birthday") << "2005-05-11" << "" << "생일[2005-05-11] 을 축하드립니다.";
    QTest::newRow("anniversary") << "2005-09-01" << "2005-05-09" << "기념일[2005-05-09] 을 축하드립니다.";
    QTest::newRow("both") << "2005-05-10" << "2005-05-11"
                          << "생일[2005-05-10] 과\r기념일[2005-05-11] 를 축하드립니다.";
    QTest::newRow("none near") << "2005-06-01" << "" << "";
}

void TstGreeting::greetingWindowBeforeSale()
{
    QFETCH(QString, birth);
    QFETCH(QString, marry);
    QFETCH(QString, line2);
    TestEnv env;
    Clock::setFixed(QDateTime(QDate(2005, 5, 10), QTime(10, 0)));
    Dm->updateSetup({{QStringLiteral("EventChk"), 1}});
    env.addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동"),
                             {{"YbirthDay", birth}, {"YMarryDay", marry}}));
    QStringList order;
    TFrmSales::setActionHandler(TFrmSales::Action::Sale, [&order](TFrmSales &) { order << QStringLiteral("sale"); });
    QString shown1, shown2;
    bool borderless = false;
    if (!line2.isEmpty())
        env.prompt()->onDialog([&](QDialog *d) {
            auto *m = qobject_cast<TFrmMessage *>(d);
            if (!m)
                return int(QDialog::Rejected);
            order << QStringLiteral("greeting");
            shown1 = child<QLabel>(m, "lbLine1")->text();
            shown2 = child<QLabel>(m, "lbLine2")->text();
            borderless = m->windowFlags().testFlag(Qt::FramelessWindowHint);
            QTest::keyClick(m, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
    TFrmSales screen;
    QVERIFY(screen.btnSales->isEnabled());
    // Enter with nothing typed starts the sale for the selected customer.
    QTest::keyClick(screen.DBGrid, Qt::Key_Return);
    if (line2.isEmpty()) {
        QCOMPARE(order, QStringList{QStringLiteral("sale")});
        return;
    }
    QCOMPARE(order, (QStringList{QStringLiteral("greeting"), QStringLiteral("sale")}));
    QCOMPARE(shown1, QStringLiteral("홍길동님의"));
    QCOMPARE(shown2, QString(line2).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    QVERIFY(borderless);
}

QTEST_MAIN(TstGreeting)
#include "tst_greeting.moc"
