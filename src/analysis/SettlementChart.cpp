#include "SettlementChart.h"
#include "Settlement.h"

#include <algorithm>
#include <functional>

namespace {

// The rows with the largest value in `column`, largest first (ties by
// their order in the table), labelled by `label`.
SettlementChart topOf(const SettlementTable &t, int column, const QString &name,
                      const std::function<QString(const QVariantList &)> &label)
{
    QList<int> order;
    for (int i = 0; i < t.rows.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return t.rows[a].value(column).toDouble() > t.rows[b].value(column).toDouble(); });
    SettlementChart c;
    c.shape = SettlementChart::Shape::TopBars;
    c.series << SettlementChart::Series{name, {}};
    for (int i = 0; i < std::min<int>(SettlementChart::kTop, order.size()); ++i) {
        c.categories << label(t.rows[order[i]]);
        c.series[0].values << t.rows[order[i]].value(column).toDouble();
    }
    return c;
}

} // namespace

SettlementChart SettlementChart::of(const SettlementTable &t)
{
    SettlementChart c;
    switch (t.kind) {
    case 0:
    case 1:
    case 2: {
        c.shape = t.kind == 0 ? Shape::Lines : Shape::Bars;
        c.series = {{QStringLiteral("매출합계"), {}}, {QStringLiteral("수익금액"), {}}};
        if (t.kind == 2) {
            c.categories = QStringList{QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                       QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
            for (Series &s : c.series)
                s.values = QList<double>(7, 0.0);
            for (const QVariantList &row : t.rows) {
                const int i = int(c.categories.indexOf(row.value(0).toString().trimmed()));
                if (i < 0)
                    continue;
                c.series[0].values[i] += row.value(2).toDouble();
                c.series[1].values[i] += row.value(8).toDouble();
            }
        } else {
            for (const QVariantList &row : t.rows) {
                c.categories << row.value(0).toString();
                c.series[0].values << row.value(2).toDouble();
                c.series[1].values << row.value(8).toDouble();
            }
        }
        break;
    }
    case 3:
        c = topOf(t, 3, QStringLiteral("매출합계"), [](const QVariantList &r) {
            return r.value(1).toString().trimmed().isEmpty() ? r.value(0).toString() : r.value(1).toString();
        });
        c.title = QStringLiteral("매출 상위 고객");
        return c;
    case 4:
        c = topOf(t, 5, QStringLiteral("판매금액"), [](const QVariantList &r) { return r.value(2).toString(); });
        c.title = QStringLiteral("매출 상위 상품");
        return c;
    case 5:
        c = topOf(t, 5, QStringLiteral("자산금액"), [](const QVariantList &r) { return r.value(2).toString(); });
        c.title = QStringLiteral("재고 자산 상위 상품");
        return c;
    default:
        return c;
    }
    c.title = t.caption;
    return c;
}
