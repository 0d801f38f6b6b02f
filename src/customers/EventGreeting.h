#pragma once
#include <QDate>
#include <QString>

// Whether this year's birthday or anniversary of a customer lies within
// EventChk days of today, and the greeting shown before a sale.
class EventGreeting
{
public:
    struct Near
    {
        bool birthday = false;
        bool anniversary = false;
        bool any() const { return birthday || anniversary; }
    };

    // A date text that is empty or not a date never counts as near.
    static Near check(const QString &yBirthDay, const QString &yMarryDay, const QDate &today, int eventChk);
    static QString firstLine(const QString &name);
    // Empty when neither date is near.
    static QString secondLine(const Near &near, const QString &yBirthDay, const QString &yMarryDay);
};
