#include "CardCompanies.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"

namespace {
// The shop's additions, one string, names split by commas.
const QLatin1Char kSep(',');
} // namespace

QStringList CardCompanies::today()
{
    // Issuers of personal credit cards in Korea as of 2026 (members of the
    // Credit Finance Association; 외환 merged into 하나 in 2014, LG became
    // 신한 in 2007). BC also stands for the banks that issue through it.
    return {QStringLiteral("KB국민"), QStringLiteral("신한"), QStringLiteral("삼성"),
            QStringLiteral("현대"),   QStringLiteral("롯데"), QStringLiteral("하나"),
            QStringLiteral("우리"),   QStringLiteral("NH농협"), QStringLiteral("BC")};
}

QStringList CardCompanies::offered(const IniFile &ini)
{
    QStringList out = today();
    const QStringList own = ini.readString(IniKeys::CardSa, IniKeys::Key0).split(kSep, Qt::SkipEmptyParts);
    for (const QString &n : own)
        if (const QString name = n.trimmed(); !name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out << name;
    return out;
}

void CardCompanies::remember(IniFile &ini, const QString &name)
{
    QString n = name.trimmed();
    n.remove(kSep);
    if (n.isEmpty() || offered(ini).contains(n, Qt::CaseInsensitive))
        return;
    QStringList own = ini.readString(IniKeys::CardSa, IniKeys::Key0).split(kSep, Qt::SkipEmptyParts);
    own << n;
    ini.writeString(IniKeys::CardSa, IniKeys::Key0, own.join(kSep));
}
