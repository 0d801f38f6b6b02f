#pragma once
#include <QDate>
#include <QList>
#include <QString>

// Public holidays and memorial days as data: each entry says in which years
// it is a red day, lunar entries are resolved through the lunar converter,
// and substitute holidays follow the current rules (three-day holidays when
// they meet a Sunday or another holiday; single days also on a Saturday).
struct TLegalHoliday
{
    enum Kind {
        Solar,         // month-day of the solar calendar
        Lunar,         // month-day of the lunar calendar (ordinary month)
        LunarYearEve,  // the solar day before lunar 1-1 (lunar 12 may end on its 29th or 30th)
    };
    struct Years
    {
        int from = 0; // 0: no lower bound
        int to = 0;   // 0: no upper bound
        bool holds(int year) const { return (from == 0 || year >= from) && (to == 0 || year <= to); }
    };
    enum Group { Single, LunarNewYear, Chuseok };

    int month = 0;
    int day = 0;
    QString name; // may be empty: the second and third day of a three-day holiday
    Kind kind = Solar;
    Years shown;              // years the day is marked at all
    Years red[2];             // years it is a red day (to == -1: never)
    int substituteFrom = 0;   // first year it gets a substitute day; 0: never
    Group group = Single;
    QString source; // the law or notice that makes it so

    bool isRed(int year) const;
    // An update's rule replaces the built-in one of the same calendar day.
    bool sameDay(const TLegalHoliday &o) const { return kind == o.kind && month == o.month && day == o.day; }
};

// A public holiday of one year only: an election day or a day declared off
// once. Red, never given a substitute.
struct TOneOffHoliday
{
    int year = 0;
    int month = 0;
    int day = 0;
    QString name;
    QString source;
    QDate date() const { return QDate(year, month, day); }
};

// Holiday rules and one-off days as shipped or as a holiday update brings
// them; version 0 is the built-in set.
struct THolidayData
{
    qint64 version = 0;
    QList<TLegalHoliday> rules;
    QList<TOneOffHoliday> days;
    bool isEmpty() const { return rules.isEmpty() && days.isEmpty(); }
};

class LegalHolidays
{
public:
    struct Day
    {
        QDate date;
        QString name;      // empty for the unnamed days of a three-day holiday
        bool red = false;
        bool substitute = false;
    };

    // The built-in rules and one-off days.
    static const QList<TLegalHoliday> &table();
    static const QList<TOneOffHoliday> &oneOffTable();

    // The installed holiday update, checked before it comes here: its rules
    // replace the built-in ones of the same day or add to them, its one-off
    // days replace those of the same date. An empty set: built-in only.
    static void setUpdate(const THolidayData &update);
    static const THolidayData &update();
    static QList<TLegalHoliday> rules();      // in force
    static QList<TOneOffHoliday> oneOffDays(); // in force

    // Every marked day of a solar year, in date order; substitute days are
    // named "대체공휴일". A lunar entry the converter cannot resolve is left out.
    static QList<Day> ofYear(int year);

    struct Label
    {
        QString text; // holiday names, then the lunar month.day on lunar days 1, 10 and 20
        bool red = false;
    };
    // The cell label of one day. The year's holidays are cached, so paging
    // through the months of one year resolves them once.
    Label label(const QDate &date);

    static QString substituteName() { return QStringLiteral("대체공휴일"); }

private:
    int m_year = 0;
    int m_generation = -1; // of the update the cache was built with
    QList<Day> m_days;
};
