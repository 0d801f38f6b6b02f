#include "ScheduleQueries.h"
#include "Database.h"

#include <QRegularExpression>
#include <QSqlRecord>

QHash<int, QStringList> ScheduleQueries::monthMemos(int year, int month)
{
    // SDate is "yyyymmdd", so one month is one key range.
    const QString prefix = QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    QHash<int, QStringList> memos;
    const QList<QSqlRecord> rows =
        m_db.records(QStringLiteral("SELECT \"SDate\", \"Memo\" FROM \"Scedule\" WHERE \"SDate\" >= ? AND \"SDate\" <= ?"),
                     {prefix + QStringLiteral("01"), prefix + QStringLiteral("31")});
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const QSqlRecord &r : rows) {
        const QString key = r.value(0).toString();
        bool ok = false;
        const int day = key.mid(6).toInt(&ok);
        if (key.size() != 8 || !ok)
            continue;
        const QVariant v = r.value(1);
        const QString text = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        memos.insert(day, text.isEmpty() ? QStringList() : text.split(lineBreak));
    }
    return memos;
}

QHash<int, QString> ScheduleQueries::monthShopDays(int year, int month)
{
    const QString prefix = QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
    QHash<int, QString> days;
    const QList<QSqlRecord> rows = m_db.records(
        QStringLiteral("SELECT \"SDate\", \"Name\" FROM \"ShopHoliday\" WHERE \"SDate\" >= ? AND \"SDate\" <= ?"),
        {prefix + QStringLiteral("01"), prefix + QStringLiteral("31")});
    for (const QSqlRecord &r : rows) {
        const QString key = r.value(0).toString();
        bool ok = false;
        const int day = key.mid(6).toInt(&ok);
        if (key.size() == 8 && ok)
            days.insert(day, r.value(1).toString());
    }
    return days;
}

void ScheduleQueries::setShopDay(const QDate &date, const QString &name)
{
    const QString key = date.toString(QStringLiteral("yyyyMMdd"));
    const QString text = name.trimmed().left(40);
    Transaction tx(m_db);
    m_db.remove(QStringLiteral("ShopHoliday"), QStringLiteral("\"SDate\" = ?"), {key});
    if (!text.isEmpty())
        m_db.insert(QStringLiteral("ShopHoliday"), {{QStringLiteral("SDate"), key}, {QStringLiteral("Name"), text}});
    tx.commit();
}
