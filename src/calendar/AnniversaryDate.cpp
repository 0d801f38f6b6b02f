#include "AnniversaryDate.h"

#include "SolarLunar.h"
#include "common/Clock.h"
#include "common/TextUtil.h"

std::optional<QString> AnniversaryThisYear(const QString &dateText, const QString &kind, int year)
{
    if (!IsValidDateText(dateText))
        return std::nullopt;
    const QString text = DateText(ParseDateText(dateText));
    try {
        const std::optional<std::string> r =
            TSolarLunar::AnniversaryInYear(text.toStdString(), kind.toStdString(), year);
        if (!r)
            return std::nullopt;
        const QString out = QString::fromStdString(*r);
        // A lunar month that does not exist comes back as 0000-00-00.
        if (kind == QStringLiteral("음") && !ParseDateText(out).isValid())
            return std::nullopt;
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> AnniversaryThisYear(const QString &dateText, const QString &kind)
{
    return AnniversaryThisYear(dateText, kind, Clock::today().year());
}
