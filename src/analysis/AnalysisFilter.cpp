#include "AnalysisFilter.h"
#include "common/TextUtil.h"

#include <cmath>

namespace {

// A typed bound as a number; invalid for an empty one. False when it is not a number.
bool numberOf(const QString &typed, QVariant *out)
{
    const QString t = RemoveText(typed.trimmed(), QStringLiteral(","));
    if (t.isEmpty()) {
        *out = QVariant();
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

} // namespace

std::optional<TMyCollectionItem> TMyCollection::make(const QString &name, const QString &field, bool numeric,
                                                     const QString &low, const QString &high, QString *error)
{
    const QString lo = low.trimmed(), hi = high.trimmed();
    if (lo.isEmpty() && hi.isEmpty()) {
        *error = QStringLiteral("시작 조건이나 종료 조건을 입력하세요.");
        return std::nullopt;
    }
    TMyCollectionItem item;
    item.Name = name;
    item.Filter.field = field;
    if (numeric) {
        if (!numberOf(lo, &item.Filter.low)) {
            *error = QStringLiteral("시작 조건 '%1'은(는) 숫자가 아닙니다. '%2' 항목에는 숫자를 입력하세요.").arg(lo, name);
            return std::nullopt;
        }
        if (!numberOf(hi, &item.Filter.high)) {
            *error = QStringLiteral("종료 조건 '%1'은(는) 숫자가 아닙니다. '%2' 항목에는 숫자를 입력하세요.").arg(hi, name);
            return std::nullopt;
        }
    } else {
        if (!lo.isEmpty())
            item.Filter.low = lo;
        if (!hi.isEmpty())
            item.Filter.high = hi;
    }
    item.FilterLabel = labelOf(lo, hi);
    return item;
}

QString TMyCollection::labelOf(const QString &low, const QString &high)
{
    return QStringLiteral("(\"") + low + QStringLiteral(" <= 조건 <= ") + high + QStringLiteral("\")");
}

void TMyCollection::add(const TMyCollectionItem &item)
{
    m_items.removeIf([&](const TMyCollectionItem &i) { return i.Name == item.Name; });
    m_items << item;
}

QList<AnalysisQueries::Condition> TMyCollection::conditions() const
{
    QList<AnalysisQueries::Condition> out;
    for (const TMyCollectionItem &i : m_items)
        out << i.Filter;
    return out;
}

QStringList TMyCollection::panelLines() const
{
    QStringList out;
    for (const TMyCollectionItem &i : m_items)
        out << i.Name + QStringLiteral("  :  ") + i.FilterLabel;
    return out;
}
