#include "BirthDayRollover.h"

#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/CustomerQueries.h"
#include "data/Database.h"

SlDate ClockToday()
{
    const QDate d = Clock::today();
    return {d.year(), static_cast<std::int16_t>(d.month()), static_cast<std::int16_t>(d.day())};
}

namespace {

// A valid date text without its blanks (the form the validity test reads).
std::optional<QString> validDate(const QString &text)
{
    if (!IsValidDateText(text))
        return std::nullopt;
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}

} // namespace

BirthDayRollover::BirthDayRollover(Database &db, TSolarLunar &converter)
    : m_db(db), m_converter(converter)
{
}

QString BirthDayRollover::yearlyDate(const QString &date, const QString &kind)
{
    const std::string text = date.toStdString();
    const std::string calendar = kind.toStdString();
    try {
        if (calendar != "음") {
            const auto r = m_converter.ThisYearDate(text, calendar);
            return r ? QString::fromStdString(*r) : QString();
        }
        const bool leapBefore = m_converter.IntercalaryMoon();
        const std::string key = std::to_string(m_converter.CurrentYear()) + date.mid(4, 6).toStdString()
                                + (leapBefore ? "L" : "-");
        const auto known = m_lunarAnswers.find(key);
        if (known != m_lunarAnswers.end() && known->second.leapAfter == leapBefore)
            return QString::fromStdString(known->second.solar);
        std::string solar = m_converter.ThisYearDate(text, calendar).value_or(std::string());
        // A lunar date that matches no lunation comes back as 0000-00-00.
        if (!ParseDateText(QString::fromStdString(solar)).isValid())
            solar.clear();
        m_lunarAnswers[key] = {solar, m_converter.IntercalaryMoon()};
        return QString::fromStdString(solar);
    } catch (const SlConvertError &) {
        return QString(); // not a date the converter can read: no yearly date
    }
}

YearlyDates BirthDayRollover::compute(const QString &birthDay, const QString &bEm, const QString &marryDay,
                                      const QString &mEm)
{
    YearlyDates r;
    if (const auto birth = validDate(birthDay)) {
        r.yBirthDay = yearlyDate(*birth, bEm);
        // Korean count age, whatever the calendar kind.
        r.nai = m_converter.CurrentYear() - ParseDateText(*birth).year() + 1;
    }
    if (const auto marry = validDate(marryDay))
        r.yMarryDay = yearlyDate(*marry, mEm);
    return r;
}

int BirthDayRollover::run(const Progress &progress)
{
    CustomerQueries queries(m_db);
    const std::vector<CustomerQueries::EnteredDates> customers = queries.enteredDates();
    const int total = int(customers.size());
    if (total == 0)
        return 0;

    // Made before the transaction so that after a failed write it is let go
    // once the transaction is rolled back (a server frees nothing before).
    CustomerQueries::YearlyDatesWriter writer(m_db);
    Transaction tx(m_db);
    for (int i = 0; i < total; ++i) {
        const CustomerQueries::EnteredDates &c = customers[std::size_t(i)];
        const YearlyDates y = compute(c.birthDay, c.bEm, c.marryDay, c.mEm);
        writer.write(c.num, y.yBirthDay, y.yMarryDay, y.nai);
        if (progress)
            progress(i + 1, total);
    }
    tx.commit();
    return total;
}
