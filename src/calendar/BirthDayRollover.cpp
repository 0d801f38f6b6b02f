#include "BirthDayRollover.h"

#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

SlDate ClockToday()
{
    const QDate d = Clock::today();
    return {d.year(), static_cast<std::int16_t>(d.month()), static_cast<std::int16_t>(d.day())};
}

namespace {

const QString kTable = QStringLiteral("Gomast");

// A valid date text without its blanks (the form the validity test reads).
std::optional<QString> validDate(const QString &text)
{
    if (!IsValidDateText(text))
        return std::nullopt;
    QString t = text;
    t.remove(QLatin1Char(' '));
    return t;
}

// One prepared statement run many times with bound values.
class RowUpdate
{
public:
    RowUpdate(Database &db, const QString &sql) : m_query(db.sql())
    {
        if (!m_query.prepare(sql))
            throw DbError(engineMessage(m_query.lastError()));
    }

    void run(const QVariantList &params)
    {
        for (int i = 0; i < params.size(); ++i)
            m_query.bindValue(i, params[i]);
        if (!m_query.exec())
            throw DbError(engineMessage(m_query.lastError()));
    }

private:
    static QString engineMessage(const QSqlError &e)
    {
        QString t = e.databaseText();
        if (t.isEmpty())
            t = e.text();
        return QStringLiteral("자료 처리 중 오류가 발생했습니다.\r\r%1").arg(t);
    }

    QSqlQuery m_query;
};

struct Customer
{
    qint64 num;
    QString birthDay, bEm, marryDay, mEm;
};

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
    const TableDef *table = FindTable(kTable);
    if (!table)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(kTable));

    std::vector<Customer> customers;
    {
        QSqlQuery q = m_db.exec(QStringLiteral(
            "SELECT \"Num\", \"BirthDay\", \"BEm\", \"MarryDay\", \"MEm\" FROM \"Gomast\" ORDER BY \"Num\""));
        while (q.next())
            customers.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString()});
    }
    const int total = int(customers.size());
    if (total == 0)
        return 0;

    Transaction tx(m_db);
    {
        // The same two statements for every customer, prepared once:
        // preparing one per row costs more than the rule itself. Values are
        // checked by the database layer's rules and bound.
        RowUpdate withAge(m_db, QStringLiteral("UPDATE \"Gomast\" SET \"YbirthDay\"=?, \"YMarryDay\"=?, "
                                               "\"Nai\"=? WHERE \"Num\"=?"));
        RowUpdate datesOnly(m_db, QStringLiteral("UPDATE \"Gomast\" SET \"YbirthDay\"=?, \"YMarryDay\"=? "
                                                 "WHERE \"Num\"=?"));
        for (int i = 0; i < total; ++i) {
            const Customer &c = customers[std::size_t(i)];
            const YearlyDates y = compute(c.birthDay, c.bEm, c.marryDay, c.mEm);
            QVariantMap values{{QStringLiteral("YbirthDay"), y.yBirthDay},
                               {QStringLiteral("YMarryDay"), y.yMarryDay}};
            if (y.nai)
                values.insert(QStringLiteral("Nai"), *y.nai);
            values = Database::checkValues(*table, values);
            const QVariant yBirthDay = values.value(QStringLiteral("YbirthDay"));
            const QVariant yMarryDay = values.value(QStringLiteral("YMarryDay"));
            if (y.nai)
                withAge.run({yBirthDay, yMarryDay, values.value(QStringLiteral("Nai")), c.num});
            else
                datesOnly.run({yBirthDay, yMarryDay, c.num});
            if (progress)
                progress(i + 1, total);
        }
    }
    tx.commit();
    return total;
}
