/*
 * Decides whether a customer's yearly birthday or anniversary falls within eventChk days of today,
 * on either side, and builds the two greeting lines. check runs first, and secondLine picks its
 * sentence from the resulting flags, quoting the date texts exactly as given.
 */
#include "EventGreeting.h"
#include "common/TextUtil.h"

namespace {
bool isNear(const QString &text, const QDate &today, int eventChk)
{
    if (text.trimmed().isEmpty())
        return false;
    const QDate d = ParseDateText(text);
    if (!d.isValid())
        return false;
    // Both directions count: with eventChk 3, a date 3 days ago or 3 days ahead is near, and one 4
    // days away is not.
    return qAbs(today.daysTo(d)) <= qint64(eventChk);
}
} // namespace

EventGreeting::Near EventGreeting::check(const QString &yBirthDay, const QString &yMarryDay, const QDate &today,
                                         int eventChk)
{
    Near n;
    n.birthday = isNear(yBirthDay, today, eventChk);
    n.anniversary = isNear(yMarryDay, today, eventChk);
    return n;
}

QString EventGreeting::firstLine(const QString &name)
{
    return name + QStringLiteral("님의");
}

QString EventGreeting::secondLine(const Near &near, const QString &yBirthDay, const QString &yMarryDay)
{
    // When both are near, one sentence names both dates with a line break between them.
    if (near.birthday && near.anniversary)
        return QStringLiteral("생일[") + yBirthDay + QStringLiteral("] 과\r기념일[") + yMarryDay
               + QStringLiteral("] 를 축하드립니다.");
    if (near.birthday)
        return QStringLiteral("생일[") + yBirthDay + QStringLiteral("] 을 축하드립니다.");
    if (near.anniversary)
        return QStringLiteral("기념일[") + yMarryDay + QStringLiteral("] 을 축하드립니다.");
    return QString();
}
