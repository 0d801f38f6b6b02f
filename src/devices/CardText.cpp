#include "CardHost.h"

#include <cmath>

QString CardText::money(double v)
{
    const qint64 n = std::llround(v);
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

QString CardText::fitRight(const QString &text, int width)
{
    QString t = text;
    if (t.size() > width)
        t.remove(QLatin1Char(','));
    if (t.size() > width)
        t = QString(width, QLatin1Char('*'));
    return t.rightJustified(width, QLatin1Char(' '));
}

QString CardText::monthDay(const QString &date)
{
    QString d = date;
    d.remove(QLatin1Char('-'));
    return d.mid(4, 4);
}

QString CardText::twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

bool CardText::isDigits(const QByteArray &b)
{
    if (b.isEmpty())
        return false;
    for (char c : b)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool CardText::isCardNumber(const QString &gono)
{
    return gono.size() == 5 && isDigits(gono.toLatin1());
}

QString CardText::writerCardProblem(int nextLine, int lastLine, int cardIssue, int issueCnt)
{
    if (nextLine > lastLine)
        return QStringLiteral("새로운 카드를 삽입 하세요.");
    if (cardIssue < issueCnt)
        return QStringLiteral("재 발급되어 사용이 중지된 카드입니다.");
    return {};
}
