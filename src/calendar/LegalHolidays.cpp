#include "LegalHolidays.h"
#include "SolarLunar.h"

#include <QMap>
#include <QSet>
#include <algorithm>

bool TLegalHoliday::isRed(int year) const
{
    for (const Years &y : red)
        if (y.to != -1 && y.holds(year))
            return true;
    return false;
}

namespace {
using H = TLegalHoliday;
constexpr H::Years Always{0, 0};
constexpr H::Years Never{0, -1};

QDate lunarToSolar(int lunarYear, int month, int day)
{
    const SlDate s = TSolarLunar::LunarToSolar(lunarYear, month, day, false);
    const QDate d(s.year, s.month, s.day);
    return s.month == 0 ? QDate() : d;
}
} // namespace

namespace {
// Where the rules come from: 관공서의 공휴일에 관한 규정 (대통령령, "규정")
// and, since 2022, 공휴일에 관한 법률 ("공휴일법").
const char *const Reg = "관공서의 공휴일에 관한 규정 제2조";
const char *const Sub2013 = "규정 제2조·제3조 (2013-11-05 개정: 설·추석 연휴가 일요일·다른 공휴일과, 어린이날이 토·일요일·다른 공휴일과 겹치면 대체공휴일)";
const char *const Sub2021 = "공휴일법 제2조·제3조, 규정 제3조 (2021-08-04 시행: 공휴일인 국경일의 대체공휴일)";
const char *const Sub2023 = "규정 제3조 (2023-05-02 국무회의 의결, 2023-05-04 시행: 부처님오신날·기독탄신일 대체공휴일)";
const char *const Reg2005 = "규정 제2조 (2005-06-30 개정: 식목일 2006년, 제헌절 2008년부터 공휴일 제외)";
const char *const Reg2012 = "규정 제2조 (2012-12 개정: 한글날 2013년부터 공휴일)";
const char *const Law2026 = "공휴일법 개정 (2026-01-29 국회 의결, 2026-02-03 공포안 국무회의 의결, 공포 3개월 뒤 시행: 제헌절 공휴일, 대체공휴일)";
const char *const Labour2026 = "노동절 제정에 관한 법률 (2025-10 국회 의결, 2026-01-01 명칭 복원) 및 공휴일 지정 (2026년부터, 대체공휴일 포함)";
const char *const Memorial = "기념일일 뿐 공휴일 아님 (각종 기념일 등에 관한 규정)";
} // namespace

const QList<TLegalHoliday> &LegalHolidays::table()
{
    // Red years and substitute years follow the sources named per entry. A
    // single day's substitute is owed for a Saturday, a Sunday or another
    // holiday; a three-day holiday's only for a Sunday or another holiday.
    static const QList<TLegalHoliday> t = {
        {1, 1, "신정", H::Solar, Always, {Always, Never}, 0, H::Single, Reg},
        {3, 1, "3.1절", H::Solar, Always, {Always, Never}, 2021, H::Single, Sub2021},
        {4, 5, "식목일", H::Solar, Always, {{0, 2005}, Never}, 0, H::Single, Reg2005},
        {5, 1, "근로자의날", H::Solar, {0, 2025}, {Never, Never}, 0, H::Single, "근로자의 날 제정에 관한 법률: 유급휴일일 뿐 관공서 공휴일 아님"},
        {5, 1, "노동절", H::Solar, {2026, 0}, {{2026, 0}, Never}, 2026, H::Single, Labour2026},
        {5, 5, "어린이날", H::Solar, Always, {{1975, 0}, Never}, 2014, H::Single, Sub2013},
        {5, 8, "어버이날", H::Solar, Always, {Never, Never}, 0, H::Single, Memorial},
        {5, 15, "스승의날", H::Solar, Always, {Never, Never}, 0, H::Single, Memorial},
        {5, 19, "성년의날", H::Solar, Always, {Never, Never}, 0, H::Single, Memorial},
        {6, 6, "현충일", H::Solar, Always, {Always, Never}, 0, H::Single, Reg},
        {6, 25, "육이오", H::Solar, Always, {Never, Never}, 0, H::Single, Memorial},
        {7, 17, "제헌절", H::Solar, Always, {{0, 2007}, {2026, 0}}, 2026, H::Single, Law2026},
        {8, 15, "광복절", H::Solar, Always, {Always, Never}, 2021, H::Single, Sub2021},
        {10, 1, "국군의날", H::Solar, Always, {{1976, 1990}, Never}, 0, H::Single, "규정 (1990-11 개정: 1991년부터 공휴일 제외)"},
        {10, 3, "개천절", H::Solar, Always, {Always, Never}, 2021, H::Single, Sub2021},
        {10, 9, "한글날", H::Solar, Always, {{0, 1990}, {2013, 0}}, 2021, H::Single, Reg2012},
        {12, 25, "크리스마스", H::Solar, Always, {Always, Never}, 2023, H::Single, Sub2023},
        {1, 1, "설날", H::Lunar, {1985, 0}, {{1985, 0}, Never}, 2014, H::LunarNewYear, Sub2013},
        {1, 2, "", H::Lunar, {1989, 0}, {{1989, 0}, Never}, 2014, H::LunarNewYear, Sub2013},
        {4, 8, "부처님오신날", H::Lunar, {1975, 0}, {{1975, 0}, Never}, 2023, H::Single, Sub2023},
        {8, 14, "", H::Lunar, {1986, 0}, {{1986, 0}, Never}, 2014, H::Chuseok, Sub2013},
        {8, 15, "추석", H::Lunar, Always, {Always, Never}, 2014, H::Chuseok, Sub2013},
        {8, 16, "", H::Lunar, {1989, 0}, {{1989, 0}, Never}, 2014, H::Chuseok, Sub2013},
        {1, 1, "", H::LunarYearEve, {1989, 0}, {{1989, 0}, Never}, 2014, H::LunarNewYear, Sub2013},
    };
    return t;
}

const QList<TOneOffHoliday> &LegalHolidays::oneOffTable()
{
    // Elections at the end of a term are public holidays by 규정 제2조
    // (공직선거법 제34조의 선거일); early elections and the rest were
    // declared off for that year alone (임시공휴일, 국무회의 의결).
    static const char *const President = "대통령선거일";
    static const char *const Assembly = "국회의원선거일";
    static const char *const Local = "지방선거일";
    static const char *const Declared = "임시공휴일";
    static const QList<TOneOffHoliday> t = {
        {1987, 10, 27, Declared, {}},  {1987, 12, 16, President, {}}, {1988, 2, 25, Declared, {}},
        {1988, 4, 26, Assembly, {}},   {1988, 9, 17, Declared, {}},
        {1992, 3, 24, Assembly, {}},   {1992, 12, 18, President, {}}, {1995, 6, 27, Local, {}},
        {1996, 4, 11, Assembly, {}},   {1997, 12, 18, President, {}}, {1998, 6, 4, Local, {}},
        {2000, 4, 13, Assembly, {}},   {2002, 6, 13, Local, {}},     {2002, 7, 1, Declared, {}},
        {2002, 12, 19, President, {}}, {2004, 4, 15, Assembly, {}},  {2006, 5, 31, Local, {}},
        {2007, 12, 19, President, {}}, {2008, 4, 9, Assembly, {}},   {2010, 6, 2, Local, {}},
        {2012, 4, 11, Assembly, {}},   {2012, 12, 19, President, {}}, {2014, 6, 4, Local, {}},
        {2015, 8, 14, Declared, {}},   {2016, 4, 13, Assembly, {}},  {2016, 5, 6, Declared, {}},
        {2017, 5, 9, President, "제19대 대통령 궐위선거, 임시공휴일 지정"},
        {2017, 10, 2, Declared, "임시공휴일 (2017-09-05 국무회의 의결)"},
        {2018, 6, 13, Local, "제7회 전국동시지방선거 (규정 제2조, 공직선거법 제34조)"},
        {2020, 4, 15, Assembly, "제21대 국회의원선거 (규정 제2조, 공직선거법 제34조)"},
        {2020, 8, 17, Declared, "임시공휴일 (2020-07-21 국무회의 의결)"},
        {2022, 3, 9, President, "제20대 대통령선거 (규정 제2조, 공직선거법 제34조)"},
        {2022, 6, 1, Local, "제8회 전국동시지방선거 (규정 제2조, 공직선거법 제34조)"},
        {2023, 10, 2, Declared, "임시공휴일 (2023-09-05 국무회의 의결)"},
        {2024, 4, 10, Assembly, "제22대 국회의원선거 (규정 제2조, 공직선거법 제34조)"},
        {2024, 10, 1, Declared, "국군의 날 임시공휴일 (2024-09-03 국무회의 의결)"},
        {2025, 1, 27, Declared, "임시공휴일 (2025-01-08 국무회의 의결)"},
        {2025, 6, 3, President, "제21대 대통령 궐위선거, 임시공휴일 지정"},
        {2026, 6, 3, Local, "제9회 전국동시지방선거 (규정 제2조, 공직선거법 제34조)"},
    };
    return t;
}

namespace {
THolidayData &installedUpdate()
{
    static THolidayData u;
    return u;
}
int &updateGeneration()
{
    static int g = 0;
    return g;
}
} // namespace

void LegalHolidays::setUpdate(const THolidayData &update)
{
    installedUpdate() = update;
    ++updateGeneration();
}

const THolidayData &LegalHolidays::update()
{
    return installedUpdate();
}

QList<TLegalHoliday> LegalHolidays::rules()
{
    QList<TLegalHoliday> out = table();
    for (const TLegalHoliday &r : installedUpdate().rules) {
        auto it = std::find_if(out.begin(), out.end(), [&](const TLegalHoliday &b) {
            return b.sameDay(r) && (b.name == r.name || b.name.isEmpty() || r.name.isEmpty());
        });
        if (it != out.end())
            *it = r;
        else
            out.append(r);
    }
    return out;
}

QList<TOneOffHoliday> LegalHolidays::oneOffDays()
{
    QList<TOneOffHoliday> out = oneOffTable();
    for (const TOneOffHoliday &d : installedUpdate().days) {
        out.erase(std::remove_if(out.begin(), out.end(), [&](const TOneOffHoliday &b) { return b.date() == d.date(); }),
                  out.end());
        out.append(d);
    }
    return out;
}

QList<LegalHolidays::Day> LegalHolidays::ofYear(int year)
{
    struct Entry
    {
        Day day;
        const TLegalHoliday *rule;
    };
    QList<Entry> entries;
    const QList<TLegalHoliday> inForce = rules();
    for (const TLegalHoliday &h : inForce) {
        if (!h.shown.holds(year))
            continue;
        QDate d;
        switch (h.kind) {
        case TLegalHoliday::Solar:
            d = QDate(year, h.month, h.day);
            break;
        case TLegalHoliday::Lunar:
            d = lunarToSolar(year, h.month, h.day);
            break;
        case TLegalHoliday::LunarYearEve: {
            const QDate newYear = lunarToSolar(year, 1, 1);
            d = newYear.isValid() ? newYear.addDays(-1) : QDate();
            break;
        }
        }
        if (!d.isValid() || d.year() != year)
            continue;
        entries.append({{d, h.name, h.isRed(year), false}, &h});
    }

    // Substitute days. A holiday occurrence is one entry, or the three days
    // of 설날 or 추석 together; it loses a day for a Sunday (a Saturday too
    // for a single day) and for every other red holiday on one of its days.
    struct Occurrence
    {
        QDate first, last;
        bool single = true;
    };
    QMap<QDate, int> redCount;
    for (const Entry &e : entries)
        if (e.day.red)
            ++redCount[e.day.date];
    QMap<int, Occurrence> groups; // by group kind for the three-day ones
    QList<Occurrence> occ;
    for (const Entry &e : entries) {
        if (!e.day.red || e.rule->substituteFrom == 0 || year < e.rule->substituteFrom)
            continue;
        if (e.rule->group == TLegalHoliday::Single) {
            occ.append({e.day.date, e.day.date, true});
        } else {
            auto it = groups.find(e.rule->group);
            if (it == groups.end())
                groups.insert(e.rule->group, {e.day.date, e.day.date, false});
            else {
                it->first = std::min(it->first, e.day.date);
                it->last = std::max(it->last, e.day.date);
            }
        }
    }
    for (const Occurrence &g : groups)
        occ.append(g);
    std::sort(occ.begin(), occ.end(), [](const Occurrence &a, const Occurrence &b) { return a.first < b.first; });

    // Overlaps are counted once per date, by the occurrence that ends last.
    QSet<QDate> overlapTaken;
    QSet<QDate> off; // red days and substitutes placed so far
    for (auto it = redCount.cbegin(); it != redCount.cend(); ++it)
        off.insert(it.key());
    // One-off days are off too, so no substitute lands on them.
    QList<Day> oneOffs;
    for (const TOneOffHoliday &h : oneOffDays())
        if (h.year == year && h.date().isValid()) {
            oneOffs.append({h.date(), h.name, true, false});
            off.insert(oneOffs.last().date);
        }
    QList<Day> substitutes;
    for (const Occurrence &o : occ) {
        int lost = 0;
        for (QDate d = o.first; d <= o.last; d = d.addDays(1)) {
            const int dow = d.dayOfWeek();
            if (dow == 7 || (dow == 6 && o.single))
                ++lost;
        }
        for (QDate d = o.first; d <= o.last; d = d.addDays(1)) {
            if (redCount.value(d) > 1 && !overlapTaken.contains(d)) {
                // Every occurrence that also covers d and ends after o takes it instead.
                bool laterCovers = false;
                for (const Occurrence &p : occ)
                    if (&p != &o && p.first <= d && d <= p.last && p.last > o.last)
                        laterCovers = true;
                if (!laterCovers) {
                    lost += redCount.value(d) - 1;
                    overlapTaken.insert(d);
                }
            }
        }
        QDate s = o.last;
        for (int i = 0; i < lost; ++i) {
            do
                s = s.addDays(1);
            while (s.dayOfWeek() >= 6 || off.contains(s));
            off.insert(s);
            substitutes.append({s, substituteName(), true, true});
        }
    }

    QList<Day> out;
    for (const Entry &e : entries)
        out.append(e.day);
    out += oneOffs;
    out += substitutes;
    std::stable_sort(out.begin(), out.end(), [](const Day &a, const Day &b) { return a.date < b.date; });
    return out;
}

LegalHolidays::Label LegalHolidays::label(const QDate &date)
{
    Label r;
    if (!date.isValid())
        return r;
    if (date.year() != m_year || m_generation != updateGeneration()) {
        m_year = date.year();
        m_generation = updateGeneration();
        m_days = ofYear(m_year);
    }
    QStringList parts;
    for (const Day &d : m_days) {
        if (d.date != date)
            continue;
        if (!d.name.isEmpty())
            parts << d.name;
        r.red = r.red || d.red;
    }
    const SlLunarDate l = TSolarLunar::SolarToLunar({date.year(), std::int16_t(date.month()), std::int16_t(date.day())});
    if (l.month != 0 && (l.day == 1 || l.day == 10 || l.day == 20)) {
        const QString md = QStringLiteral("%1.%2").arg(l.month).arg(l.day);
        parts << (l.day == 1 && l.leap ? QStringLiteral("윤 ") + md : md);
    }
    r.text = parts.join(QLatin1Char(' '));
    return r;
}
