// The yearly birthday and anniversary roll-over: the rule per customer, the
// one-transaction pass over the customer table, and the dialog.
#include "customers/CustTestUtil.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "calendar/AnniversaryDate.h"
#include "calendar/BirthDayRollover.h"
#include "calendar/TFrmBirthDayCalcu.h"
#include "common/Clock.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <random>

namespace {

void setToday(int y, int m, int d)
{
    Clock::setFixed(QDateTime(QDate(y, m, d), QTime(10, 0)));
}

QSqlRecord customer(Database &db, const QString &gono)
{
    const QList<QSqlRecord> r = db.records("SELECT * FROM Gomast WHERE Gono=?", {gono});
    return r.isEmpty() ? QSqlRecord() : r.first();
}

// Every customer's fields as one text, to show a whole table is unchanged.
QStringList snapshot(Database &db)
{
    QStringList rows;
    for (const QSqlRecord &r : db.records("SELECT * FROM Gomast ORDER BY Num")) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << (r.isNull(i) ? QStringLiteral("<null>") : r.value(i).toString());
        rows << cells.join('|');
    }
    return rows;
}

QVariantMap person(const QString &gono, const QString &birth, const QString &bEm, const QString &marry = {},
                   const QString &mEm = {})
{
    return {{"Gono", gono}, {"gName", "고객" + gono}, {"BirthDay", birth}, {"BEm", bEm},
            {"MarryDay", marry}, {"MEm", mEm}, {"YbirthDay", "1999-01-01"}, {"YMarryDay", "1999-02-02"},
            {"Nai", 77}};
}

} // namespace

class TstBirthDayRollover : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void rule_data();
    void rule();
    void reusedAnswersEqualOneConversionEach_data();
    void reusedAnswersEqualOneConversionEach();
    void passUpdatesEveryCustomerInTableOrder();
    void leapMonthTodayWhateverTheOrder_data();
    void leapMonthTodayWhateverTheOrder();
    void failureMidPassLeavesEveryCustomerAsItWas();
    void emptyTableShowsDoneAtOnce();
    void dialogRunsThePassAndReportsDone();
    void dialogReportsADatabaseErrorAndChangesNothing();
};

void TstBirthDayRollover::cleanup()
{
    Clock::clearFixed();
}

void TstBirthDayRollover::rule_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<QString>("bEm");
    QTest::addColumn<QString>("marryDay");
    QTest::addColumn<QString>("mEm");
    QTest::addColumn<QString>("yBirthDay");
    QTest::addColumn<QString>("yMarryDay");
    QTest::addColumn<int>("nai"); // 77: the stored age left as it was

    QTest::newRow("solar birthday") << 2011 << "1970-05-10" << "양" << "" << "" << "2011-05-10" << "" << 42;
    QTest::newRow("solar 29 Feb, common year") << 2005 << "1980-02-29" << "양" << "" << "" << "2005-02-29" << ""
                                               << 26;
    QTest::newRow("lunar 02-13 in 2004") << 2004 << "1970-02-13" << "음" << "" << "" << "2004-03-03" << "" << 35;
    // This lunar year's 12-20 falls in 2005: the previous lunar year's is taken.
    QTest::newRow("lunar 12-20, previous lunar year")
        << 2004 << "1970-12-20" << "음" << "" << "" << "2004-01-11" << "" << 35;
    QTest::newRow("lunar anniversary") << 2004 << "1970-05-10" << "양" << "1995-08-15" << "음" << "2004-05-10"
                                       << "2004-09-28" << 35;
    QTest::newRow("empty kind clears anniversary")
        << 2004 << "1970-05-10" << "양" << "1995-10-03" << "" << "2004-05-10" << "" << 35;
    QTest::newRow("other kind: no date, age kept counting")
        << 2004 << "1970-05-10" << "X" << "1995-10-03" << "양" << "" << "2004-10-03" << 35;
    QTest::newRow("empty birthday keeps age") << 2004 << "" << "양" << "" << "양" << "" << "" << 77;
    QTest::newRow("invalid birthday keeps age") << 2004 << "1970-13-40" << "음" << "1995-02-30" << "양" << ""
                                                << "" << 77;
}

void TstBirthDayRollover::rule()
{
    QFETCH(int, year);
    QFETCH(QString, birthDay);
    QFETCH(QString, bEm);
    QFETCH(QString, marryDay);
    QFETCH(QString, mEm);
    QFETCH(QString, yBirthDay);
    QFETCH(QString, yMarryDay);
    QFETCH(int, nai);

    setToday(year, 6, 15);
    TestEnv env;
    env.addCustomer(person("00001", birthDay, bEm, marryDay, mEm));
    TSolarLunar converter(ClockToday);
    QCOMPARE(BirthDayRollover(env.db(), converter).run(), 1);

    const QSqlRecord r = customer(env.db(), "00001");
    QCOMPARE(r.value("YbirthDay").toString(), yBirthDay);
    QCOMPARE(r.value("YMarryDay").toString(), yMarryDay);
    QCOMPARE(r.value("Nai").toInt(), nai);
    QCOMPARE(r.value("BirthDay").toString(), birthDay); // the dates as entered stay
    QCOMPARE(r.value("MarryDay").toString(), marryDay);
}

void TstBirthDayRollover::reusedAnswersEqualOneConversionEach_data()
{
    QTest::addColumn<QDate>("today");
    QTest::newRow("2004, leap 2nd month") << QDate(2004, 3, 1);
    QTest::newRow("2017, leap 5th month") << QDate(2017, 3, 1);
    QTest::newRow("2023, on a day of the leap 2nd month") << QDate(2023, 4, 15);
    QTest::newRow("2024, no leap month") << QDate(2024, 3, 1);
}

void TstBirthDayRollover::reusedAnswersEqualOneConversionEach()
{
    QFETCH(QDate, today);
    Clock::setFixed(QDateTime(today, QTime(10, 0)));
    TestEnv env(false);

    // Every lunar month-day (that is also a valid date text) three times
    // over in a scrambled order, with solar and unknown kinds in between.
    QStringList dates;
    for (int round = 0; round < 3; ++round)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 30; ++d)
                if (QDate(1970, m, d).isValid())
                    dates << QDate(1970, m, d).toString("yyyy-MM-dd");
    std::mt19937 rng(today.year());
    std::shuffle(dates.begin(), dates.end(), rng);

    TSolarLunar converter(ClockToday);
    BirthDayRollover rollover(env.db(), converter);
    for (int i = 0; i < dates.size(); ++i) {
        const QString kind = i % 7 == 3 ? "양" : i % 11 == 5 ? "?" : "음";
        const auto expected = AnniversaryThisYear(dates[i], kind);
        const YearlyDates got = rollover.compute(dates[i], kind, {}, {});
        QCOMPARE(got.yBirthDay, expected.value_or(QString()));
    }
}

void TstBirthDayRollover::passUpdatesEveryCustomerInTableOrder()
{
    setToday(2004, 12, 1);
    TestEnv env;
    env.addCustomer(person("00003", "1970-02-13", "음"));
    env.addCustomer(person("00001", "1980-02-29", "양", "1999-12-20", "음"));
    env.addCustomer(person("00002", "", ""));
    TSolarLunar converter(ClockToday);

    QList<QPair<int, int>> steps;
    const int n = BirthDayRollover(env.db(), converter).run([&](int done, int total) {
        steps << qMakePair(done, total);
    });
    QCOMPARE(n, 3);
    // Written in one batch: progress is told once, at the end.
    QCOMPARE(steps, (QList<QPair<int, int>>{{3, 3}}));
    QCOMPARE(customer(env.db(), "00003").value("YbirthDay").toString(), QString("2004-03-03"));
    QCOMPARE(customer(env.db(), "00001").value("YbirthDay").toString(), QString("2004-02-29"));
    QCOMPARE(customer(env.db(), "00001").value("YMarryDay").toString(), QString("2004-01-11"));
    QCOMPARE(customer(env.db(), "00002").value("YbirthDay").toString(), QString());
    QCOMPARE(customer(env.db(), "00002").value("Nai").toInt(), 77);

    // Rerunning changes nothing.
    const QStringList once = snapshot(env.db());
    BirthDayRollover(env.db(), converter).run();
    QCOMPARE(snapshot(env.db()), once);
}

void TstBirthDayRollover::leapMonthTodayWhateverTheOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::newRow("02-25 first") << QStringList{"00001", "00002", "00003"};
    QTest::newRow("02-10 first") << QStringList{"00003", "00002", "00001"};
    QTest::newRow("solar between") << QStringList{"00002", "00001", "00003"};
}

void TstBirthDayRollover::leapMonthTodayWhateverTheOrder()
{
    // 2023-04-15 is a day of the leap 2nd month. Lunar 2nd-month birthdays
    // are in the ordinary 2nd month, whichever customer comes first.
    QFETCH(QStringList, order);
    setToday(2023, 4, 15);
    TestEnv env;
    const QHash<QString, QVariantMap> people{
        {"00001", person("00001", "1990-02-25", "음", "2000-02-01", "음")},
        {"00002", person("00002", "1985-04-15", "양")},
        {"00003", person("00003", "1980-02-10", "음")},
    };
    for (const QString &gono : order)
        env.addCustomer(people[gono]);
    TSolarLunar converter(ClockToday);
    QVERIFY(converter.IntercalaryMoon());
    QCOMPARE(BirthDayRollover(env.db(), converter).run(), 3);
    QCOMPARE(customer(env.db(), "00001").value("YbirthDay").toString(), QString("2023-03-16"));
    QCOMPARE(customer(env.db(), "00001").value("YMarryDay").toString(), QString("2023-02-20"));
    QCOMPARE(customer(env.db(), "00002").value("YbirthDay").toString(), QString("2023-04-15"));
    QCOMPARE(customer(env.db(), "00003").value("YbirthDay").toString(), QString("2023-03-01"));
}

void TstBirthDayRollover::failureMidPassLeavesEveryCustomerAsItWas()
{
    setToday(2004, 6, 15);
    TestEnv env;
    for (int i = 1; i <= 5; ++i)
        env.addCustomer(person(QString("%1").arg(i, 5, 10, QChar('0')), "1970-02-13", i % 2 ? "음" : "양"));
    const QStringList before = snapshot(env.db());
    // The database refuses the fourth customer's update: a failure in the
    // middle of the batch that holds every customer.
    custtest::refuseUpdates(env.db(), "Gomast", "OLD.\"Gono\" = '00004'", "disk I/O error");

    TSolarLunar converter(ClockToday);
    int reached = 0;
    try {
        BirthDayRollover(env.db(), converter).run([&](int done, int) { reached = done; });
        QFAIL("the pass should have stopped");
    } catch (const DbError &e) {
        QVERIFY(e.message().contains("disk I/O error"));
    }
    // Progress counts customers written: none was.
    QCOMPARE(reached, 0);
    QCOMPARE(snapshot(env.db()), before);
    QCOMPARE(env.db().transactionDepth(), 0);
}

void TstBirthDayRollover::emptyTableShowsDoneAtOnce()
{
    TestEnv env;
    TFrmBirthDayCalcu dlg(nullptr, env.dm());
    dlg.show();
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    QCOMPARE(env.prompt()->texts(), QStringList{"완료 되었습니다."});
    QVERIFY(!dlg.bar1->isVisible());
}

void TstBirthDayRollover::dialogRunsThePassAndReportsDone()
{
    setToday(2004, 6, 15);
    TestEnv env;
    env.addCustomer(person("00001", "1970-02-13", "음", "1990-03-01", ""));
    env.addCustomer(person("00002", "1970-05-10", "양"));
    env.dm()->DbGomast->open("SELECT * FROM Gomast ORDER BY Num");

    TFrmBirthDayCalcu dlg(nullptr, env.dm());
    QCOMPARE(dlg.windowTitle(), QString("금년 생일 정리"));
    QCOMPARE(dlg.btnOk->text(), QString("정리"));
    QCOMPARE(dlg.btnCancel->text(), QString("닫기"));
    dlg.show();
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);

    QCOMPARE(env.prompt()->texts(), QStringList{"완료 되었습니다."});
    QVERIFY(dlg.bar1->isVisible());
    QCOMPARE(dlg.bar1->maximum(), 2);
    QCOMPARE(dlg.bar1->value(), 2);
    QCOMPARE(customer(env.db(), "00001").value("YbirthDay").toString(), QString("2004-03-03"));
    QCOMPARE(customer(env.db(), "00001").value("YMarryDay").toString(), QString());
    // The shared customer view shows the new values.
    QueryModel *view = env.dm()->DbGomast;
    QCOMPARE(view->value(1, "YbirthDay").toString(), QString("2004-05-10"));

    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
}

void TstBirthDayRollover::dialogReportsADatabaseErrorAndChangesNothing()
{
    setToday(2004, 6, 15);
    TestEnv env;
    env.addCustomer(person("00001", "1970-02-13", "음"));
    env.addCustomer(person("00002", "1970-05-10", "양"));
    const QStringList before = snapshot(env.db());
    custtest::refuseUpdates(env.db(), "Gomast", "OLD.\"Gono\" = '00002'", "disk I/O error");

    TFrmBirthDayCalcu dlg(nullptr, env.dm());
    dlg.show();
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);

    QCOMPARE(env.prompt()->shown.size(), 1);
    QCOMPARE(env.prompt()->shown.first().kind, QString("error"));
    QVERIFY(!env.prompt()->sawText("완료 되었습니다."));
    QCOMPARE(snapshot(env.db()), before);
    QVERIFY(dlg.btnOk->isEnabled());
}

QTEST_MAIN(TstBirthDayRollover)
#include "tst_birthdayrollover.moc"
