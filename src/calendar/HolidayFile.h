#pragma once
#include "LegalHolidays.h"

#include <QByteArray>
#include <QString>

// The holiday update file (holidays.json), published signed beside the
// other downloads so a shop gets next year's holidays without a new
// program:
//
//   {"format": "tamvo-holidays", "version": "2027.1",
//    "rules": [{"name": "제헌절", "calendar": "solar", "month": 7, "day": 17,
//               "red": [[0, 2007], [2026, 0]], "substituteFrom": 2026,
//               "source": "공휴일에 관한 법률 ..."}],
//    "days":  [{"date": "2027-06-09", "name": "임시공휴일", "source": "..."}]}
//
// calendar: solar, lunar or lunar-eve; red and shown are [from, to] year
// pairs (0: open); group: single (default), seollal or chuseok. A rule
// replaces the built-in rule of the same calendar day, a day the one-off
// day of the same date.
class HolidayFile
{
public:
    struct Parsed
    {
        THolidayData data;
        QString version; // as written, compared number by number
        QString error;   // Korean; empty when the file is good
    };
    static Parsed parse(const QByteArray &json);
};
