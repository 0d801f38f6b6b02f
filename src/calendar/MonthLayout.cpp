#include "MonthLayout.h"

MonthLayout::MonthLayout(int year, int month)
{
    const QDate first(year, month, 1);
    m_first = first.dayOfWeek() % 7;
    m_days = first.daysInMonth();
}

int MonthLayout::weekRows() const
{
    return (m_first + m_days > 35) ? 6 : 5;
}

int MonthLayout::dayAt(int row, int column) const
{
    const int day = row * 7 + column - m_first + 1;
    return (day >= 1 && day <= m_days) ? day : 0;
}

static QDate monthShift(const QDate &d, int months)
{
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(months);
    return QDate(first.year(), first.month(), qMin(d.day(), first.daysInMonth()));
}

QDate MonthLayout::step(const QDate &from, Move move)
{
    switch (move) {
    case Left:
        return from.addDays(-1);
    case Right:
        return from.addDays(1);
    case Up:
        // The first week goes to the end of the previous month, not a week back.
        return from.day() <= 7 ? QDate(from.year(), from.month(), 1).addDays(-1) : from.addDays(-7);
    case Down:
        return from.daysInMonth() - from.day() < 7 ? QDate(from.year(), from.month(), 1).addMonths(1) : from.addDays(7);
    case PrevMonth:
        return monthShift(from, -1);
    case NextMonth:
        return monthShift(from, 1);
    }
    return from;
}
