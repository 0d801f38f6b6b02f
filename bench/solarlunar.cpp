// Conversions per second, solar to lunar and lunar to solar, of TSolarLunar
// against ICU's Korean (dangi) calendar doing the same conversions in the
// same run. The first pass of each starts from nothing (our table of
// solstice years is per thread, so it runs on a fresh thread; ICU's cache
// is untouched until then); the repeats after it find their years known.
// Run by hand: bench_solarlunar [repeats]
#include "calendar/SolarLunar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// ICU's dangi extended year minus the Gregorian year of the same lunar year.
constexpr int kDangiYearOffset = 2333;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double icuMillis(const SlDate &d)
{
    // Noon UTC of the civil day; the calendar computes in UTC, so the
    // civil date it sees is d.
    return static_cast<double>(TSolarLunar::DaysBetween(d, SlDate{1970, 1, 1})) * 86400000.0 + 43200000.0;
}

struct Figures
{
    double ours = 0;
    double icu = 0;
};

void report(const char *what, const Figures &f, std::size_t n)
{
    std::printf("%-16s ours %10.0f /s   ICU dangi %10.0f /s   ratio %.2f  (%zu conversions)\n", what,
                n / f.ours, n / f.icu, f.icu / f.ours, n);
}

} // namespace

int main(int argc, char **argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("ko_KR@calendar=dangi"), status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU dangi calendar: %s\n", u_errorName(status));
        return 1;
    }

    // Every 5th day of 1950-2049: all seasons, leap months included.
    std::vector<SlDate> solar;
    for (int y = 1950; y <= 2049; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1 + (y + m) % 5; d <= TSolarLunar::MonthLength(y, m); d += 5)
                solar.push_back({y, static_cast<std::int16_t>(m), static_cast<std::int16_t>(d)});
    long long sink = 0;
    Figures first;
    {
        auto t = Clock::now();
        std::thread fresh([&] {
            for (const SlDate &d : solar) {
                const SlLunarDate l = TSolarLunar::SolarToLunar(d);
                sink += l.day + l.leap;
            }
        });
        fresh.join();
        first.ours = seconds(t);

        t = Clock::now();
        for (const SlDate &d : solar) {
            cal->setTime(icuMillis(d), status);
            sink += cal->get(UCAL_EXTENDED_YEAR, status) + cal->get(UCAL_MONTH, status)
                    + cal->get(UCAL_IS_LEAP_MONTH, status) + cal->get(UCAL_DATE, status);
        }
        first.icu = seconds(t);
    }

    std::vector<SlLunarDate> lunar;
    lunar.reserve(solar.size());
    for (const SlDate &d : solar)
        lunar.push_back(TSolarLunar::SolarToLunar(d));

    Figures toLunar, toSolar;
    for (int r = 0; r < repeats; ++r) {
        auto t = Clock::now();
        for (const SlDate &d : solar) {
            const SlLunarDate l = TSolarLunar::SolarToLunar(d);
            sink += l.day + l.leap;
        }
        toLunar.ours += seconds(t);

        t = Clock::now();
        for (const SlDate &d : solar) {
            cal->setTime(icuMillis(d), status);
            sink += cal->get(UCAL_EXTENDED_YEAR, status) + cal->get(UCAL_MONTH, status)
                    + cal->get(UCAL_IS_LEAP_MONTH, status) + cal->get(UCAL_DATE, status);
        }
        toLunar.icu += seconds(t);

        t = Clock::now();
        for (const SlLunarDate &l : lunar) {
            const SlDate d = TSolarLunar::LunarToSolar(l.year, l.month, l.day, l.leap);
            sink += d.day;
        }
        toSolar.ours += seconds(t);

        t = Clock::now();
        for (const SlLunarDate &l : lunar) {
            cal->clear();
            cal->set(UCAL_EXTENDED_YEAR, l.year + kDangiYearOffset);
            cal->set(UCAL_MONTH, l.month - 1);
            cal->set(UCAL_IS_LEAP_MONTH, l.leap ? 1 : 0);
            cal->set(UCAL_DATE, l.day);
            sink += static_cast<long long>(cal->getTime(status) / 86400000.0);
        }
        toSolar.icu += seconds(t);
    }
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU: %s\n", u_errorName(status));
        return 1;
    }
    const std::size_t n = solar.size() * static_cast<std::size_t>(repeats);
    report("first pass", first, solar.size());
    report("solar -> lunar", toLunar, n);
    report("lunar -> solar", toSolar, n);
    std::printf("(ratio > 1: ours is faster)   checksum %lld\n", sink);
    return 0;
}
