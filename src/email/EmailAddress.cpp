#include "EmailAddress.h"

namespace {
bool plainChars(QStringView s)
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
    return plainChars(local) && plainChars(domain);
}
