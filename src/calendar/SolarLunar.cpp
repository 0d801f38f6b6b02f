#include "SolarLunar.h"
#include "SolarLunarAstro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

// ---------------------------------------------------------------------------
// Tables

const std::int32_t TSolarLunar::TermOffsets[25] = {
    0,      21355,  42843,  64498,  86335,  108366, 130578, 152958, 175471,
    198077, 220728, 243370, 265955, 288432, 310767, 332928, 354903, 376685,
    398290, 419736, 441060, 462295, 483493, 504693, 525949};

const char *const TSolarLunar::TermNames[25] = {
    "입춘", "우수", "경칩", "춘분", "청명", "곡우", "입하", "소만", "망종",
    "하지", "소서", "대서", "입추", "처서", "백로", "추분", "한로", "상강",
    "입동", "소설", "대설", "동지", "소한", "대한", "입춘"};

const char *const TSolarLunar::WeekDayNames[7] = {
    "일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"};

const char *const TSolarLunar::MansionNames[28] = {
    "角", "亢", "저", "房", "心", "尾", "箕", "斗", "牛", "女",
    "虛", "危", "室", "壁", "奎", "누", "胃", "昴", "畢", "자",
    "參", "井", "鬼", "柳", "星", "張", "翼", "진"};

namespace {

const char *const kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char *const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                   "午", "未", "申", "酉", "戌", "亥"};

constexpr SlDate kTheoryEpoch{1995, 12, 31}; // x = 0 is 09:00 local on this day
constexpr SlDate kDayEpoch{1996, 2, 4};      // 辛未, a Sunday, mansion 昴
constexpr long double kHourStep = 0.04166666666L;
constexpr long double kMinuteStep = 0.000694444L;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

bool isLeapYear(std::int64_t y)
{
    // Truncated remainders; divisibility does not depend on the sign.
    int feb = 28;
    if (y % 4 == 0)
        ++feb;
    if (y % 100 == 0)
        --feb;
    if (y % 400 == 0)
        ++feb;
    if (y % 4000 == 0)
        --feb;
    return feb == 29;
}

// Leap years in [0, n] minus those in [0, -1]; a closed form of the year sums.
std::int64_t leapYearsUpTo(std::int64_t n)
{
    return floorDiv(n, 4) - floorDiv(n, 100) + floorDiv(n, 400) - floorDiv(n, 4000);
}

// Day number of 1 January minus one, counted from year 0.
std::int64_t yearStart(std::int64_t y)
{
    return 365 * y + leapYearsUpTo(y - 1);
}

std::int64_t dayNumber(std::int32_t y, std::int32_t m, std::int32_t d)
{
    return yearStart(y) + TSolarLunar::DayOfYear(y, m, d);
}

std::int64_t minuteNumber(const SlInstant &t)
{
    return dayNumber(t.year, t.month, t.day) * 1440 + t.hour * 60 + t.minute;
}

SlInstant instantFromMinuteNumber(std::int64_t minutes)
{
    const std::int64_t days = floorDiv(minutes, 1440);
    const std::int64_t inDay = minutes - days * 1440;
    // Year estimate from the mean year, then corrected.
    std::int64_t y = floorDiv(days * 10000, 3652425);
    while (days <= yearStart(y))
        --y;
    while (days > yearStart(y + 1))
        ++y;
    std::int64_t doy = days - yearStart(y);
    int m = 1;
    for (; m < 12; ++m) {
        const int len = TSolarLunar::MonthLength(static_cast<std::int32_t>(y), m);
        if (doy <= len)
            break;
        doy -= len;
    }
    SlInstant t;
    t.year = static_cast<std::int32_t>(y);
    t.month = static_cast<std::int16_t>(m);
    t.day = static_cast<std::int16_t>(doy);
    t.hour = static_cast<std::int16_t>(inDay / 60);
    t.minute = static_cast<std::int16_t>(inDay % 60);
    return t;
}

SlInstant atTime(const SlDate &d, int hour, int minute)
{
    return {d.year, d.month, d.day, static_cast<std::int16_t>(hour),
            static_cast<std::int16_t>(minute)};
}

// Minutes into the current term year (after the last 입춘), from m as in
// SexagenaryIndices.
std::int64_t minutesIntoTermYear(std::int64_t m)
{
    std::int64_t w = TSolarLunar::TropicalYear - (m % TSolarLunar::TropicalYear);
    return floorMod(w, TSolarLunar::TropicalYear);
}

// "Characters" of a UTF-8 text: code points.
std::size_t charCount(const std::string &s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Characters [first, first + count) (0-based) of a UTF-8 text.
std::string charSlice(const std::string &s, std::size_t first, std::size_t count)
{
    std::size_t i = 0, ch = 0, begin = s.size();
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            continue;
        if (ch == first)
            begin = i;
        if (ch == first + count)
            return s.substr(begin, i - begin);
        ++ch;
    }
    return begin < s.size() ? s.substr(begin) : std::string();
}

// Decimal integer with optional leading blanks and sign, like the
// framework's integer conversion.
int toInt(const std::string &s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size())
        throw SlConvertError("'" + s + "' is not a valid integer value");
    int v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            throw SlConvertError("'" + s + "' is not a valid integer value");
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

struct ParsedDate
{
    std::int32_t year;
    int month;
    int day;
};

ParsedDate parseDateText(const std::string &text)
{
    return {toInt(charSlice(text, 0, 4)), toInt(charSlice(text, 5, 2)), toInt(charSlice(text, 8, 2))};
}

std::string format(const char *fmt, long long v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string termLine(const char *prefix, const SlTerm &t)
{
    const SlInstant &w = t.when;
    return std::string(prefix) + TSolarLunar::TermNames[t.index] + " 양력" + format("%.4lld", w.year)
           + "년 " + format("%.2lld", w.month) + "월 " + format("%.2lld", w.day) + "일 "
           + format("%.2lld", w.hour) + "시 " + format("%.2lld", w.minute) + "분";
}

std::string moonLine(const char *prefix, const SlInstant &w)
{
    return std::string(prefix) + format("%.4lld", w.year) + "년 " + format("%.2lld", w.month) + "월 "
           + format("%.2lld", w.day) + "일 " + format("%.2lld", w.hour) + "시 "
           + format("%.2lld", w.minute) + "분 ";
}

} // namespace

// ---------------------------------------------------------------------------
// Calendar arithmetic

SlInstant TSolarLunar::TermEpoch()
{
    return {TermEpochYear, TermEpochMonth, TermEpochDay, TermEpochHour, TermEpochMinute};
}

int TSolarLunar::MonthLength(std::int32_t year, int month)
{
    switch (month) {
    case 2:
        return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

int TSolarLunar::YearLength(std::int32_t year)
{
    return isLeapYear(year) ? 366 : 365;
}

std::int64_t TSolarLunar::DayOfYear(std::int32_t year, std::int32_t month, std::int32_t day)
{
    static constexpr int before[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    std::int64_t n = day;
    if (month > 1) {
        const std::int32_t whole = month - 1; // months summed
        n += before[std::min<std::int32_t>(whole, 12)];
        if (whole >= 2 && isLeapYear(year))
            ++n;
        if (whole > 12) // past December every month counts 31 days
            n += static_cast<std::int64_t>(whole - 12) * 31;
    }
    return n;
}

std::int64_t TSolarLunar::DaysBetween(const SlDate &a, const SlDate &b)
{
    return dayNumber(a.year, a.month, a.day) - dayNumber(b.year, b.month, b.day);
}

std::int64_t TSolarLunar::MinutesBetween(const SlInstant &a, const SlInstant &b)
{
    return DaysBetween(a.date(), b.date()) * 1440 + (a.hour - b.hour) * 60 + (a.minute - b.minute);
}

SlInstant TSolarLunar::InstantBefore(const SlInstant &base, std::int64_t minutes)
{
    return instantFromMinuteNumber(minuteNumber(base) - minutes);
}

SlSexagenary TSolarLunar::SexagenaryIndices(const SlInstant &t)
{
    SlSexagenary r;
    const std::int64_t m = MinutesBetween(TermEpoch(), t);
    r.yearsBack = m / TropicalYear + (m >= 0 ? 1 : 0);
    r.year = static_cast<int>(floorMod(12 - r.yearsBack % 60, 60));

    const std::int64_t w = minutesIntoTermYear(m);
    int p = 0;
    for (int i = 0; i < 12; ++i)
        if (TermOffsets[2 * i] <= w && w < TermOffsets[2 * i + 2])
            p = i;
    r.month = p + ((r.year % 10) % 5) * 12 + 2;
    if (r.month >= 60)
        r.month -= 60;

    r.day = static_cast<int>(floorMod(7 - DaysBetween(kDayEpoch, t.date()) % 60, 60));

    const int h = (t.hour * 60 + t.minute + 30) / 120; // 23:30 gives 12
    int branch = h;
    if (h >= 12) {
        branch = 0;
        r.day = r.day == 59 ? 0 : r.day + 1;
    }
    r.hour = branch + ((r.day % 10) % 5) * 12;
    return r;
}

namespace {

// The solar month of t under the mean-term model.
SlMonthTerms meanTermsOfMonth(const SlInstant &t)
{
    using S = TSolarLunar;
    const SlSexagenary s = S::SexagenaryIndices(t);
    int l = (s.month % 12) - 2;
    if (l < 0)
        l += 12;
    const std::int64_t m = S::MinutesBetween(S::TermEpoch(), t);
    const std::int64_t w = minutesIntoTermYear(m);
    auto term = [&](int k) {
        return SlTerm{k, S::InstantBefore(S::TermEpoch(), m + w - S::TermOffsets[k])};
    };
    return {term(2 * l), term(2 * l + 1), term(2 * l + 2)};
}

} // namespace

// ---------------------------------------------------------------------------
// Moon and sun

namespace {

// trunc() for long double without switching the x87 rounding mode, which is
// far slower than the arithmetic here: adding and taking away 2^63 rounds to
// an integer, then a step toward zero corrects a round-up.
inline long double truncExtended(long double x)
{
    constexpr long double big = 9223372036854775808.0L; // 2^63
    if (!(std::fabs(x) < big))
        return x; // integral already (or not a number)
    if (x >= 0.0L) {
        const long double up = x + big;
        long double r = up - big;
        return r > x ? r - 1.0L : r;
    }
    const long double down = x - big;
    long double r = down + big;
    return r < x ? r + 1.0L : r;
}

} // namespace

long double TSolarLunar::NormalizeDegrees(long double x)
{
    const long double whole = truncExtended(x);
    if (std::fabs(whole) < 1e15L)
        x -= 360.0L * truncExtended(whole / 360.0L); // exact: whole div 360
    else
        x = std::fmod(x, 360.0L);
    while (x < 0.0L)
        x += 360.0L;
    while (x >= 360.0L)
        x -= 360.0L;
    return x;
}

namespace {

constexpr long double kRad = 3.14159265358979323846264338327950288L / 180.0L;

// sin and cos of an angle in degrees, in extended precision. Whole turns
// come off first (exactly), so the x87 instruction sees a small argument.
inline void sinCosDegrees(long double deg, long double &s, long double &c)
{
    const long double turns = truncExtended(deg / 360.0L);
    const long double r = (deg - 360.0L * turns) * kRad;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("fsincos" : "=t"(c), "=u"(s) : "0"(r));
#else
    sincosl(r, &s, &c);
#endif
}

// The elongation and, when asked, its rate in degrees a day (the derivative
// of the same formula), which lets the searches skip steps safely.
long double elongation(long double x, long double *rate)
{
    constexpr long double a1 = 0.98564736L, b1 = 0.00004708L, e1 = 13.17639648L,
                          f1 = 0.11140356L, t1 = 0.05295377L;
    const long double a = a1 * x + 278.956807L;
    const long double b = a - (b1 * x + 282.869498L);
    const long double e = e1 * x + 27.836584L;
    const long double f = e - (f1 * x + 280.425774L);
    const long double t = 2.0L * (e - (202.489407L - t1 * x));

    // sin and cos of the three arguments give every term by the angle sums.
    long double sb, cb, sf, cf, st, ct;
    sinCosDegrees(b, sb, cb);
    sinCosDegrees(f, sf, cf);
    sinCosDegrees(t, st, ct);
    const long double s2b = 2.0L * sb * cb;
    const long double s2f = 2.0L * sf * cf;
    const long double s3f = sf * (3.0L - 4.0L * sf * sf);
    const long double sBplusF = sb * cf + cb * sf;
    const long double sFminusB = sf * cb - cf * sb;
    const long double sTminusF = st * cf - ct * sf;
    const long double sFplusT = sf * ct + cf * st;

    const long double sun = TSolarLunar::NormalizeDegrees(a + 1.919L * sb + 0.02L * s2b);
    const long double moon = TSolarLunar::NormalizeDegrees(
        e + 5.068889L * sf + 0.146111L * s2f + 0.01L * s3f - 0.238056L * sb - 0.087778L * sBplusF
        + 0.048889L * sFminusB - 0.129722L * st - 0.011111L * sTminusF - 0.012778L * sFplusT);

    if (rate) {
        const long double db = (a1 - b1) * kRad, df = (e1 - f1) * kRad, dt = 2.0L * (e1 + t1) * kRad;
        const long double c2b = 1.0L - 2.0L * sb * sb;
        const long double c2f = 1.0L - 2.0L * sf * sf;
        const long double c3f = cf * (4.0L * cf * cf - 3.0L);
        const long double sunRate = a1 + 1.919L * db * cb + 0.04L * db * c2b;
        const long double moonRate =
            e1 + 5.068889L * df * cf + 0.292222L * df * c2f + 0.03L * df * c3f
            - 0.238056L * db * cb - 0.087778L * (db + df) * (cb * cf - sb * sf)
            + 0.048889L * (df - db) * (cf * cb + sf * sb) - 0.129722L * dt * ct
            - 0.011111L * (dt - df) * (ct * cf + st * sf) - 0.012778L * (df + dt) * (cf * ct - sf * st);
        *rate = moonRate - sunRate;
    }
    return TSolarLunar::NormalizeDegrees(moon - sun);
}

} // namespace

long double TSolarLunar::MoonSunElongation(long double x)
{
    return elongation(x, nullptr);
}

SlInstant TSolarLunar::TheoryTimeToInstant(long double x)
{
    const auto minutes = static_cast<std::int64_t>(std::trunc((x + 0.375L) * 1440.0L));
    return InstantBefore(atTime(kTheoryEpoch, 0, 0), -minutes);
}

namespace {

// ---------------------------------------------------------------------------
// Elongation searches

// Bounds for the formula of MoonSunElongation, from its mean rates and the
// amplitude times the rate (and rate squared) of every periodic term: the
// elongation grows 10.82 .. 13.57 degrees a day, and its rate changes by at
// most 0.35 degrees a day per day. The constants leave room.
constexpr long double kMaxRate = 14.0L;
constexpr long double kHalfMaxCurvature = 0.2L;

enum class Loop { WhileAbove, WhileBelow };

struct Probe
{
    long double x;
    long double e;
    long double rate;
};

Probe probeAt(long double x)
{
    Probe p{x, 0.0L, 0.0L};
    p.e = elongation(x, &p.rate);
    return p;
}

// How far from the known probe, stepping in the direction of `step`, the
// elongation surely keeps the loop running, whatever its value within the
// bounds above; points closer than that need not be evaluated. Values are
// taken unwrapped, so a range that could wrap past 0/360 is never sure.
long double sureReach(Loop loop, long double threshold, const Probe &known, long double step)
{
    const long double margin = 1e-7L + std::fabs(known.x) * 1e-14L;
    const long double lower = loop == Loop::WhileAbove ? threshold : 0.0L;
    const long double upper = loop == Loop::WhileAbove ? 360.0L : threshold;
    if (!(known.e - margin > lower && known.e + margin < upper) || !(known.rate > 0.0L))
        return 0.0L;
    // The elongation grows with x: moving back it heads for the lower end.
    const long double room = (step < 0.0L ? known.e - lower : upper - known.e) - margin;
    const long double bySlope = room / kMaxRate;
    const long double r = known.rate;
    const long double byCurve = 2.0L * room / (r + std::sqrt(r * r + 4.0L * kHalfMaxCurvature * room));
    return std::max(bySlope, byCurve);
}

// Steps p while the loop condition holds. Both modes visit the same x values
// (added one step at a time, as a plain loop would) and stop at the same one.
void runLoop(Probe &p, long double step, Loop loop, long double threshold,
             TSolarLunar::Search mode)
{
    auto holds = [&](long double e) {
        return loop == Loop::WhileAbove ? e > threshold : e < threshold;
    };
    if (mode == TSolarLunar::Search::Stepwise) {
        while (holds(p.e)) {
            p.x += step;
            p.e = elongation(p.x, nullptr);
        }
        return;
    }
    while (holds(p.e)) {
        const long double from = p.x;
        const long double reach = sureReach(loop, threshold, p, step);
        p.x += step;
        while (std::fabs(p.x - from) < reach)
            p.x += step;
        p = probeAt(p.x);
    }
}

struct NewMoons
{
    SlInstant newMoon;
    SlInstant nextNewMoon;
};

NewMoons findNewMoons(const SlDate &d, TSolarLunar::Search mode)
{
    const Probe start = probeAt(static_cast<long double>(TSolarLunar::DaysBetween(d, kTheoryEpoch)));

    Probe back = start;
    runLoop(back, -1.0L, Loop::WhileAbove, 13.5L, mode);
    runLoop(back, -kHourStep, Loop::WhileAbove, 1.0L, mode);
    runLoop(back, -kMinuteStep, Loop::WhileBelow, 359.99L, mode);

    Probe ahead = start;
    runLoop(ahead, 1.0L, Loop::WhileBelow, 346.5L, mode);
    runLoop(ahead, kHourStep, Loop::WhileBelow, 359.0L, mode);
    runLoop(ahead, kMinuteStep, Loop::WhileAbove, 0.01L, mode);

    NewMoons r{TSolarLunar::TheoryTimeToInstant(back.x), TSolarLunar::TheoryTimeToInstant(ahead.x)};
    if (r.nextNewMoon.month == d.month && r.nextNewMoon.day == d.day) {
        // The moon is new later on d itself: that one opens this lunation.
        r.newMoon = r.nextNewMoon;
        runLoop(ahead, 1.0L, Loop::WhileBelow, 347.0L, mode);
        runLoop(ahead, kHourStep, Loop::WhileBelow, 359.0L, mode);
        runLoop(ahead, kMinuteStep, Loop::WhileAbove, 0.01L, mode);
        r.nextNewMoon = TSolarLunar::TheoryTimeToInstant(ahead.x);
    }
    return r;
}

SlInstant findFullMoon(const SlInstant &newMoon, TSolarLunar::Search mode)
{
    Probe p = probeAt(static_cast<long double>(TSolarLunar::DaysBetween(newMoon.date(), kTheoryEpoch) + 12));
    runLoop(p, 1.0L, Loop::WhileBelow, 166.5L, mode);
    runLoop(p, kHourStep, Loop::WhileBelow, 179.0L, mode);
    runLoop(p, kMinuteStep, Loop::WhileBelow, 179.99L, mode);
    return TSolarLunar::TheoryTimeToInstant(p.x);
}

// The new moons around each date asked for during one conversion. A lunar
// to solar conversion reaches the same dates through several chains of the
// month check; the result for a date never changes, so within the one
// conversion it is found once. Nothing is kept from one conversion to the next.
class LunationSearch
{
public:
    explicit LunationSearch(TSolarLunar::Search mode) : m_mode(mode) {}

    TSolarLunar::Search mode() const { return m_mode; }

    NewMoons around(const SlDate &d)
    {
        for (int i = 0; i < m_count; ++i)
            if (m_dates[i] == d)
                return m_found[i];
        const NewMoons nm = findNewMoons(d, m_mode);
        if (m_count < kSize) {
            m_dates[m_count] = d;
            m_found[m_count] = nm;
            ++m_count;
        }
        return nm;
    }

private:
    static constexpr int kSize = 32;
    TSolarLunar::Search m_mode;
    int m_count = 0;
    SlDate m_dates[kSize];
    NewMoons m_found[kSize];
};

SlLunarDate solarToLunar(const SlDate &d, LunationSearch &search, NewMoons *found)
{
    const NewMoons lu = search.around(d);
    if (found)
        *found = lu;
    const SlInstant &n = lu.newMoon;
    const SlInstant &n2 = lu.nextNewMoon;

    SlLunarDate r;
    r.day = static_cast<std::int16_t>(TSolarLunar::DaysBetween(d, n.date()) + 1);
    const std::int64_t span = TSolarLunar::DaysBetween(n.date(), n2.date());
    r.largeMonth = (span == 30 || span == -30);

    const SlTerm p = meanTermsOfMonth(n).principal;
    const int k = p.index;
    int k2 = k + 2;
    if (k2 > 24)
        k2 = 1;
    std::int64_t gap = TSolarLunar::TermOffsets[k2] - TSolarLunar::TermOffsets[k];
    if (gap < 0)
        gap += TSolarLunar::TropicalYear;
    const SlInstant p2 = TSolarLunar::InstantBefore(p.when, -gap);

    auto inside = [&](const SlInstant &t) {
        return (t.month == n.month && t.day >= n.day) || (t.month == n2.month && t.day < n2.day);
    };
    int month;
    bool leap = false;
    if (inside(p.when)) {
        month = (k - 1) / 2 + 1;
    } else if (inside(p2) || (n.month < p2.month && p2.month < n2.month)) {
        month = (k2 - 1) / 2 + 1;
    } else {
        month = (k - 1) / 2 + 1;
        leap = true;
    }
    std::int32_t year = n.year;
    if (month == 12 && n.month == 1)
        --year;

    if ((month >= 1 && month <= 5) || month == 12 || (leap && month == 11)) {
        // Check the number against the lunation before (two days before N).
        const SlInstant before = TSolarLunar::InstantBefore(n, 2880);
        const int q = solarToLunar(before.date(), search, nullptr).month;
        const int expected = month == 1 ? 12 : month - 1;
        auto stepDown = [&] {
            if (month == 1) {
                month = 12;
                --year;
            } else {
                --month;
            }
        };
        if (q == expected) {
            leap = false;
        } else if (leap) {
            if (q != month) {
                stepDown();
                leap = false;
            }
        } else if (q == month) {
            leap = true;
        } else {
            stepDown();
        }
    }
    r.year = year;
    r.month = static_cast<std::int16_t>(month);
    r.leap = leap;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions

namespace {

// The older approximate model, kept for years outside the astronomical
// series.
SlLunation approxLunation(const SlDate &d, TSolarLunar::Search search)
{
    const NewMoons nm = findNewMoons(d, search);
    return {nm.newMoon, findFullMoon(nm.newMoon, search), nm.nextNewMoon};
}

SlLunarDate approxSolarToLunar(const SlDate &d, TSolarLunar::Search search)
{
    LunationSearch lunations(search);
    return solarToLunar(d, lunations, nullptr);
}

SlDate approxLunarToSolar(std::int32_t year, int month, int day, bool leap, TSolarLunar::Search search)
{
    if (month < 1 || month > 12)
        return {}; // no principal term to look up
    LunationSearch lunations(search);
    const SlInstant spring = meanTermsOfMonth(SlInstant{year, 2, 15, 0, 0}).sectional.when;
    const SlInstant principal = TSolarLunar::InstantBefore(spring, -TSolarLunar::TermOffsets[2 * month - 1]);
    const NewMoons lu = lunations.around(principal.date());

    auto resultFrom = [&](const SlInstant &start) {
        return TSolarLunar::InstantBefore(atTime(start.date(), 0, 0), 10 - static_cast<std::int64_t>(day) * 1440).date();
    };
    auto matches = [&](const SlLunarDate &l) { return l.year == year && l.month == month; };

    if (matches(solarToLunar(lu.newMoon.date(), lunations, nullptr))) {
        if (leap && matches(solarToLunar(lu.nextNewMoon.date(), lunations, nullptr)))
            return resultFrom(lu.nextNewMoon); // the leap month follows the regular one
        return resultFrom(lu.newMoon);
    }
    if (matches(solarToLunar(lu.nextNewMoon.date(), lunations, nullptr)))
        return resultFrom(lu.nextNewMoon);
    return {};
}

// ---------------------------------------------------------------------------
// The official calendar from true new moons and principal terms

std::int64_t jdnOffset()
{
    static const std::int64_t offset = 2451545 - dayNumber(2000, 1, 1);
    return offset;
}

std::int64_t jdnOf(const SlDate &d)
{
    return dayNumber(d.year, d.month, d.day) + jdnOffset();
}

SlDate dateOfJdn(std::int64_t jdn)
{
    return instantFromMinuteNumber((jdn - jdnOffset()) * 1440).date();
}

// The local minute nearest an event, but never past the end of the day it
// falls on: the day decides the month start, the minute must agree.
SlInstant instantOfJde(long double jde)
{
    const long double local = (slastro::LocalJd(jde) + 0.5L) * 1440.0L;
    const auto whole = static_cast<std::int64_t>(std::floor(local));
    std::int64_t minutes = static_cast<std::int64_t>(std::floor(local + 0.5L));
    if (floorMod(minutes, 1440) == 0 && minutes != whole)
        minutes = whole; // 23:59:30 or later stays 23:59
    return instantFromMinuteNumber(minutes - jdnOffset() * 1440);
}

long double jdeOfInstant(const SlInstant &t)
{
    const long double local = static_cast<long double>(jdnOf(t.date())) - 0.5L + (t.hour * 60 + t.minute) / 1440.0L;
    return slastro::JdeOfLocal(local);
}

bool astronomical(std::int32_t year)
{
    return year >= slastro::kFirstYear && year <= slastro::kLastYear;
}

struct LunarMonth
{
    std::int64_t start = 0; // local day (JDN) of its new moon
    long k = 0;             // lunation number of that new moon
    std::int32_t year = 0;
    std::int16_t month = 0;
    bool leap = false;
};

// The months from the one holding the winter solstice of year s - 1 to the
// one holding that of year s; months[count] is the latter (month 11 again).
struct SolsticeYear
{
    std::int32_t s = 0;
    int count = 0;
    LunarMonth months[14];
};

long double solsticeOf(std::int32_t year)
{
    return slastro::SunAtLongitude(270.0L, slastro::JdeOfLocal(static_cast<long double>(jdnOf({year, 12, 21}))));
}

SolsticeYear buildSolsticeYear(std::int32_t s)
{
    SolsticeYear y;
    y.s = s;
    const long double ws1 = solsticeOf(s - 1);
    const long double ws2 = solsticeOf(s);
    const std::int64_t d1 = slastro::LocalDay(ws1);
    const std::int64_t d2 = slastro::LocalDay(ws2);

    // The month a day belongs to starts on the last new-moon day not after it.
    long k = slastro::NewMoonNumberNear(ws1);
    std::int64_t start = slastro::LocalDay(slastro::NewMoonJde(k));
    while (start > d1)
        start = slastro::LocalDay(slastro::NewMoonJde(--k));
    for (;;) {
        const std::int64_t next = slastro::LocalDay(slastro::NewMoonJde(k + 1));
        if (next > d1)
            break;
        ++k;
        start = next;
    }
    int n = 0;
    y.months[0].start = start;
    y.months[0].k = k;
    while (n < 13) {
        const std::int64_t next = slastro::LocalDay(slastro::NewMoonJde(k + n + 1));
        if (next > d2)
            break;
        ++n;
        y.months[n].start = next;
        y.months[n].k = k + n;
    }
    y.count = n;

    // Thirteen months between the solstices: the first without a principal
    // term is the leap month.
    int leapIndex = -1;
    if (n == 13) {
        std::int64_t termDays[11];
        for (int i = 0; i < 11; ++i) {
            const long double lon = std::fmod(300.0L + 30.0L * i, 360.0L);
            termDays[i] = slastro::LocalDay(slastro::SunAtLongitude(lon, ws1 + 30.44L * (i + 1)));
        }
        for (int m = 1; m < 13 && leapIndex < 0; ++m) {
            bool holds = false;
            for (std::int64_t t : termDays)
                holds = holds || (t >= y.months[m].start && t < y.months[m + 1].start);
            if (!holds)
                leapIndex = m;
        }
    }
    y.months[0].year = s - 1;
    y.months[0].month = 11;
    for (int m = 1; m <= n; ++m) {
        const LunarMonth &prev = y.months[m - 1];
        LunarMonth &cur = y.months[m];
        if (m == leapIndex) {
            cur.year = prev.year;
            cur.month = prev.month;
            cur.leap = true;
        } else {
            cur.month = static_cast<std::int16_t>(prev.month % 12 + 1);
            cur.year = prev.year + (prev.month == 12 ? 1 : 0);
        }
    }
    return y;
}

// A table of the solstice years met lately: each is worked out once, and a
// conversion then only looks its month up.
const SolsticeYear &solsticeYear(std::int32_t s)
{
    // 256 consecutive years stay side by side (about 120 kB, made on a
    // thread's first conversion). Per thread, so no locking.
    constexpr int kSlots = 256;
    struct Table
    {
        SolsticeYear years[kSlots];
        bool filled[kSlots] = {};
    };
    thread_local std::unique_ptr<Table> table;
    if (!table)
        table = std::make_unique<Table>();
    const int slot = static_cast<int>(floorMod(s, kSlots));
    if (!table->filled[slot] || table->years[slot].s != s) {
        table->years[slot] = buildSolsticeYear(s);
        table->filled[slot] = true;
    }
    return table->years[slot];
}

// The month holding the local day jdn, with the start of the next month.
struct Found
{
    LunarMonth month;
    std::int64_t nextStart;
};

Found monthOfDay(std::int64_t jdn, std::int32_t solarYear)
{
    std::int32_t s = solarYear;
    for (int guard = 0; guard < 4; ++guard) {
        const SolsticeYear &y = solsticeYear(s);
        if (jdn < y.months[0].start) {
            --s;
            continue;
        }
        if (jdn >= y.months[y.count].start) {
            ++s;
            continue;
        }
        int i = y.count - 1;
        while (y.months[i].start > jdn)
            --i;
        return {y.months[i], y.months[i + 1].start};
    }
    return {};
}

SlLunarDate astroSolarToLunar(const SlDate &d)
{
    const std::int64_t jdn = jdnOf(d);
    const Found f = monthOfDay(jdn, d.year);
    SlLunarDate r;
    r.year = f.month.year;
    r.month = f.month.month;
    r.day = static_cast<std::int16_t>(jdn - f.month.start + 1);
    r.leap = f.month.leap;
    r.largeMonth = f.nextStart - f.month.start == 30;
    return r;
}

SlDate astroLunarToSolar(std::int32_t year, int month, int day, bool leap)
{
    auto find = [&](bool wantLeap) -> const LunarMonth * {
        for (std::int32_t s : {year, year + 1}) {
            const SolsticeYear &y = solsticeYear(s);
            for (int i = 0; i < y.count; ++i)
                if (y.months[i].year == year && y.months[i].month == month && y.months[i].leap == wantLeap)
                    return &y.months[i];
        }
        return nullptr;
    };
    const LunarMonth *m = leap ? find(true) : nullptr;
    if (!m)
        m = find(false); // no such leap month: the regular one
    if (!m)
        return {};
    return dateOfJdn(m->start + day - 1);
}

SlLunation astroLunation(const SlDate &d)
{
    const Found f = monthOfDay(jdnOf(d), d.year);
    return {instantOfJde(slastro::NewMoonJde(f.month.k)), instantOfJde(slastro::FullMoonJde(f.month.k)),
            instantOfJde(slastro::NewMoonJde(f.month.k + 1))};
}

SlMonthTerms astroTermsOfMonth(const SlInstant &t)
{
    const long double jde = jdeOfInstant(t);
    const long double lon = slastro::SunLongitude(jde);
    // Sectional terms lie at 315° + 30° j; the principal ones halfway.
    const int j = static_cast<int>(std::fmod(lon - 315.0L + 720.0L, 360.0L) / 30.0L) % 12;
    const long double sectional = std::fmod(315.0L + 30.0L * j, 360.0L);
    const long double since = std::fmod(lon - sectional + 360.0L, 360.0L);
    const long double guess = jde - since / 0.9856L;
    auto term = [&](int index, long double degrees, long double near) {
        return SlTerm{index, instantOfJde(slastro::SunAtLongitude(std::fmod(degrees, 360.0L), near))};
    };
    return {term(2 * j, sectional, guess), term(2 * j + 1, sectional + 15.0L, guess + 15.2L),
            term(2 * j + 2, sectional + 30.0L, guess + 30.4L)};
}

} // namespace

SlMonthTerms TSolarLunar::SolarTermsOfMonth(const SlInstant &t)
{
    return astronomical(t.year) ? astroTermsOfMonth(t) : meanTermsOfMonth(t);
}

SlLunation TSolarLunar::FindLunation(const SlDate &d, Search search)
{
    return astronomical(d.year) ? astroLunation(d) : approxLunation(d, search);
}

SlLunarDate TSolarLunar::SolarToLunar(const SlDate &d, Search search)
{
    return astronomical(d.year) ? astroSolarToLunar(d) : approxSolarToLunar(d, search);
}

SlDate TSolarLunar::LunarToSolar(std::int32_t year, int month, int day, bool leap, Search search)
{
    if (month < 1 || month > 12)
        return {}; // no such month
    return astronomical(year) ? astroLunarToSolar(year, month, day, leap)
                              : approxLunarToSolar(year, month, day, leap, search);
}

int TSolarLunar::WeekDayIndex(const SlDate &d)
{
    return static_cast<int>(floorMod(DaysBetween(d, kDayEpoch) % 7, 7));
}

int TSolarLunar::MansionIndex(const SlDate &d)
{
    const int n = static_cast<int>(floorMod(DaysBetween(d, kDayEpoch) % 28, 28));
    return n >= 11 ? n - 11 : n + 17;
}

std::string TSolarLunar::SexagenaryName(int index)
{
    const int i = static_cast<int>(floorMod(index, 60));
    return std::string(kStems[i % 10]) + kBranches[i % 12];
}

std::string TSolarLunar::DateText(const SlDate &d)
{
    return format("%.4lld", d.year) + "-" + format("%.2lld", d.month) + "-" + format("%.2lld", d.day);
}

// ---------------------------------------------------------------------------
// The component

SlDate TSolarLunar::SystemToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, static_cast<std::int16_t>(local.tm_mon + 1),
            static_cast<std::int16_t>(local.tm_mday)};
}

TSolarLunar::TSolarLunar(TodayFn today)
    : m_today(today ? std::move(today) : TodayFn(SystemToday))
{
    setSolarDate(DateText(m_today()));
}

void TSolarLunar::setSolarDate(const std::string &text)
{
    if (charCount(text) != 10) {
        m_lunarDate.clear();
        return;
    }
    const ParsedDate p = parseDateText(text); // throws before anything changes
    m_solarDate = text;
    computeFromSolar({p.year, static_cast<std::int16_t>(p.month), static_cast<std::int16_t>(p.day)});
    if (OnChange)
        OnChange(*this);
}

void TSolarLunar::computeFromSolar(const SlDate &d)
{
    const SlLunarDate l = SolarToLunar(d);
    const SlLunation nm = FindLunation(d);
    m_lunarDate = DateText({l.year, l.month, l.day});
    m_intercalaryMoon = l.leap;
    m_largeMonth = l.largeMonth;

    m_weekDayStr = WeekDayNames[WeekDayIndex(d)];
    m_s28DayStr = MansionNames[MansionIndex(d)];

    // 23:25: after any term that falls during the day, before the 子 hour
    // moves the day on.
    const SlInstant evening = atTime(d, 23, 25);
    const SlSexagenary s = SexagenaryIndices(evening);
    const SlMonthTerms terms = SolarTermsOfMonth(evening);
    m_zStr[0] = SexagenaryName(s.year) + "년 " + SexagenaryName(s.month) + "월 " + SexagenaryName(s.day) + "일";
    m_zStr[1] = termLine("이번달 절입 : ", terms.sectional);
    m_zStr[2] = termLine("이번달 중기 : ", terms.principal);
    m_zStr[3] = termLine("다음달 절입 : ", terms.nextSectional);
    m_zStr[4] = moonLine("이번달 합삭일시 : 양력 ", nm.newMoon);
    m_zStr[5] = moonLine("이번달   망일시 : 양력 ", nm.fullMoon);
    m_zStr[6] = moonLine("다음달 합삭일시 : 양력 ", nm.nextNewMoon);
}

void TSolarLunar::setLunarDate(const std::string &text)
{
    if (charCount(text) != 10) {
        m_solarDate.clear();
        return;
    }
    const ParsedDate p = parseDateText(text);
    m_lunarDate = text;
    SlDate solar = LunarToSolar(p.year, p.month, p.day, m_intercalaryMoon);
    setSolarDate(DateText(solar)); // a failed conversion gives 0000-00-00
}

void TSolarLunar::setIntercalaryMoon(bool leap)
{
    m_intercalaryMoon = leap;
    const std::string current = m_lunarDate;
    setLunarDate(current);
}

std::optional<std::string> TSolarLunar::AnniversaryInYear(const std::string &anniversary,
                                                          const std::string &kind, std::int32_t year)
{
    const std::string monthDay = charSlice(anniversary, 4, 6);
    const std::string thisYear = format("%.4lld", year);
    if (kind == "양")
        return thisYear + monthDay;
    if (kind != "음")
        return std::nullopt;
    if (charCount(anniversary) != 10)
        return DateText({});
    const ParsedDate p = parseDateText(anniversary); // throws for non-digits
    std::string solar = DateText(LunarToSolar(year, p.month, p.day, false));
    if (solar > thisYear + "-12-31")
        solar = DateText(LunarToSolar(year - 1, p.month, p.day, false));
    return solar;
}

std::optional<std::string> TSolarLunar::ThisYearDate(const std::string &anniversary,
                                                     const std::string &kind)
{
    const std::optional<std::string> r = AnniversaryInYear(anniversary, kind, m_today().year);
    if (r && kind == "음")
        setSolarDate(*r);
    return r;
}
