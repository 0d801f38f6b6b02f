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

const QList<TLegalHoliday> &LegalHolidays::table()
{
    // Red years after the public holiday regulations: 식목일 ceased to be a
    // day off in 2006, 제헌절 in 2008; 한글날 was off until 1990 and again
    // from 2013. Substitute days: 설날, 추석 and 어린이날 from 2014, the
    // national days from 2021, 석가탄신일 and 크리스마스 from 2023.
    static const QList<TLegalHoliday> t = {
        {1, 1, "신정", H::Solar, Always, {Always, Never}},
        {3, 1, "3.1절", H::Solar, Always, {Always, Never}, 2021},
        {4, 5, "식목일", H::Solar, Always, {{0, 2005}, Never}},
        {5, 1, "근로자의날", H::Solar, Always, {Never, Never}},
        {5, 5, "어린이날", H::Solar, Always, {{1975, 0}, Never}, 2014},
        {5, 8, "어버이날", H::Solar, Always, {Never, Never}},
        {5, 15, "스승의날", H::Solar, Always, {Never, Never}},
        {5, 19, "성년의날", H::Solar, Always, {Never, Never}},
        {6, 6, "현충일", H::Solar, Always, {Always, Never}},
        {6, 25, "육이오", H::Solar, Always, {Never, Never}},
        {7, 17, "제헌절", H::Solar, Always, {{0, 2007}, Never}},
        {8, 15, "광복절", H::Solar, Always, {Always, Never}, 2021},
        {10, 1, "국군의날", H::Solar, Always, {{1976, 1990}, Never}},
        {10, 3, "개천절", H::Solar, Always, {Always, Never}, 2021},
        {10, 9, "한글날", H::Solar, Always, {{0, 1990}, {2013, 0}}, 2021},
        {12, 25, "크리스마스", H::Solar, Always, {Always, Never}, 2023},
        {1, 1, "설날", H::Lunar, {1985, 0}, {{1985, 0}, Never}, 2014, H::LunarNewYear},
        {1, 2, "", H::Lunar, {1989, 0}, {{1989, 0}, Never}, 2014, H::LunarNewYear},
        {4, 8, "석가탄신일", H::Lunar, {1975, 0}, {{1975, 0}, Never}, 2023},
        {8, 14, "", H::Lunar, {1986, 0}, {{1986, 0}, Never}, 2014, H::Chuseok},
        {8, 15, "추석", H::Lunar, Always, {Always, Never}, 2014, H::Chuseok},
        {8, 16, "", H::Lunar, {1989, 0}, {{1989, 0}, Never}, 2014, H::Chuseok},
        {1, 1, "", H::LunarYearEve, {1989, 0}, {{1989, 0}, Never}, 2014, H::LunarNewYear},
    };
    return t;
}

const QList<TOneOffHoliday> &LegalHolidays::oneOffTable()
{
    // National elections are public holidays by law; the rest were declared
    // off for that year alone.
    static const char *const President = "대통령선거일";
    static const char *const Assembly = "국회의원선거일";
    static const char *const Local = "지방선거일";
    static const char *const Declared = "임시공휴일";
    static const QList<TOneOffHoliday> t = {
        {1987, 10, 27, Declared},  {1987, 12, 16, President}, {1988, 2, 25, Declared},
        {1988, 4, 26, Assembly},   {1988, 9, 17, Declared},
        {1992, 3, 24, Assembly},   {1992, 12, 18, President}, {1995, 6, 27, Local},
        {1996, 4, 11, Assembly},   {1997, 12, 18, President}, {1998, 6, 4, Local},
        {2000, 4, 13, Assembly},   {2002, 6, 13, Local},     {2002, 7, 1, Declared},
        {2002, 12, 19, President}, {2004, 4, 15, Assembly},  {2006, 5, 31, Local},
        {2007, 12, 19, President}, {2008, 4, 9, Assembly},   {2010, 6, 2, Local},
        {2012, 4, 11, Assembly},   {2012, 12, 19, President}, {2014, 6, 4, Local},
        {2015, 8, 14, Declared},   {2016, 4, 13, Assembly},  {2016, 5, 6, Declared},
        {2017, 5, 9, President},   {2017, 10, 2, Declared},  {2018, 6, 13, Local},
        {2020, 4, 15, Assembly},   {2020, 8, 17, Declared},  {2022, 3, 9, President},
        {2022, 6, 1, Local},       {2023, 10, 2, Declared},  {2024, 4, 10, Assembly},
        {2024, 10, 1, Declared},   {2025, 1, 27, Declared},  {2025, 6, 3, President},
    };
    return t;
}

QList<LegalHolidays::Day> LegalHolidays::ofYear(int year)
{
    struct Entry
    {
        Day day;
        const TLegalHoliday *rule;
    };
    QList<Entry> entries;
    for (const TLegalHoliday &h : table()) {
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
        entries.append({{d, QString::fromUtf8(h.name), h.isRed(year), false}, &h});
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
    for (const TOneOffHoliday &h : oneOffTable())
        if (h.year == year) {
            oneOffs.append({QDate(h.year, h.month, h.day), QString::fromUtf8(h.name), true, false});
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
    if (date.year() != m_year) {
        m_year = date.year();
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
