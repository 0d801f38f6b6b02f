#include "PointsRate.h"

#include <QVariant>

RateSettings RateSettings::fromSetup(const QSqlRecord &setup)
{
    const auto rate = [&](const char *field) { return setup.value(QString::fromLatin1(field)).toDouble(); };
    RateSettings s;
    s.cashVip = rate("CashVIP");
    s.creditVip = rate("CreditVIP");
    s.cashGold = rate("CashGOLD");
    s.creditGold = rate("CreditGOLD");
    s.cashSilver = rate("CashSILVER");
    s.creditSilver = rate("CreditSILVER");
    return s;
}

PointsRate::Level PointsRate::levelOf(const QString &gLevel)
{
    if (gLevel.toUpper() == QLatin1String("VIP"))
        return Level::Vip;
    if (gLevel == QStringLiteral("골드"))
        return Level::Gold;
    return Level::Silver;
}

PointsRate PointsRate::forLevel(const QString &gLevel, const RateSettings &s)
{
    switch (levelOf(gLevel)) {
    case Level::Vip:
        return {s.cashVip, s.creditVip};
    case Level::Gold:
        return {s.cashGold, s.creditGold};
    case Level::Silver:
        break;
    }
    return {s.cashSilver, s.creditSilver};
}
