#pragma once
#include <QDate>
#include <QHash>
#include <QStringList>

class Database;

// The day memos (Scedule), read a month at a time for the schedule grid.
class ScheduleQueries
{
public:
    explicit ScheduleQueries(Database &db) : m_db(db) {}

    // Day of the month -> memo lines, for every memo of that month (an empty
    // memo is an entry with no lines). One statement. Throws DbError.
    QHash<int, QStringList> monthMemos(int year, int month);

    // The shop's own days off (ShopHoliday): day of the month -> name.
    QHash<int, QString> monthShopDays(int year, int month);
    // Sets or renames the day off of a date; an empty name removes it.
    // Throws DbError.
    void setShopDay(const QDate &date, const QString &name);

private:
    Database &m_db;
};
