#pragma once
#include <QDate>
#include <QDateTime>

// The one source of "now" for every rule, so tests can fix the day.
class Clock
{
public:
    static QDateTime now();
    static QDate today();
    static void setFixed(const QDateTime &when); // tests only
    static void clearFixed();
};
