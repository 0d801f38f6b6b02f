#pragma once
// Gregorian <-> Korean lunisolar conversion as the official calendar makes
// it: a month starts on the Korean-time day of the true new moon, and leap
// months follow the winter-solstice rule with true principal terms (see
// SolarLunarAstro.h). Outside the years those series serve, the older
// mean-term model and analytic elongation carry on. Plain C++: no Qt here,
// so the converter can be reused and measured on its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// A proleptic Gregorian date under the calendar rule below (4000-year rule).
// Month 0 or day 0 are allowed in arithmetic and counted as such.
struct SlDate
{
    std::int32_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;

    friend bool operator==(const SlDate &, const SlDate &) = default;
};

// A local civil instant (Korea Standard Time).
struct SlInstant
{
    std::int32_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t hour = 0;
    std::int16_t minute = 0;

    SlDate date() const { return {year, month, day}; }
    friend bool operator==(const SlInstant &, const SlInstant &) = default;
};

struct SlSexagenary
{
    std::int64_t yearsBack = 0; // whole term years back from the 1996 epoch
    int year = 0;               // indices into the 60 names
    int month = 0;
    int day = 0;
    int hour = 0;
};

struct SlTerm
{
    int index = 0;     // 0..24 into the term tables
    SlInstant when;
};

struct SlMonthTerms
{
    SlTerm sectional;     // this solar month's 절기
    SlTerm principal;     // its 중기
    SlTerm nextSectional; // next month's 절기
};

struct SlLunation
{
    SlInstant newMoon;
    SlInstant fullMoon;
    SlInstant nextNewMoon;
};

struct SlLunarDate
{
    std::int32_t year = 0;
    std::int16_t month = 0;
    std::int16_t day = 0;
    bool leap = false;
    bool largeMonth = false;
};

// Thrown by the date setters for year, month or day characters that are not
// a decimal integer (the text is left as it was).
class SlConvertError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

class TSolarLunar
{
public:
    // Supplies today's local date; the only source of "today" and of the
    // current year.
    using TodayFn = std::function<SlDate()>;
    static SlDate SystemToday();

    // Sets SolarDate to today's date, so a new converter holds today.
    explicit TSolarLunar(TodayFn today = SystemToday);

    // --- properties -------------------------------------------------------
    const std::string &SolarDate() const { return m_solarDate; }
    void setSolarDate(const std::string &text);

    const std::string &LunarDate() const { return m_lunarDate; }
    void setLunarDate(const std::string &text);

    bool IntercalaryMoon() const { return m_intercalaryMoon; }
    void setIntercalaryMoon(bool leap);

    // Outputs only, recomputed by every solar-to-lunar computation.
    bool LargeMonthBool() const { return m_largeMonth; }
    const std::string &WeekDayStr() const { return m_weekDayStr; }
    const std::string &S28DayStr() const { return m_s28DayStr; }
    const std::string &zStr1() const { return m_zStr[0]; }
    const std::string &zStr2() const { return m_zStr[1]; }
    const std::string &zStr3() const { return m_zStr[2]; }
    const std::string &zStr4() const { return m_zStr[3]; }
    const std::string &zStr5() const { return m_zStr[4]; }
    const std::string &zStr6() const { return m_zStr[5]; }
    const std::string &zStr7() const { return m_zStr[6]; }

    // Fired at the end of every solar-to-lunar computation.
    std::function<void(TSolarLunar &)> OnChange;

    // This year's solar date of an anniversary "yyyy-mm-dd" kept in the
    // calendar kind "양" (solar) or "음" (lunar); nothing for any other kind.
    // The rule is AnniversaryInYear; a lunar result is then shown through
    // the setters, as a conversion of its own.
    std::optional<std::string> ThisYearDate(const std::string &anniversary,
                                            const std::string &kind);
    // The one rule for an anniversary's solar date in `year`. A solar one
    // keeps its month and day. A lunar one converts as the ordinary month of
    // that number, never its leap month (an anniversary names no leap
    // month, whatever day it is today); when that day falls after this
    // solar year, last lunar year's is taken. A lunar month that does not
    // exist gives "0000-00-00".
    static std::optional<std::string> AnniversaryInYear(const std::string &anniversary,
                                                        const std::string &kind, std::int32_t year);
    int CurrentYear() const { return m_today().year; }

    // --- the calendar model -----------------------------------------------
    static constexpr std::int32_t TermEpochYear = 1996;
    static constexpr std::uint8_t TermEpochMonth = 2;
    static constexpr std::uint8_t TermEpochDay = 4;
    static constexpr std::uint8_t TermEpochHour = 22;
    static constexpr std::uint8_t TermEpochMinute = 8;
    static constexpr std::int32_t TropicalYear = 525949; // minutes
    static const std::int32_t TermOffsets[25];
    static const char *const TermNames[25];
    static const char *const WeekDayNames[7];
    static const char *const MansionNames[28];
    static std::string SexagenaryName(int index); // 0..59, "甲子" .. "癸亥"

    static SlInstant TermEpoch();
    static int MonthLength(std::int32_t year, int month);
    static int YearLength(std::int32_t year);

    static std::int64_t DayOfYear(std::int32_t year, std::int32_t month, std::int32_t day);
    static std::int64_t DaysBetween(const SlDate &a, const SlDate &b);
    static std::int64_t MinutesBetween(const SlInstant &a, const SlInstant &b);
    static SlInstant InstantBefore(const SlInstant &base, std::int64_t minutes);
    static SlSexagenary SexagenaryIndices(const SlInstant &t);
    // The solar month (절기 to 절기) that t falls in, with true term times.
    static SlMonthTerms SolarTermsOfMonth(const SlInstant &t);
    static long double NormalizeDegrees(long double x);
    static long double MoonSunElongation(long double x);
    static SlInstant TheoryTimeToInstant(long double x);

    // The older model's elongation searches step by day, hour and minute.
    // The fast search skips evaluations that provably cannot end a loop but
    // lands on the very same steps; the stepwise one evaluates at every step
    // and is kept so the two can be compared. Within the astronomical years
    // both give the same true new moons.
    enum class Search { Fast, Stepwise };
    static SlLunation FindLunation(const SlDate &d, Search search = Search::Fast);
    static SlLunarDate SolarToLunar(const SlDate &d, Search search = Search::Fast);
    // Year 0, month 0, day 0 when no lunation matches; months outside 1..12
    // are refused the same way.
    static SlDate LunarToSolar(std::int32_t year, int month, int day, bool leap,
                               Search search = Search::Fast);
    static int WeekDayIndex(const SlDate &d);
    static int MansionIndex(const SlDate &d);

    static std::string DateText(const SlDate &d); // "%.4d-%.2d-%.2d"

private:
    void computeFromSolar(const SlDate &d);

    TodayFn m_today;
    std::string m_solarDate;
    std::string m_lunarDate;
    bool m_intercalaryMoon = false;
    bool m_largeMonth = false;
    std::string m_weekDayStr;
    std::string m_s28DayStr;
    std::string m_zStr[7];
};
