// Compares the converter with ICU's Korean (dangi) calendar, an independent
// astronomical reference, for every day of 1900-2050. It reports how many
// days agree and lists the others. ICU's moon is good to a few minutes, so
// it may put a new moon minutes before midnight on the next day; every
// such day must be one known to differ, where the official calendar is on
// our side.
#include "calendar/SolarLunar.h"

#include <QtTest>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

// ICU's dangi extended year less the Gregorian year of the same lunar year.
constexpr int kDangiYearOffset = 2333;

struct Lunar
{
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;

    bool operator==(const Lunar &) const = default;
    QString text() const { return QString::asprintf("%04d-%02d-%02d%s", year, month, day, leap ? " 윤" : ""); }
};

class Dangi
{
public:
    Dangi()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The calendar works in UTC and is handed noon UTC of the civil day,
        // so the day it converts is the civil day asked for; the dangi
        // astronomy uses Korean time on its own.
        m_cal.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                  icu::Locale("ko_KR@calendar=dangi"), status));
        if (U_FAILURE(status))
            m_cal.reset();
    }

    bool isValid() const { return m_cal != nullptr; }

    Lunar toLunar(const SlDate &d)
    {
        UErrorCode status = U_ZERO_ERROR;
        const double days = static_cast<double>(TSolarLunar::DaysBetween(d, SlDate{1970, 1, 1}));
        m_cal->setTime(days * 86400000.0 + 43200000.0, status);
        Lunar l;
        l.year = m_cal->get(UCAL_EXTENDED_YEAR, status) - kDangiYearOffset;
        l.month = m_cal->get(UCAL_MONTH, status) + 1;
        l.leap = m_cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
        l.day = m_cal->get(UCAL_DATE, status);
        return U_SUCCESS(status) ? l : Lunar{};
    }

private:
    std::unique_ptr<icu::Calendar> m_cal;
};

Lunar ours(const SlDate &d)
{
    const SlLunarDate l = TSolarLunar::SolarToLunar(d);
    return {l.year, l.month, l.day, l.leap};
}

QString text(const SlDate &d)
{
    return QString::fromStdString(TSolarLunar::DateText(d));
}

} // namespace

class TestIcuDangi : public QObject
{
    Q_OBJECT

private slots:
    void fieldsAreReadAsIntended();
    void everyDay1900To2050();
};

void TestIcuDangi::fieldsAreReadAsIntended()
{
    Dangi icu;
    QVERIFY2(icu.isValid(), "ICU has no dangi calendar");
    QCOMPARE(icu.toLunar({2004, 1, 22}).text(), QString("2004-01-01"));
    QCOMPARE(icu.toLunar({2004, 3, 21}).text(), QString("2004-02-01 윤"));
    QCOMPARE(icu.toLunar({2003, 9, 11}).text(), QString("2003-08-15"));
}

void TestIcuDangi::everyDay1900To2050()
{
    Dangi icu;
    QVERIFY(icu.isValid());

    int total = 0;
    int agree = 0;
    QStringList differing;
    // Runs of consecutive differing days, for a short summary.
    QStringList runs;
    SlDate runStart{}, runEnd{};
    int runLength = 0;
    auto closeRun = [&] {
        if (runLength > 0)
            runs << QString("%1 .. %2 (%3 days)").arg(text(runStart), text(runEnd)).arg(runLength);
        runLength = 0;
    };

    for (int y = 1900; y <= 2050; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= TSolarLunar::MonthLength(y, m); ++d) {
                const SlDate day{y, static_cast<std::int16_t>(m), static_cast<std::int16_t>(d)};
                const Lunar a = ours(day);
                const Lunar b = icu.toLunar(day);
                ++total;
                if (a == b) {
                    ++agree;
                    closeRun();
                    continue;
                }
                differing << QString("%1  ours %2  ICU %3").arg(text(day), a.text(), b.text());
                if (runLength == 0)
                    runStart = day;
                runEnd = day;
                ++runLength;
            }
    closeRun();

    qInfo().noquote() << QString("solar to lunar, 1900-2050: %1 of %2 days agree with ICU dangi, %3 differ")
                             .arg(agree)
                             .arg(total)
                             .arg(total - agree);
    qInfo().noquote() << "differing runs:\n  " + runs.join("\n  ");
    qInfo().noquote() << "differing days:\n  " + differing.join("\n  ");
    QCOMPARE(total, 55152);
    // The new moon of 2017-02-26 23:58 KST: ICU starts the 2nd month a day
    // late, the official calendar on the 26th.
    QCOMPARE(runs, QStringList{"2017-02-26 .. 2017-03-27 (30 days)"});
}

QTEST_APPLESS_MAIN(TestIcuDangi)
#include "tst_icudangi.moc"
