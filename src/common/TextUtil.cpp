#include "TextUtil.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

QString LeftStr(const QString &s, int n)
{
    if (n < 1 || n > s.size())
        return QString();
    return s.left(n);
}

QString RightStr(const QString &s, int n)
{
    if (n < 1 || n > s.size())
        return QString();
    return s.right(n);
}

QString MidStr(const QString &s, int start, int count)
{
    if (count < 1 || s.isEmpty())
        return QString();
    int st = qBound(1, start, int(s.size()));
    if (st - 1 + count > s.size())
        return QString();
    return s.mid(st - 1, count);
}

QString RemoveText(const QString &s, const QString &piece)
{
    if (piece.isEmpty())
        return s;
    QString r = s;
    r.remove(piece);
    return r;
}

bool IsNumber(const QString &s)
{
    bool ok = false;
    s.trimmed().toLongLong(&ok);
    return ok;
}

QDate ParseDateText(const QString &s)
{
    QString t = s;
    t.remove(QLatin1Char(' '));
    static const QRegularExpression re(QStringLiteral("^(-?\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool IsValidDateText(const QString &s)
{
    QString t = s;
    t.remove(QLatin1Char(' '));
    return t.size() > 9 && ParseDateText(t).isValid();
}

namespace {
bool emailChars(QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '.' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

// The address test of the e-mail recipients and sender: one "@" splits a
// local part and a domain of ASCII letters, digits, "-", "." and "_"; no
// ".."; the domain longer than three characters with an inner "." and a
// top-level part of at least two characters; the local part not empty.
bool IsValidEmail(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0 || text.contains(QLatin1String("..")))
        return false;
    const QStringView local = QStringView(text).left(at);
    const QStringView domain = QStringView(text).mid(at + 1);
    // An address with nothing before "@" cannot be delivered.
    if (local.isEmpty())
        return false;
    if (domain.size() <= 3 || !domain.contains(QLatin1Char('.')))
        return false;
    if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')))
        return false;
    if (domain.at(domain.size() - 2) == QLatin1Char('.'))
        return false;
    return emailChars(local) && emailChars(domain);
}

QString WeekdayName(const QDate &d)
{
    static const char16_t *names[] = {u"월", u"화", u"수", u"목", u"금", u"토", u"일"};
    if (!d.isValid())
        return QString();
    return QString::fromUtf16(names[d.dayOfWeek() - 1]);
}

QString DateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString MonthText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM")) : QString();
}

QString TimeText(const QTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("hh:mm")) : QString();
}

namespace {
QString groupDigits(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString formatFixed(double v, int decimals)
{
    // Round half away from zero as the formats of the screens do.
    const double scale = std::pow(10.0, decimals);
    double a = std::fabs(v);
    double r = std::floor(a * scale + 0.5) / scale;
    QString txt = QString::number(r, 'f', decimals);
    QString intPart = txt.section(QLatin1Char('.'), 0, 0);
    QString frac = decimals > 0 ? txt.section(QLatin1Char('.'), 1, 1) : QString();
    QString out = groupDigits(intPart);
    if (decimals > 0)
        out += QLatin1Char('.') + frac;
    const bool negative = v < 0 && r != 0.0;
    return negative ? QLatin1Char('-') + out : out;
}
} // namespace

QString FormatNumber(double v, const QString &format)
{
    if (std::isnan(v))
        return QString();
    int decimals = 0;
    const QString pos = format.section(QLatin1Char(';'), 0, 0);
    const int dot = pos.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        decimals = pos.size() - dot - 1;
    return formatFixed(v, decimals);
}

QString FormatMoney(double v)
{
    return FormatNumber(v, QStringLiteral(",0;-,0"));
}

QString FormatRate(double v)
{
    return FormatNumber(v, QStringLiteral(",0.0"));
}

bool ParseNumber(const QString &text, double *out)
{
    QString t = RemoveText(text.trimmed(), QStringLiteral(","));
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    bool ok = false;
    double v = t.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}
