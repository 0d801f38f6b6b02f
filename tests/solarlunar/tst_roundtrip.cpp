// Whole-range checks of the converter: round trips over 1900-2050 and, for
// the older model still used outside the astronomical range, the fast
// elongation search against the plain step-by-step one.
#include "calendar/SolarLunar.h"

#include <QtTest>

#include <random>

namespace {

SlDate date(int y, int m, int d)
{
    // Month and day are narrowed to int16; callers pass 1 to 12 and 1 to 31.
    return {y, static_cast<std::int16_t>(m), static_cast<std::int16_t>(d)};
}

QString text(const SlLunarDate &l)
{
    // Both flags are printed so that a failure shows a leap or month-length difference.
    return QString::asprintf("%04d-%02d-%02d%s%s", l.year, l.month, l.day, l.leap ? " leap" : "",
                             l.largeMonth ? " large" : "");
}

QString text(const SlInstant &t)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
}

QString text(const SlDate &d)
{
    return QString::fromStdString(TSolarLunar::DateText(d));
}

bool same(const SlLunarDate &a, const SlLunarDate &b)
{
    // largeMonth is compared as well, so the two searches must also agree on whether the month has
    // 30 days.
    return a.year == b.year && a.month == b.month && a.day == b.day && a.leap == b.leap
           && a.largeMonth == b.largeMonth;
}

template<typename F>
void forEachDay(int firstYear, int lastYear, F f)
{
    // MonthLength bounds the days, so 29 February is visited only in leap years.
    for (int y = firstYear; y <= lastYear; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= TSolarLunar::MonthLength(y, m); ++d)
                f(date(y, m, d));
}

// Fails listing every problem (up to a screenful), not just the first.
void verifyNone(const QStringList &problems)
{
    // At most 40 problems are listed; the count in the heading gives the full total.
    if (!problems.isEmpty())
        QFAIL(qPrintable(QString("%1 problems:\n").arg(problems.size())
                         + problems.mid(0, 40).join('\n')));
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void everyLunarMonthStartComesBack();
    void everyLeapMonthIsFoundByItsFlag();
    void everySolarDayComesBack();
    void lunarMonthsAreWholeAndOrdered();
    void fastSearchMatchesStepwiseEveryDay();
    void fastSearchMatchesStepwiseFarAway();
};

void TestRoundTrip::everyLunarMonthStartComesBack()
{
    QStringList problems;
    for (int y = 1900; y <= 2050; ++y)
        for (int m = 1; m <= 12; ++m) {
            // Day 1 of each non-leap month 1 to 12 goes to solar and back and must return the same
            // numbers without the leap flag.
            const SlDate solar = TSolarLunar::LunarToSolar(y, m, 1, false);
            const SlLunarDate back = TSolarLunar::SolarToLunar(solar);
            if (back.year != y || back.month != m || back.day != 1 || back.leap)
                problems << QString::asprintf("lunar %04d-%02d-01 -> %s -> ", y, m, qPrintable(text(solar)))
                                + text(back);
        }
    verifyNone(problems);
}

void TestRoundTrip::everyLeapMonthIsFoundByItsFlag()
{
    int leapMonths = 0;
    QStringList problems;
    forEachDay(1900, 2050, [&](const SlDate &d) {
        const SlLunarDate l = TSolarLunar::SolarToLunar(d);
        // Only the first day of a leap month is checked. Asking for that month with the leap flag
        // must give back this very day.
        if (!l.leap || l.day != 1)
            return;
        ++leapMonths;
        const SlDate found = TSolarLunar::LunarToSolar(l.year, l.month, 1, true);
        if (!(found == d))
            problems << text(d) + " starts leap " + text(l) + ", flag gives " + text(found);
    });
    verifyNone(problems);
    // About seven in nineteen years.
    QVERIFY2(leapMonths >= 54 && leapMonths <= 58, qPrintable(QString::number(leapMonths)));
}

void TestRoundTrip::everySolarDayComesBack()
{
    QStringList problems;
    forEachDay(1900, 2050, [&](const SlDate &d) {
        const SlLunarDate l = TSolarLunar::SolarToLunar(d);
        // Every day from 1900 to 2050 must survive the round trip unchanged.
        const SlDate back = TSolarLunar::LunarToSolar(l.year, l.month, l.day, l.leap);
        if (!(back == d))
            problems << text(d) + " -> " + text(l) + " -> " + text(back);
    });
    verifyNone(problems);
}

void TestRoundTrip::lunarMonthsAreWholeAndOrdered()
{
    // Day after day the lunar date counts up by one, or starts the next month
    // after day 29 or 30; the large-month flag tells which.
    QStringList problems;
    // Starting from 1899-12-31 gives 1900-01-01 a predecessor to compare with.
    SlLunarDate prev = TSolarLunar::SolarToLunar(date(1899, 12, 31));
    forEachDay(1900, 2050, [&](const SlDate &d) {
        const SlLunarDate l = TSolarLunar::SolarToLunar(d);
        bool ok;
        if (l.day != 1) {
            ok = l.day == prev.day + 1 && l.month == prev.month && l.year == prev.year
                 && l.leap == prev.leap && l.largeMonth == prev.largeMonth;
        } else {
            // A leap month follows the regular month of the same number. Otherwise the month
            // number advances, and 12 wraps to 12 % 12 + 1 = 1 with the year plus one.
            const bool leapNext = l.leap && l.month == prev.month && !prev.leap;
            const bool regularNext = !l.leap && l.month == prev.month % 12 + 1
                                     && l.year == prev.year + (prev.month == 12 ? 1 : 0);
            // Day 1 may only follow the previous month's last day: 30 if that month was large,
            // else 29.
            ok = prev.day == (prev.largeMonth ? 30 : 29) && (leapNext || regularNext);
        }
        if (!ok)
            problems << text(d) + ": " + text(prev) + " then " + text(l);
        prev = l;
    });
    verifyNone(problems);
}

void TestRoundTrip::fastSearchMatchesStepwiseEveryDay()
{
    // Years the older model serves.
    QStringList problems;
    // Every day of 3000 to 3099 is converted with both searches, which must give identical
    // results.
    forEachDay(3000, 3099, [&](const SlDate &d) {
        const SlLunarDate fast = TSolarLunar::SolarToLunar(d, TSolarLunar::Search::Fast);
        const SlLunarDate plain = TSolarLunar::SolarToLunar(d, TSolarLunar::Search::Stepwise);
        if (!same(fast, plain))
            problems << text(d) + ": fast " + text(fast) + ", stepwise " + text(plain);
    });
    for (int y = 3000; y <= 3099; ++y)
        for (int m = 1; m <= 12; ++m)
            for (bool leap : {false, true}) {
                // Day 15 of every month is asked for both with and without the leap flag. Where no
                // leap month exists, both searches must still return the same date.
                const SlDate fast = TSolarLunar::LunarToSolar(y, m, 15, leap, TSolarLunar::Search::Fast);
                const SlDate plain = TSolarLunar::LunarToSolar(y, m, 15, leap, TSolarLunar::Search::Stepwise);
                if (!(fast == plain))
                    problems << QString::asprintf("lunar %04d-%02d-15%s: fast ", y, m, leap ? " leap" : "")
                                    + text(fast) + ", stepwise " + text(plain);
            }
    verifyNone(problems);
}

void TestRoundTrip::fastSearchMatchesStepwiseFarAway()
{
    // The search bounds must hold far from the epoch as well: to the
    // minute, every new and full moon.
    std::mt19937 rng(20040303);
    std::uniform_int_distribution<int> year(-3000, 9000), month(1, 12), day(1, 28);
    QStringList problems;
    for (int i = 0; i < 1500; ++i) {
        const SlDate d = date(year(rng), month(rng), day(rng));
        const SlLunation fast = TSolarLunar::FindLunation(d, TSolarLunar::Search::Fast);
        const SlLunation plain = TSolarLunar::FindLunation(d, TSolarLunar::Search::Stepwise);
        if (!(fast.newMoon == plain.newMoon && fast.fullMoon == plain.fullMoon
              && fast.nextNewMoon == plain.nextNewMoon))
            problems << text(d) + ": fast " + text(fast.newMoon) + " / " + text(fast.fullMoon) + " / "
                            + text(fast.nextNewMoon) + ", stepwise " + text(plain.newMoon) + " / "
                            + text(plain.fullMoon) + " / " + text(plain.nextNewMoon);
    }
    verifyNone(problems);
}

QTEST_APPLESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
