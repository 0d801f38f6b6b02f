#include "BirthDayRollover.h"
#include "AnniversaryDate.h"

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
    const int year = m_converter.CurrentYear();
    if (kind != QStringLiteral("음"))
        return AnniversaryThisYear(date, kind, year).value_or(QString());
    // The answer depends on the year and the month-day only.
    const QString key = QString::number(year) + DateText(ParseDateText(date)).mid(4, 6);
    const auto known = m_lunarAnswers.find(key);
    if (known != m_lunarAnswers.end())
        return *known;
    const QString solar = AnniversaryThisYear(date, kind, year).value_or(QString());
    m_lunarAnswers.insert(key, solar);
    return solar;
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
        // Progress counts customers written, which the writer does in batches.
        if (writer.write(c.num, y.yBirthDay, y.yMarryDay, y.nai) && progress)
            progress(i + 1, total);
    }
    writer.finish();
    tx.commit();
    if (progress)
        progress(total, total);
    return total;
}
