#pragma once
#include "SolarLunar.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class Database;

// This year's solar dates of one customer's birthday and anniversary, and
// the Korean count age.
struct YearlyDates
{
    QString yBirthDay;      // empty when none
    QString yMarryDay;      // empty when none
    std::optional<int> nai; // unset: leave the stored age as it is
};

// The yearly roll-over: recomputes YBirthDay, YMarryDay and Nai of every
// customer from the dates as entered, so lunar dates move to this year's
// solar day. No widgets; the dialog TFrmBirthDayCalcu drives it.
class BirthDayRollover
{
public:
    using Progress = std::function<void(int done, int total)>;

    // `converter`'s clock gives this year.
    BirthDayRollover(Database &db, TSolarLunar &converter);

    // The rule for one customer. BirthDay and MarryDay are used only when
    // they are valid date texts; "양" solar, "음" lunar, any other kind
    // gives no yearly date. Each date is AnniversaryThisYear's, so no
    // customer's answer depends on the one before.
    YearlyDates compute(const QString &birthDay, const QString &bEm, const QString &marryDay,
                        const QString &mEm);

    // One pass over the customer table in table order, all in one
    // transaction: either every customer is updated or, on a database error
    // (thrown as DbError), none is. Reports progress as customers are
    // written (in batches) and once at the end.
    // Returns the number of customers.
    int run(const Progress &progress = {});

private:
    QString yearlyDate(const QString &date, const QString &kind);

    // A pass meets the same few hundred lunar month-days thousands of
    // times; each is converted once.
    QHash<QString, QString> m_lunarAnswers;

    Database &m_db;
    TSolarLunar &m_converter;
};

// "Today" for the converter from the program's shared clock.
SlDate ClockToday();
