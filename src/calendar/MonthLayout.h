#pragma once
#include <QDate>

// The schedule's month grid: seven columns from Sunday, five week rows, six
// when the month needs them. Also the day moves of its keys and wheel.
class MonthLayout
{
public:
    MonthLayout(int year, int month);

    int firstColumn() const { return m_first; } // column of day 1, 0 = Sunday
    int days() const { return m_days; }
    int weekRows() const;                       // 5 or 6
    // Day number shown in a week row (0-based) and column; 0 for an empty cell.
    int dayAt(int row, int column) const;
    int rowOf(int day) const { return (m_first + day - 1) / 7; }
    int columnOf(int day) const { return (m_first + day - 1) % 7; }

    enum Move { Left, Right, Up, Down, PrevMonth, NextMonth };
    // Where a move from `from` lands; month moves keep the day, cut to the month's length.
    static QDate step(const QDate &from, Move move);

private:
    int m_first = 0;
    int m_days = 0;
};
