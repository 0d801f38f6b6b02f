// Public holidays by year: lunar ones resolved, the eve of 설날, red years
// of the days that changed, substitute days; and the day labels of the
// schedule's month grid.
#include "calendar/LegalHolidays.h"

#include <QTest>

class TestLegalHolidays : public QObject
{
    Q_OBJECT
private:
    static QStringList redDays(int year)
    {
        QStringList r;
        for (const LegalHolidays::Day &d : LegalHolidays::ofYear(year))
            if (d.red)
                r << d.date.toString(QStringLiteral("MM-dd")) + (d.substitute ? QStringLiteral("*") : QString());
        return r;
    }

private slots:
    // Published red days (* marks a substitute day), elections and
    // one-off holidays included.
    void redDaysOfYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("days");
        QTest::newRow("2004") << 2004
                              << "01-01 01-21 01-22 01-23 03-01 04-05 04-15 05-05 05-26 06-06 07-17 08-15 09-27 09-28 09-29 10-03 12-25";
        // 2013: 설 on Sat-Mon, no substitute yet; 한글날 red again.
        QTest::newRow("2013") << 2013
                              << "01-01 02-09 02-10 02-11 03-01 05-05 05-17 06-06 08-15 09-18 09-19 09-20 10-03 10-09 12-25";
        QTest::newRow("2017") << 2017
                              << "01-01 01-27 01-28 01-29 01-30* 03-01 05-03 05-05 05-09 06-06 08-15 10-02 10-03 10-03 10-04 10-05 10-06* 10-09 12-25";
        QTest::newRow("2021") << 2021
                              << "01-01 02-11 02-12 02-13 03-01 05-05 05-19 06-06 08-15 08-16* 09-20 09-21 09-22 10-03 10-04* 10-09 10-11* 12-25";
        QTest::newRow("2023") << 2023
                              << "01-01 01-21 01-22 01-23 01-24* 03-01 05-05 05-27 05-29* 06-06 08-15 09-28 09-29 09-30 10-02 10-03 10-09 12-25";
        QTest::newRow("2024") << 2024
                              << "01-01 02-09 02-10 02-11 02-12* 03-01 04-10 05-05 05-06* 05-15 06-06 08-15 09-16 09-17 09-18 10-01 10-03 10-09 12-25";
        // 2025: 어린이날 and 석가탄신일 on one Monday give one substitute day.
        QTest::newRow("2025") << 2025
                              << "01-01 01-27 01-28 01-29 01-30 03-01 03-03* 05-05 05-05 05-06* 06-03 06-06 08-15 10-03 10-05 10-06 10-07 10-08* 10-09 12-25";
        QTest::newRow("2027") << 2027
                              << "01-01 02-06 02-07 02-08 02-09* 03-01 05-05 05-13 06-06 08-15 08-16* 09-14 09-15 09-16 10-03 10-04* 10-09 10-11* 12-25 12-27*";
    }
    void redDaysOfYear()
    {
        QFETCH(int, year);
        QFETCH(QString, days);
        QCOMPARE(redDays(year).join(' '), days);
    }

    // Elections and days declared off once: red in their year only, named,
    // and never a substitute day's place.
    void oneOffDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("광복 70주년, lunar 7.1") << QDate(2015, 8, 14) << "임시공휴일 7.1";
        QTest::newRow("대선 2017") << QDate(2017, 5, 9) << "대통령선거일";
        QTest::newRow("추석 앞 2017") << QDate(2017, 10, 2) << "임시공휴일";
        QTest::newRow("2020") << QDate(2020, 8, 17) << "임시공휴일";
        QTest::newRow("대선 2022") << QDate(2022, 3, 9) << "대통령선거일";
        QTest::newRow("지방선거 2022") << QDate(2022, 6, 1) << "지방선거일";
        QTest::newRow("2023") << QDate(2023, 10, 2) << "임시공휴일";
        QTest::newRow("총선 2024") << QDate(2024, 4, 10) << "국회의원선거일";
        QTest::newRow("국군의날 2024") << QDate(2024, 10, 1) << "국군의날 임시공휴일";
        QTest::newRow("대선 2025") << QDate(2025, 6, 3) << "대통령선거일";
    }
    void oneOffDays()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        LegalHolidays h;
        const LegalHolidays::Label l = h.label(date);
        QCOMPARE(l.text, text);
        QVERIFY(l.red);
        // Only in its own year.
        for (const LegalHolidays::Day &d : LegalHolidays::ofYear(date.year() + 1))
            QVERIFY(d.date.addYears(-1) != date || !text.contains(d.name) || d.name == "국군의날");
    }

    void redYearsOfChangedDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("red");
        QTest::newRow("제헌절 2007") << QDate(2007, 7, 17) << "제헌절" << true;
        QTest::newRow("제헌절 2008") << QDate(2008, 7, 17) << "제헌절" << false;
        QTest::newRow("한글날 1990") << QDate(1990, 10, 9) << "한글날" << true;
        QTest::newRow("한글날 2012") << QDate(2012, 10, 9) << "한글날" << false;
        QTest::newRow("한글날 2013") << QDate(2013, 10, 9) << "한글날" << true;
        QTest::newRow("식목일 2006") << QDate(2006, 4, 5) << "식목일" << false;
        QTest::newRow("어버이날") << QDate(2023, 5, 8) << "어버이날" << false;
    }
    void redYearsOfChangedDays()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QFETCH(bool, red);
        LegalHolidays h;
        const LegalHolidays::Label l = h.label(date);
        QCOMPARE(l.text, name);
        QCOMPARE(l.red, red);
    }

    // The cell labels: names, then the lunar month.day on lunar 1, 10, 20.
    void labels_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("2004 설날") << QDate(2004, 1, 22) << "설날 1.1" << true;
        QTest::newRow("2004 lunar 1-2") << QDate(2004, 1, 23) << "" << true;
        QTest::newRow("2004 eve, lunar 12-30") << QDate(2004, 1, 21) << "" << true;
        QTest::newRow("2004 lunar 12-29") << QDate(2004, 1, 20) << "" << false;
        QTest::newRow("2004 lunar 2-1") << QDate(2004, 2, 20) << "2.1" << false;
        QTest::newRow("2004 leap 2-1") << QDate(2004, 3, 21) << "윤 2.1" << false;
        QTest::newRow("2004 lunar 1-10") << QDate(2004, 1, 31) << "1.10" << false;
        QTest::newRow("2024 eve, lunar 12-30") << QDate(2024, 2, 9) << "" << true;
        QTest::newRow("2024 substitute") << QDate(2024, 2, 12) << "대체공휴일" << true;
        QTest::newRow("2024 lunar 12-29") << QDate(2024, 2, 8) << "" << false;
        QTest::newRow("2025 two names") << QDate(2025, 5, 5) << "어린이날 석가탄신일" << true;
        QTest::newRow("plain day") << QDate(2024, 6, 13) << "" << false;
    }
    void labels()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QFETCH(bool, red);
        LegalHolidays h;
        h.label(QDate(date.year() - 1, 6, 1)); // another year cached first
        const LegalHolidays::Label l = h.label(date);
        QCOMPARE(l.text, text);
        QCOMPARE(l.red, red);
    }
};

QTEST_GUILESS_MAIN(TestLegalHolidays)
#include "tst_legalholidays.moc"
