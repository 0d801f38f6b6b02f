#pragma once
#include <QList>
#include <QString>
#include <QStringList>

struct SettlementTable;

// What the chart beside a settlement shows, worked out from the same rows
// as the table: sales and profit by day (a line each) or by month and by
// weekday (bars, Sunday to Saturday, every day of the week present), the
// top customers and products by sales, the products of most stock value.
struct SettlementChart
{
    enum class Shape { None, Lines, Bars, TopBars };
    struct Series
    {
        QString name;
        QList<double> values; // one per category
    };
    Shape shape = Shape::None;
    QString title;
    QStringList categories;
    QList<Series> series;

    static constexpr int kTop = 10;
    static SettlementChart of(const SettlementTable &table);
};
