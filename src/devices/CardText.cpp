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

QString CardText::columns(const QString &lead, const QList<Column> &cols)
{
    QString line = lead;
    qsizetype edge = lead.size();
    for (const Column &c : cols) {
        edge += c.gap.size() + c.width;
        const qsizetype at = line.size();
        const qsizetype len = c.value.size();
        // The fixed gap always stays, and never fewer than one blank, so
        // two values never run together.
        const qsizetype least = at + qMax<qsizetype>(c.gap.size(), 1);
        const qsizetype start = qMax(edge - len, least);
        line += c.gap + QString(start - at - c.gap.size(), QLatin1Char(' ')) + c.value;
    }
    return line;
}

QString CardText::cardFace(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return t;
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
