#pragma once
#include <QSqlRecord>
#include <QString>

// The bonus points rates of the settings row (Setup), in percent of the
// amount paid in cash and by card, for the three customer levels.
struct RateSettings
{
    double cashVip = 10, creditVip = 5;
    double cashGold = 10, creditGold = 5;
    double cashSilver = 10, creditSilver = 5;

    // The six rates of the settings row; an empty rate is 0.
    static RateSettings fromSetup(const QSqlRecord &setup);
};

// The one rule that turns a customer's level into the rates a sale, a
// return and a payment earn points by.
struct PointsRate
{
    enum class Level { Vip, Gold, Silver };

    double cash = 0; // percent
    double card = 0; // percent

    // "VIP" in any letter case; then exactly "골드"; every other text, "실버"
    // and empty included, takes the silver pair.
    static Level levelOf(const QString &gLevel);
    static PointsRate forLevel(const QString &gLevel, const RateSettings &settings);

    // Points earned on what was paid in cash and by card, not rounded.
    double earned(double cashAmount, double cardAmount) const
    {
        return cashAmount * cash / 100 + cardAmount * card / 100;
    }
};
