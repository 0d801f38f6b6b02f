// The converter component and its calendar arithmetic.
#include "calendar/SolarLunar.h"

#include <QtTest>

#include <chrono>

// Tests the solar–lunar converter as one QtTest class whose private slots each run as a test, most
// paired with a _data slot that fills a table of rows fetched by column name. The first group
// drives a TSolarLunar object through its text setters and string getters, with today injected as
// a fixed lambda so results never depend on the clock. The second group calls its static date,
// instant and cycle arithmetic directly. The toString overloads let QCOMPARE print SlDate and
// SlInstant on failure, and chronoDays gives a std::chrono day count that DaysBetween is checked
// against. These metatype declarations are what allow SlDate and SlInstant as data columns.
Q_DECLARE_METATYPE(SlDate)
Q_DECLARE_METATYPE(SlInstant)

char *toString(const SlDate &d)
{
    // QTest frees the returned buffer with delete[], and qstrdup allocates with new[], so
    // ownership passes to QTest.
    return qstrdup(TSolarLunar::DateText(d).c_str());
}

char *toString(const SlInstant &t)
{
    // Formats as the date text followed by zero-padded HH:MM, e.g. {2004, 2, 29, 23, 59} prints
    // "2004-02-29 23:59". qstrdup copies the UTF-8 bytes before the temporary QByteArray is
    // destroyed.
    return qstrdup(QString::asprintf("%s %02d:%02d", TSolarLunar::DateText(t.date()).c_str(), t.hour, t.minute)
                       .toUtf8()
                       .constData());
}

namespace {

QString q(const std::string &s)
{
    // The getters return std::string holding UTF-8, and fromStdString decodes UTF-8, so Hangul and
    // Han results compare equal to the QString literals in the tables.
    return QString::fromStdString(s);
}

SlDate date(int y, int m, int d)
{
    // Month and day are narrowed to int16_t without any range check, so tests can build
    // out-of-range days such as date(1996, 2, 4 + 28).
    return {y, static_cast<std::int16_t>(m), static_cast<std::int16_t>(d)};
}

TSolarLunar::TodayFn fixedToday(int y, int m, int d)
{
    // Captures by value, so the returned function yields the same date on every call;
    // creationUsesTheInjectedToday captures by reference instead to change it later.
    return [=] { return date(y, m, d); };
}

// Days from 1970-01-01 in the proleptic Gregorian calendar of the standard
// library: an independent count for years where no 4000-year rule applies.
long long chronoDays(int y, int m, int d)
{
    using namespace std::chrono;
    // Gives a negative count before 1970, e.g. chronoDays(1969, 12, 31) is -1, so differences of
    // two calls work across the epoch.
    return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}}
        .time_since_epoch()
        .count();
}

} // namespace

// QTest runs each private slot as a test in declaration order, running a slot named X_data first
// to build the rows for X.
class TestSolarLunar : public QObject
{
    Q_OBJECT

private slots:
    void solarDateFillsEveryOutput_data();
    void solarDateFillsEveryOutput();
    void lunarToSolar_data();
    void lunarToSolar();
    void leapMonthStarts_data();
    void leapMonthStarts();
    void holidays_data();
    void holidays();
    void newMoonsNearMidnight_data();
    void newMoonsNearMidnight();
    void onlyTheListedLeapMonths();
    void monthsOutsideOneToTwelveAreRefused_data();
    void monthsOutsideOneToTwelveAreRefused();
    void wrongLengthClearsTheOppositeDate();
    void nonNumericTextRaisesAndChangesNothing();
    void leapFlagCarriesOverToTheNextLunarDate();
    void onChangeFiresForEverySolarComputation();
    void creationUsesTheInjectedToday();
    void thisYearDate_data();
    void thisYearDate();
    void anniversaryIsNeverTheLeapMonth_data();
    void anniversaryIsNeverTheLeapMonth();

    void calendarRule_data();
    void calendarRule();
    void daysBetweenMatchesAnIndependentCount();
    void daysBetweenOverTheFourThousandRule();
    void dayOfYearCountsMonthAndDayZero();
    void instantBeforeIsExactMinuteArithmetic();
    void sexagenaryHourAndDayChange_data();
    void sexagenaryHourAndDayChange();
    void weekdayAndMansionOfTheEpoch();
    void normalizeDegrees_data();
    void normalizeDegrees();
};

// ---------------------------------------------------------------------------
// The component

void TestSolarLunar::solarDateFillsEveryOutput_data()
{
    QTest::addColumn<QString>("solar");
    QTest::addColumn<QStringList>("expected"); // lunar, leap, large, weekday, mansion, zStr1..7

    // One row checks all twelve outputs; the 2nd lunar month here is large, and the new moon and
    // full moon lines end with a trailing space.
    QTest::newRow("2004-03-03") << "2004-03-03"
                                << QStringList{"2004-02-13", "0", "1", "수요일", "진",
                                               "甲申년 丙寅월 辛巳일",
                                               "이번달 절입 : 입춘 양력2004년 02월 04일 20시 56분",
                                               "이번달 중기 : 우수 양력2004년 02월 19일 16시 50분",
                                               "다음달 절입 : 경칩 양력2004년 03월 05일 14시 56분",
                                               "이번달 합삭일시 : 양력 2004년 02월 20일 18시 18분 ",
                                               "이번달   망일시 : 양력 2004년 03월 07일 08시 14분 ",
                                               "다음달 합삭일시 : 양력 2004년 03월 21일 07시 41분 "};
    // The two trailing null entries leave zStr6 and zStr7 unchecked for this date.
    QTest::newRow("2003-10-22") << "2003-10-22"
                                << QStringList{"2003-09-27", "0", "0", "수요일", "箕",
                                               "癸未년 壬戌월 戊辰일",
                                               "이번달 절입 : 한로 양력2003년 10월 09일 02시 01분",
                                               "이번달 중기 : 상강 양력2003년 10월 24일 05시 09분",
                                               "다음달 절입 : 입동 양력2003년 11월 08일 05시 13분",
                                               "이번달 합삭일시 : 양력 2003년 09월 26일 12시 09분 ",
                                               QString(), QString()};
    // Only the lunar date, both flags and the sexagenary line are checked; every null entry is
    // skipped.
    QTest::newRow("2003-10-15") << "2003-10-15"
                                << QStringList{"2003-09-20", "0", "0", QString(), QString(),
                                               "癸未년 壬戌월 辛酉일", QString(), QString(),
                                               QString(), QString(), QString(), QString()};
    // The day's names are those of the calendar day (evaluated at 23:25).
    QTest::newRow("1996-02-04") << "1996-02-04"
                                << QStringList{QString(), QString(), QString(), "일요일", "昴",
                                               "丙子년 庚寅월 辛未일",
                                               "이번달 절입 : 입춘 양력1996년 02월 04일 22시 08분",
                                               QString(), QString(), QString(), QString(), QString()};
}

void TestSolarLunar::solarDateFillsEveryOutput()
{
    QFETCH(QString, solar);
    QFETCH(QStringList, expected);

    // Today is fixed so construction is repeatable; setSolarDate then recomputes every output from
    // the given text.
    TSolarLunar c(fixedToday(2000, 1, 1));
    c.setSolarDate(solar.toStdString());
    // The order of this list matches the expected column, so index i of each list refers to the
    // same output.
    const QStringList actual{q(c.LunarDate()),   c.IntercalaryMoon() ? "1" : "0",
                             c.LargeMonthBool() ? "1" : "0",
                             q(c.WeekDayStr()),  q(c.S28DayStr()),
                             q(c.zStr1()),       q(c.zStr2()),
                             q(c.zStr3()),       q(c.zStr4()),
                             q(c.zStr5()),       q(c.zStr6()),
                             q(c.zStr7())};
    QCOMPARE(q(c.SolarDate()), solar);
    // A null QString skips the check, while an empty but non-null string would still be compared.
    for (int i = 0; i < expected.size(); ++i)
        if (!expected[i].isNull())
            QCOMPARE(actual[i], expected[i]);
}

void TestSolarLunar::lunarToSolar_data()
{
    QTest::addColumn<QString>("lunar");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<QString>("solar");
    QTest::addColumn<QString>("lunarAfter"); // read back from the solar result
    QTest::addColumn<bool>("leapAfter");

    QTest::newRow("new year 2004") << "2004-01-01" << false << "2004-01-22" << "2004-01-01" << false;
    QTest::newRow("chuseok 2003") << "2003-08-15" << false << "2003-09-11" << "2003-08-15" << false;
    QTest::newRow("02-13 of 2004") << "2004-02-13" << false << "2004-03-03" << "2004-02-13" << false;
    QTest::newRow("regular 2nd month") << "2004-02-01" << false << "2004-02-20" << "2004-02-01" << false;
    // The same lunar text with the flag set lands 30 days after the regular month's 2004-02-20, so
    // the regular 2nd month of 2004 has 30 days.
    QTest::newRow("leap 2nd month") << "2004-02-01" << true << "2004-03-21" << "2004-02-01" << true;
    // No leap 3rd month in 2004: the regular one is given.
    QTest::newRow("leap asked, none") << "2004-03-01" << true << "2004-04-19" << "2004-03-01" << false;
    // Lunar 12-30 of 2004 falls in the next solar year.
    QTest::newRow("eve of new year") << "2004-12-30" << false << "2005-02-08" << "2004-12-30" << false;
    // Day 30 of a 29-day month comes back normalised.
    QTest::newRow("past month end") << "2005-01-30" << false << "2005-03-10" << "2005-02-01" << false;
}

void TestSolarLunar::lunarToSolar()
{
    QFETCH(QString, lunar);
    QFETCH(bool, leap);
    QFETCH(QString, solar);
    QFETCH(QString, lunarAfter);
    QFETCH(bool, leapAfter);

    // Every conversion rewrites the flag, so a leap month is asked for by
    // setting the flag after the date (which converts the date again).
    TSolarLunar c(fixedToday(2000, 1, 1));
    c.setLunarDate(lunar.toStdString());
    // Setting the flag re-converts the lunar date already set, which is why it comes after
    // setLunarDate.
    if (leap)
        c.setIntercalaryMoon(true);
    QCOMPARE(q(c.SolarDate()), solar);
    QCOMPARE(q(c.LunarDate()), lunarAfter);
    // In the "leap asked, none" row the flag comes back false, so the flag reflects the result,
    // not the request.
    QCOMPARE(c.IntercalaryMoon(), leapAfter);
}

void TestSolarLunar::leapMonthStarts_data()
{
    QTest::addColumn<SlDate>("solar");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");

    // Each row is the solar day on which a leap month begins, with its lunar year and month
    // number.
    QTest::newRow("2001 leap 4") << date(2001, 5, 23) << 2001 << 4;
    QTest::newRow("2004 leap 2") << date(2004, 3, 21) << 2004 << 2;
    QTest::newRow("2006 leap 7") << date(2006, 8, 24) << 2006 << 7;
    QTest::newRow("2009 leap 5") << date(2009, 6, 23) << 2009 << 5;
    QTest::newRow("2012 leap 3") << date(2012, 4, 21) << 2012 << 3;
    QTest::newRow("2014 leap 9") << date(2014, 10, 24) << 2014 << 9;
    QTest::newRow("2017 leap 5") << date(2017, 6, 24) << 2017 << 5;
    QTest::newRow("2020 leap 4") << date(2020, 5, 23) << 2020 << 4;
    QTest::newRow("2023 leap 2") << date(2023, 3, 22) << 2023 << 2;
    QTest::newRow("2025 leap 6") << date(2025, 7, 25) << 2025 << 6;
    QTest::newRow("2028 leap 5") << date(2028, 6, 23) << 2028 << 5;
    QTest::newRow("2031 leap 3") << date(2031, 4, 22) << 2031 << 3;
    // Thirteen months between the 2033 and 2034 solstices; the first
    // without a principal term follows the 11th month.
    QTest::newRow("2033 leap 11") << date(2033, 12, 22) << 2033 << 11;
    // A year well before the others checks the same rule far from the 2001–2035 span.
    QTest::newRow("1922 leap 5") << date(1922, 6, 25) << 1922 << 5;
}

void TestSolarLunar::leapMonthStarts()
{
    QFETCH(SlDate, solar);
    QFETCH(int, year);
    QFETCH(int, month);

    // SolarToLunar is static and needs no component or today function.
    const SlLunarDate first = TSolarLunar::SolarToLunar(solar);
    QCOMPARE(first.year, year);
    QCOMPARE(int(first.month), month);
    QCOMPARE(int(first.day), 1);
    QVERIFY(first.leap);

    // The day before is the end of the regular month of the same number.
    SlDate eve = solar;
    // Every row's day is at least 21, so subtracting one never leaves the month.
    eve.day -= 1;
    const SlLunarDate before = TSolarLunar::SolarToLunar(eve);
    QCOMPARE(int(before.month), month);
    QVERIFY(!before.leap);
    // The regular month just before a leap month ends on day 29 or 30, the only lunar month
    // lengths.
    QVERIFY(before.day == 29 || before.day == 30);

    QCOMPARE(TSolarLunar::LunarToSolar(year, month, 1, true), solar);
    // Without the flag the same month and day map to an earlier date in the regular month, so the
    // two results must differ.
    QVERIFY(!(TSolarLunar::LunarToSolar(year, month, 1, false) == solar));
}

void TestSolarLunar::holidays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<SlDate>("seollal"); // lunar 01-01
    QTest::addColumn<SlDate>("chuseok"); // lunar 08-15

    // Each pair is the solar date of lunar 01-01 and lunar 08-15 for one year, 2000 through 2035.
    const SlDate table[][2] = {
        {date(2000, 2, 5), date(2000, 9, 12)},  {date(2001, 1, 24), date(2001, 10, 1)},
        {date(2002, 2, 12), date(2002, 9, 21)}, {date(2003, 2, 1), date(2003, 9, 11)},
        {date(2004, 1, 22), date(2004, 9, 28)}, {date(2005, 2, 9), date(2005, 9, 18)},
        {date(2006, 1, 29), date(2006, 10, 6)}, {date(2007, 2, 18), date(2007, 9, 25)},
        {date(2008, 2, 7), date(2008, 9, 14)},  {date(2009, 1, 26), date(2009, 10, 3)},
        {date(2010, 2, 14), date(2010, 9, 22)}, {date(2011, 2, 3), date(2011, 9, 12)},
        {date(2012, 1, 23), date(2012, 9, 30)}, {date(2013, 2, 10), date(2013, 9, 19)},
        {date(2014, 1, 31), date(2014, 9, 8)},  {date(2015, 2, 19), date(2015, 9, 27)},
        {date(2016, 2, 8), date(2016, 9, 15)},  {date(2017, 1, 28), date(2017, 10, 4)},
        {date(2018, 2, 16), date(2018, 9, 24)}, {date(2019, 2, 5), date(2019, 9, 13)},
        {date(2020, 1, 25), date(2020, 10, 1)}, {date(2021, 2, 12), date(2021, 9, 21)},
        {date(2022, 2, 1), date(2022, 9, 10)},  {date(2023, 1, 22), date(2023, 9, 29)},
        {date(2024, 2, 10), date(2024, 9, 17)}, {date(2025, 1, 29), date(2025, 10, 6)},
        {date(2026, 2, 17), date(2026, 9, 25)}, {date(2027, 2, 7), date(2027, 9, 15)},
        {date(2028, 1, 27), date(2028, 10, 3)}, {date(2029, 2, 13), date(2029, 9, 22)},
        {date(2030, 2, 3), date(2030, 9, 12)},  {date(2031, 1, 23), date(2031, 10, 1)},
        {date(2032, 2, 11), date(2032, 9, 19)}, {date(2033, 1, 31), date(2033, 9, 8)},
        {date(2034, 2, 19), date(2034, 9, 27)}, {date(2035, 2, 8), date(2035, 9, 16)},
    };
    // The row name and year come from the first date, since lunar 01-01 always falls in the same
    // solar year in this table.
    for (const auto &row : table)
        QTest::newRow(QByteArray::number(row[0].year)) << int(row[0].year) << row[0] << row[1];
}

void TestSolarLunar::holidays()
{
    QFETCH(int, year);
    QFETCH(SlDate, seollal);
    QFETCH(SlDate, chuseok);

    QCOMPARE(TSolarLunar::LunarToSolar(year, 1, 1, false), seollal);
    QCOMPARE(TSolarLunar::LunarToSolar(year, 8, 15, false), chuseok);
    // Converting 01-01 back checks the reverse direction gives the same year and no leap flag.
    const SlLunarDate back = TSolarLunar::SolarToLunar(seollal);
    QCOMPARE(back.year, year);
    QCOMPARE(int(back.month), 1);
    QCOMPARE(int(back.day), 1);
    QVERIFY(!back.leap);
}

void TestSolarLunar::newMoonsNearMidnight_data()
{
    QTest::addColumn<SlDate>("solar");
    QTest::addColumn<int>("month"); // the lunar month that starts that day
    QTest::addColumn<QString>("newMoon");

    // New moons minutes either side of midnight, Korean time. Before 1912
    // the day is that of 120°E: an hour later these would be the next day.
    QTest::newRow("1904, 120°E") << date(1904, 1, 17) << 12 << "1904-01-17 23:47";
    QTest::newRow("1905, 120°E") << date(1905, 5, 4) << 4 << "1905-05-04 23:50";
    QTest::newRow("1976, after midnight") << date(1976, 11, 22) << 10 << "1976-11-22 00:11";
    QTest::newRow("2015, before midnight") << date(2015, 8, 14) << 7 << "2015-08-14 23:54";
    QTest::newRow("2016 설날") << date(2016, 2, 8) << 1 << "2016-02-08 23:39";
    QTest::newRow("2017, 23:58") << date(2017, 2, 26) << 2 << "2017-02-26 23:58";
    QTest::newRow("2019, after midnight") << date(2019, 11, 27) << 11 << "2019-11-27 00:06";
    QTest::newRow("2044, 23:58") << date(2044, 11, 19) << 10 << "2044-11-19 23:58";
}

void TestSolarLunar::newMoonsNearMidnight()
{
    QFETCH(SlDate, solar);
    QFETCH(int, month);
    QFETCH(QString, newMoon);

    const SlLunarDate l = TSolarLunar::SolarToLunar(solar);
    QCOMPARE(int(l.month), month);
    QCOMPARE(int(l.day), 1);
    QVERIFY(!l.leap);
    // The first day of the month must convert back to the same solar day.
    QCOMPARE(TSolarLunar::LunarToSolar(l.year, month, 1, false), solar);
    SlDate eve = solar;
    // Every row's day is at least 4, so the eve stays in the same solar month.
    eve.day -= 1;
    // The day before belongs to the previous month, wrapping from month 1 to 12.
    QCOMPARE(int(TSolarLunar::SolarToLunar(eve).month), month == 1 ? 12 : month - 1);

    // FindLunation reports the new moon of the lunation containing the given day; its date must be
    // that same day, whether the time is 23:58 or 00:06.
    const SlLunation lu = TSolarLunar::FindLunation(solar);
    QCOMPARE(QString::asprintf("%s %02d:%02d", TSolarLunar::DateText(lu.newMoon.date()).c_str(), lu.newMoon.hour,
                               lu.newMoon.minute),
             newMoon);
}

void TestSolarLunar::onlyTheListedLeapMonths()
{
    // Every leap month of 2001-2035, and no other.
    QStringList found;
    // 35 years by 12 months gives 420 conversions with the leap flag set.
    for (int y = 2001; y <= 2035; ++y)
        for (int m = 1; m <= 12; ++m) {
            // When no leap month exists the regular month is returned, so only results that read
            // back as leap count.
            const SlDate d = TSolarLunar::LunarToSolar(y, m, 1, true);
            if (TSolarLunar::SolarToLunar(d).leap)
                found << QString::asprintf("%d-%02d %s", y, m, TSolarLunar::DateText(d).c_str());
        }
    // Thirteen leap months in 35 years, the same starts as the leapMonthStarts rows.
    QCOMPARE(found, (QStringList{"2001-04 2001-05-23", "2004-02 2004-03-21", "2006-07 2006-08-24",
                                 "2009-05 2009-06-23", "2012-03 2012-04-21", "2014-09 2014-10-24",
                                 "2017-05 2017-06-24", "2020-04 2020-05-23", "2023-02 2023-03-22",
                                 "2025-06 2025-07-25", "2028-05 2028-06-23", "2031-03 2031-04-22",
                                 "2033-11 2033-12-22"}));
}

void TestSolarLunar::monthsOutsideOneToTwelveAreRefused_data()
{
    QTest::addColumn<int>("month");
    QTest::newRow("0") << 0;
    QTest::newRow("13") << 13;
    QTest::newRow("-1") << -1;
    QTest::newRow("99") << 99;
}

void TestSolarLunar::monthsOutsideOneToTwelveAreRefused()
{
    QFETCH(int, month);
    // A refused month yields a default-constructed SlDate whether or not the leap flag is set.
    QCOMPARE(TSolarLunar::LunarToSolar(2004, month, 1, false), SlDate{});
    QCOMPARE(TSolarLunar::LunarToSolar(2004, month, 1, true), SlDate{});

    TSolarLunar c(fixedToday(2004, 3, 3));
    // rightJustified only pads, so "0" becomes "00" while "-1" and "99" already have two
    // characters; every text is ten characters.
    const std::string text = "2004-" + QString::number(month).rightJustified(2, '0').toStdString() + "-01";
    // Confirming ten characters means the length check cannot be what refuses these texts.
    QCOMPARE(text.size(), std::size_t(10));
    c.setLunarDate(text);
    // A refused month is not an exception: the solar text becomes the formatted default date.
    QCOMPARE(q(c.SolarDate()), QString("0000-00-00"));
}

void TestSolarLunar::wrongLengthClearsTheOppositeDate()
{
    TSolarLunar c(fixedToday(2004, 3, 3));
    // Keeps the output computed from today at construction to show that later refused inputs leave
    // it alone.
    const std::string zStr1 = c.zStr1();

    // Nine characters are refused: the solar text keeps its previous value, the lunar text is
    // cleared and no other output changes.
    c.setSolarDate("2004-3-03"); // 9 characters
    QCOMPARE(q(c.SolarDate()), QString("2004-03-03"));
    QCOMPARE(q(c.LunarDate()), QString());
    QCOMPARE(q(c.zStr1()), q(zStr1));

    c.setSolarDate("2004-03-03");
    // Eleven characters are refused the same way, clearing the solar side and keeping the lunar
    // text from the conversion on the line before.
    c.setLunarDate("2004-02-013"); // 11 characters
    QCOMPARE(q(c.LunarDate()), QString("2004-02-13"));
    QCOMPARE(q(c.SolarDate()), QString());
    QCOMPARE(q(c.zStr1()), q(zStr1));

    // Characters, not bytes: ten Hangul characters are ten.
    c.setSolarDate("2004-03-03");
    // "이천사년-이월-열흘" is 4+1+2+1+2 = 10 characters but more bytes; it passes the length check and
    // then fails to parse.
    QVERIFY_THROWS_EXCEPTION(SlConvertError, c.setLunarDate("이천사년-이월-열흘"));
}

void TestSolarLunar::nonNumericTextRaisesAndChangesNothing()
{
    TSolarLunar c(fixedToday(2004, 3, 3));
    // Letters in the month, in the year or spaces in the day all throw SlConvertError.
    QVERIFY_THROWS_EXCEPTION(SlConvertError, c.setSolarDate("2004-0x-03"));
    QVERIFY_THROWS_EXCEPTION(SlConvertError, c.setLunarDate("abcd-02-13"));
    QVERIFY_THROWS_EXCEPTION(SlConvertError, c.setSolarDate("2004-03-  "));
    // After each throw both dates still hold the values computed from today at construction.
    QCOMPARE(q(c.SolarDate()), QString("2004-03-03"));
    QCOMPARE(q(c.LunarDate()), QString("2004-02-13"));
}

void TestSolarLunar::leapFlagCarriesOverToTheNextLunarDate()
{
    TSolarLunar c(fixedToday(2004, 6, 1));
    // 2004-03-21 is day 1 of the leap 2nd month, so the flag becomes true.
    c.setSolarDate("2004-03-21"); // leap 2nd month, day 1
    QVERIFY(c.IntercalaryMoon());
    // With the flag still true, 02-05 is read in the leap month: 03-21 plus 4 days is 03-25.
    c.setLunarDate("2004-02-05"); // converts with the flag of the last result
    QCOMPARE(q(c.SolarDate()), QString("2004-03-25"));
    QVERIFY(c.IntercalaryMoon());

    c.setIntercalaryMoon(false); // re-sets the current lunar date
    // The regular 2nd month starts 2004-02-20, plus 4 days is 02-24.
    QCOMPARE(q(c.SolarDate()), QString("2004-02-24"));
    QCOMPARE(q(c.LunarDate()), QString("2004-02-05"));
    QVERIFY(!c.IntercalaryMoon());
}

void TestSolarLunar::onChangeFiresForEverySolarComputation()
{
    TSolarLunar c(fixedToday(2004, 3, 3));
    QStringList seen;
    // The callback captures seen by reference and gets the component, so it can read the freshly
    // computed solar text.
    c.OnChange = [&](TSolarLunar &s) { seen << q(s.SolarDate()); };

    c.setSolarDate("2004-03-04");
    c.setLunarDate("2004-01-01");
    // A text of the wrong length is refused before any computation, so the callback does not fire.
    c.setSolarDate("2004-3-4"); // refused: no computation
    // The lunar conversion reports its computed solar date, 2004-01-22, not the text that was set.
    QCOMPARE(seen, (QStringList{"2004-03-04", "2004-01-22"}));
}

void TestSolarLunar::creationUsesTheInjectedToday()
{
    int year = 2004;
    // Captures year by reference, so changing it later changes what the component sees as today;
    // the constructor used 2004.
    TSolarLunar c([&] { return date(year, 3, 3); });
    QCOMPARE(q(c.SolarDate()), QString("2004-03-03"));
    QCOMPARE(q(c.LunarDate()), QString("2004-02-13"));
    year = 2011;
    // CurrentYear calls the today function again each time, giving 2011 without rebuilding the
    // component.
    QCOMPARE(c.CurrentYear(), 2011);
    // ThisYearDate returns an optional; a solar anniversary keeps its month and day in the current
    // year.
    QCOMPARE(q(*c.ThisYearDate("1970-05-10", "양")), QString("2011-05-10"));
}

void TestSolarLunar::thisYearDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("anniversary");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // null: no result

    QTest::newRow("solar") << 2004 << "1970-05-10" << "양" << "2004-05-10";
    // The month and day are kept as written even when the year has no such day.
    QTest::newRow("solar 29 Feb, common year") << 2005 << "1980-02-29" << "양" << "2005-02-29";
    QTest::newRow("lunar 02-13 in 2004") << 2004 << "1970-02-13" << "음" << "2004-03-03";
    // The same lunar 02-13 lands on a different solar date each year.
    QTest::newRow("lunar, same lunar year") << 2010 << "1970-02-13" << "음" << "2010-03-28";
    // This lunar year's 12-20 falls next January: last lunar year's is taken.
    QTest::newRow("lunar 12-20, 2004") << 2004 << "1970-12-20" << "음" << "2004-01-11";
    QTest::newRow("lunar 12-20, 2024") << 2024 << "1970-12-20" << "음" << "2024-01-30";
    // Late in a year with a leap month the earlier lunar year lands in the
    // previous solar year, as the rule says.
    QTest::newRow("lunar 11-25, 2004") << 2004 << "1960-11-25" << "음" << "2003-12-18";
    // Lunar 12-01 of 2005 still falls in the solar year 2005, so this lunar year's date is kept.
    QTest::newRow("lunar 12-01 on 31 Dec") << 2005 << "1990-12-01" << "음" << "2005-12-31";
    // Both the empty kind and "윤" give no result.
    QTest::newRow("empty kind") << 2004 << "1970-05-10" << "" << QString();
    QTest::newRow("other kind") << 2004 << "1970-05-10" << "윤" << QString();
}

void TestSolarLunar::thisYearDate()
{
    QFETCH(int, year);
    QFETCH(QString, anniversary);
    QFETCH(QString, kind);
    QFETCH(QString, expected);

    // Today is mid-June of the row's year.
    TSolarLunar c(fixedToday(year, 6, 15));
    const auto result = c.ThisYearDate(anniversary.toStdString(), kind.toStdString());
    // A null expected string stands for an empty optional.
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result)
        QCOMPARE(q(*result), expected);
}

void TestSolarLunar::anniversaryIsNeverTheLeapMonth_data()
{
    QTest::addColumn<SlDate>("today");
    QTest::addColumn<QString>("anniversary");
    QTest::addColumn<QString>("expected");

    // 2023-04-15 is in the leap 2nd month, 2025-08-01 in the leap 6th.
    QTest::newRow("02-10 in leap 2nd") << date(2023, 4, 15) << "1980-02-10" << "2023-03-01";
    // The regular 2nd month of 2023 starts 03-01 minus 9 days, 02-20, so day 29 is 02-20 plus 28
    // days, 03-20.
    QTest::newRow("02-29 in leap 2nd") << date(2023, 4, 15) << "1980-02-29" << "2023-03-20";
    // The leap 2nd month started 2023-03-22; 03-01 at 04-20 means that leap month has 29 days.
    QTest::newRow("03-01 in leap 2nd") << date(2023, 4, 15) << "1980-03-01" << "2023-04-20";
    QTest::newRow("06-10 in leap 6th") << date(2025, 8, 1) << "1970-06-10" << "2025-07-04";
    // 2033-12-25 is inside the leap 11th month that began 12-22.
    QTest::newRow("11-05 in leap 11th") << date(2033, 12, 25) << "1970-11-05" << "2033-11-26";
}

void TestSolarLunar::anniversaryIsNeverTheLeapMonth()
{
    QFETCH(SlDate, today);
    QFETCH(QString, anniversary);
    QFETCH(QString, expected);

    TSolarLunar c(fixedToday(today.year, today.month, today.day));
    // Construction converts today, so the flag already shows the leap month.
    QVERIFY(c.IntercalaryMoon()); // today itself is in a leap month
    QCOMPARE(q(*c.ThisYearDate(anniversary.toStdString(), "음")), expected);
    // Once more right after the leap month was shown: still the ordinary one.
    c.setSolarDate(TSolarLunar::DateText(today));
    // Setting the flag re-converts today's lunar date in the leap month, so the anniversary must
    // ignore the flag's state.
    c.setIntercalaryMoon(true);
    QCOMPARE(q(*c.ThisYearDate(anniversary.toStdString(), "음")), expected);
    // The static form given the year directly must agree with the component.
    QCOMPARE(q(*TSolarLunar::AnniversaryInYear(anniversary.toStdString(), "음", today.year)), expected);
}

// ---------------------------------------------------------------------------
// Calendar arithmetic

void TestSolarLunar::calendarRule_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("february");

    QTest::newRow("2004") << 2004 << 29;
    QTest::newRow("2005") << 2005 << 28;
    QTest::newRow("1900") << 1900 << 28;
    QTest::newRow("2000") << 2000 << 29;
    // Multiples of 4000 are common years on top of the Gregorian rule, even though 4000 and 8000
    // are divisible by 400.
    QTest::newRow("4000") << 4000 << 28;
    QTest::newRow("8000") << 8000 << 28;
    // 4400 is not a multiple of 4000, so the Gregorian rule makes it leap.
    QTest::newRow("4400") << 4400 << 29;
    // Zero is a multiple of 4000 and so is common; the same rules hold for negative years below.
    QTest::newRow("0") << 0 << 28;
    QTest::newRow("-4") << -4 << 29;
    QTest::newRow("-100") << -100 << 28;
    QTest::newRow("-400") << -400 << 29;
    QTest::newRow("-4000") << -4000 << 28;
}

void TestSolarLunar::calendarRule()
{
    QFETCH(int, year);
    QFETCH(int, february);
    QCOMPARE(TSolarLunar::MonthLength(year, 2), february);
    // The other eleven months total 365 - 28 = 337 days, so the year length is 337 plus February.
    QCOMPARE(TSolarLunar::YearLength(year), 337 + february);
    // DaysBetween(a, b) counts a minus b, so March 1 less February 1 is February's length.
    QCOMPARE(TSolarLunar::DaysBetween(date(year, 3, 1), date(year, 2, 1)), qint64(february));
}

void TestSolarLunar::daysBetweenMatchesAnIndependentCount()
{
    // Spans from a day to years, both signs, across 1600..2399.
    const SlDate anchors[] = {date(1996, 2, 4), date(1600, 1, 1), date(2399, 12, 31), date(1995, 12, 31)};
    // Years step by 7 from 1600 to 2399 with months 1, 6 and 11, days 1 and 28, against four
    // anchors: 2760 pairs, each checked in both orders. No multiple of 4000 falls in this range,
    // so std::chrono must agree.
    for (int y = 1600; y < 2400; y += 7)
        for (int m = 1; m <= 12; m += 5)
            for (int d : {1, 28}) {
                for (const SlDate &b : anchors) {
                    const long long expected = chronoDays(y, m, d) - chronoDays(b.year, b.month, b.day);
                    QCOMPARE(TSolarLunar::DaysBetween(date(y, m, d), b), qint64(expected));
                    // Swapping the arguments only flips the sign.
                    QCOMPARE(TSolarLunar::DaysBetween(b, date(y, m, d)), qint64(-expected));
                }
            }
}

void TestSolarLunar::daysBetweenOverTheFourThousandRule()
{
    // Gregorian counts less the leap days the 4000-year rule removes.
    QCOMPARE(TSolarLunar::DaysBetween(date(4001, 1, 1), date(3999, 1, 1)), qint64(730));
    // Both 4000 and 8000 fall in this span, so two Gregorian leap days are dropped.
    QCOMPARE(TSolarLunar::DaysBetween(date(8001, 3, 1), date(1996, 1, 1)),
             qint64(chronoDays(8001, 3, 1) - chronoDays(1996, 1, 1) - 2));
    // -8000, -4000 and 0 lie in the span; three fewer leap days make the negative count 3 smaller
    // in size.
    QCOMPARE(TSolarLunar::DaysBetween(date(-9000, 1, 1), date(1996, 1, 1)),
             qint64(chronoDays(-9000, 1, 1) - chronoDays(1996, 1, 1) + 3));
}

void TestSolarLunar::dayOfYearCountsMonthAndDayZero()
{
    QCOMPARE(TSolarLunar::DayOfYear(2004, 1, 1), qint64(1));
    QCOMPARE(TSolarLunar::DayOfYear(2004, 12, 31), qint64(366));
    QCOMPARE(TSolarLunar::DayOfYear(2005, 12, 31), qint64(365));
    // Month 0 adds no days, so only the day counts: 5.
    QCOMPARE(TSolarLunar::DayOfYear(2004, 0, 5), qint64(5));
    // Day 0 of March is 31 + 29 = 60, the last day of February in a leap year.
    QCOMPARE(TSolarLunar::DayOfYear(2004, 3, 0), qint64(60));
    // All-zero input gives zero.
    QCOMPARE(TSolarLunar::DayOfYear(0, 0, 0), qint64(0));
    QCOMPARE(TSolarLunar::DaysBetween(date(2004, 3, 0), date(2004, 2, 29)), qint64(0));
    // Day 0 of January is the last day of the previous year.
    QCOMPARE(TSolarLunar::DaysBetween(date(2005, 1, 0), date(2004, 12, 31)), qint64(0));
}

void TestSolarLunar::instantBeforeIsExactMinuteArithmetic()
{
    // Bases include the term epoch, the end of a leap day, a day in the common year 4000 and a
    // negative year.
    const SlInstant bases[] = {TSolarLunar::TermEpoch(), SlInstant{2004, 2, 29, 23, 59},
                               SlInstant{4000, 12, 31, 0, 0}, SlInstant{-1, 1, 1, 0, 1}};
    // Spans cover zero, one minute each way, whole days, years and large mixed values, in both
    // signs.
    const qint64 spans[] = {0, 1, -1, 1440, 525949, -525949, 2880, 10 - 30 * 1440,
                            1000LL * 525949, -1000LL * 525949, 2999LL * 525949 + 17};
    for (const SlInstant &base : bases)
        for (qint64 n : spans) {
            const SlInstant t = TSolarLunar::InstantBefore(base, n);
            // MinutesBetween(base, t) is base minus t, so it must return n exactly for every base
            // and span.
            QCOMPARE(TSolarLunar::MinutesBetween(base, t), n);
            // Every result is normalised to a real month, day, hour and minute.
            QVERIFY(t.month >= 1 && t.month <= 12);
            QVERIFY(t.day >= 1 && t.day <= TSolarLunar::MonthLength(t.year, t.month));
            QVERIFY(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60);
        }
    // 4000 is a common year: no 29 February to land on.
    QCOMPARE(TSolarLunar::InstantBefore(SlInstant{4000, 3, 1, 0, 0}, 1),
             (SlInstant{4000, 2, 28, 23, 59}));
    // The lunar result form: S + (D - 1) days at 23:50.
    QCOMPARE(TSolarLunar::InstantBefore(SlInstant{2004, 2, 20, 0, 0}, 10 - 13 * 1440),
             (SlInstant{2004, 3, 3, 23, 50}));
}

void TestSolarLunar::sexagenaryHourAndDayChange_data()
{
    QTest::addColumn<SlInstant>("when");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("hourBranch");

    // 입춘 of 1996 is at 22:08, so the year name changes between 22:07 and 22:09 while the day
    // stays.
    QTest::newRow("before 입춘 1996") << SlInstant{1996, 2, 4, 22, 7} << "乙亥" << "辛未" << 11;
    QTest::newRow("after 입춘 1996") << SlInstant{1996, 2, 4, 22, 9} << "丙子" << "辛未" << 11;
    QTest::newRow("23:29") << SlInstant{2004, 3, 3, 23, 29} << "甲申" << "辛巳" << 11;
    // The day name changes at 23:30, not midnight, and the hour branch wraps from 11 to 0.
    QTest::newRow("23:30 moves the day") << SlInstant{2004, 3, 3, 23, 30} << "甲申" << "壬午" << 0;
    QTest::newRow("00:00") << SlInstant{2004, 3, 4, 0, 0} << "甲申" << "壬午" << 0;
    QTest::newRow("01:29") << SlInstant{2004, 3, 4, 1, 29} << "甲申" << "壬午" << 0;
    // The branch changes at 01:30, so each branch spans two hours from 23:30 onward; 12:00 lies in
    // the one from 11:30, branch 6.
    QTest::newRow("01:30") << SlInstant{2004, 3, 4, 1, 30} << "甲申" << "壬午" << 1;
    QTest::newRow("12:00") << SlInstant{2004, 3, 4, 12, 0} << "甲申" << "壬午" << 6;
    // Day index 59 wraps to 0.
    QTest::newRow("癸亥 23:30") << SlInstant{1996, 3, 27, 23, 30} << "丙子" << "甲子" << 0;
}

void TestSolarLunar::sexagenaryHourAndDayChange()
{
    QFETCH(SlInstant, when);
    QFETCH(QString, year);
    QFETCH(QString, day);
    QFETCH(int, hourBranch);

    // Each returned index lies in 0..59 and names one pair of the sexagenary cycle.
    const SlSexagenary s = TSolarLunar::SexagenaryIndices(when);
    QCOMPARE(q(TSolarLunar::SexagenaryName(s.year)), year);
    QCOMPARE(q(TSolarLunar::SexagenaryName(s.day)), day);
    QCOMPARE(s.hour % 12, hourBranch);
    // 子 hour of 甲 and 己 days is 甲子; the stem follows the day.
    QCOMPARE(s.hour / 12, (s.day % 10) % 5);
}

void TestSolarLunar::weekdayAndMansionOfTheEpoch()
{
    QCOMPARE(q(TSolarLunar::WeekDayNames[TSolarLunar::WeekDayIndex(date(1996, 2, 4))]), QString("일요일"));
    QCOMPARE(q(TSolarLunar::MansionNames[TSolarLunar::MansionIndex(date(1996, 2, 4))]), QString("昴"));
    QCOMPARE(q(TSolarLunar::WeekDayNames[TSolarLunar::WeekDayIndex(date(1996, 2, 3))]), QString("토요일"));
    // date(1996, 2, 32) is passed through unchecked; 28 days later gives the same mansion, a
    // 28-day cycle.
    QCOMPARE(TSolarLunar::MansionIndex(date(1996, 2, 4 + 28)), TSolarLunar::MansionIndex(date(1996, 2, 4)));
    // Eleven days after 昴 lands on 角.
    QCOMPARE(q(TSolarLunar::MansionNames[TSolarLunar::MansionIndex(date(1996, 2, 15))]), QString("角"));
    QCOMPARE(q(TSolarLunar::SexagenaryName(0)), QString("甲子"));
    // Index 12 wraps the ten stems once: 丙子.
    QCOMPARE(q(TSolarLunar::SexagenaryName(12)), QString("丙子"));
    QCOMPARE(q(TSolarLunar::SexagenaryName(59)), QString("癸亥"));
}

void TestSolarLunar::normalizeDegrees_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("inside") << 123.25 << 123.25;
    QTest::newRow("negative") << -0.5 << 359.5;
    QTest::newRow("whole turns") << 720.0 << 0.0;
    // 263521.75 is 732 × 360 + 1.75.
    QTest::newRow("large") << 263521.75 << 1.75;
    // Adding 3 × 360 to -1000.25 gives 79.75, inside 0..360.
    QTest::newRow("large negative") << -1000.25 << 79.75;
}

void TestSolarLunar::normalizeDegrees()
{
    QFETCH(double, in);
    QFETCH(double, out);
    // Each case uses quarter fractions, which a double holds exactly.
    QCOMPARE(double(TSolarLunar::NormalizeDegrees(in)), out);
}

// Builds a main that runs every slot without an application object; the moc include below provides
// the meta-object code for the Q_OBJECT class declared in this file.
QTEST_APPLESS_MAIN(TestSolarLunar)
#include "tst_solarlunar.moc"
