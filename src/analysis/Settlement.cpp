#include "Settlement.h"
#include "common/TextUtil.h"
#include "data/AnalysisQueries.h"

#include <algorithm>

namespace {

const QStringList kSums = {QStringLiteral("매입합계"), QStringLiteral("매출합계"), QStringLiteral("할인합계"),
                           QStringLiteral("현금합계"), QStringLiteral("카드합계"), QStringLiteral("미수합계"),
                           QStringLiteral("적립사용"), QStringLiteral("수익금액")};

int weekdayIndex(const QString &name)
{
    static const QStringList days = {QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                     QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토")};
    const int i = int(days.indexOf(name.trimmed()));
    return i < 0 ? 7 : i;
}

} // namespace

QString SettlementTable::text(int row, int column) const
{
    if (row == rows.size()) {
        if (column == 0)
            return Settlement::totalCaption();
        if (column < totalSpan || !isSummed(column))
            return QString();
        return FormatNumber(totals.value(column), QStringLiteral(",0"));
    }
    const QVariant v = rows.value(row).value(column);
    if (column < textColumns)
        return v.toString();
    return FormatNumber(v.toDouble(), QStringLiteral(",0"));
}

QVariant SettlementTable::number(int row, int column) const
{
    if (column < textColumns)
        return QVariant();
    if (row == rows.size())
        return isSummed(column) ? QVariant(totals.value(column)) : QVariant();
    return rows.value(row).value(column).toDouble();
}

SettlementTable Settlement::fromRecords(int kind, const QList<QSqlRecord> &records)
{
    SettlementTable t;
    t.kind = kind;
    t.caption = AnalysisQueries::settlementCaption(kind);
    auto num = [](const QSqlRecord &r, int i) { return r.value(i).toDouble(); };
    switch (kind) {
    case 0:
    case 1:
    case 2:
        t.headers = QStringList{kind == 0 ? QStringLiteral("월일") : kind == 1 ? QStringLiteral("연월") : QStringLiteral("요일")} + kSums;
        t.textColumns = 1;
        t.totalSpan = 1;
        t.summedColumns = {1, 2, 3, 4, 5, 6, 7, 8};
        for (const QSqlRecord &r : records) {
            QVariantList row{r.value(0).toString()};
            for (int i = 1; i <= 8; ++i)
                row << num(r, i);
            t.rows << row;
        }
        // Weekdays in the week's order, Sunday first.
        if (kind == 2)
            std::stable_sort(t.rows.begin(), t.rows.end(), [](const QVariantList &a, const QVariantList &b) {
                return weekdayIndex(a[0].toString()) < weekdayIndex(b[0].toString());
            });
        break;
    case 3:
        t.headers = QStringList{QStringLiteral("고객번호"), QStringLiteral("고객성명")} + kSums;
        t.textColumns = 2;
        t.totalSpan = 2;
        t.summedColumns = {2, 3, 4, 5, 6, 7, 8, 9};
        for (const QSqlRecord &r : records) {
            QVariantList row{r.value(0).toString(), r.value(1).toString()};
            for (int i = 2; i <= 9; ++i)
                row << num(r, i);
            t.rows << row;
        }
        break;
    case 4:
        t.headers = {QStringLiteral("코드"),     QStringLiteral("바코드"),   QStringLiteral("상품명"),
                     QStringLiteral("판매수량"), QStringLiteral("매입금액"), QStringLiteral("판매금액"),
                     QStringLiteral("할인금액"), QStringLiteral("수익금액")};
        t.textColumns = 3;
        t.totalSpan = 3;
        t.summedColumns = {4, 5, 6, 7};
        for (const QSqlRecord &r : records) {
            const double su = num(r, 3), buy = num(r, 4), sold = num(r, 5), dc = num(r, 6);
            t.rows << QVariantList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), su, buy, sold, dc,
                                   sold - buy - dc};
        }
        break;
    case 5:
        t.headers = {QStringLiteral("코드"),     QStringLiteral("바코드"),   QStringLiteral("상품명"),
                     QStringLiteral("입고단가"), QStringLiteral("재고수량"), QStringLiteral("자산금액")};
        t.textColumns = 3;
        t.totalSpan = 5;
        t.summedColumns = {5};
        for (const QSqlRecord &r : records)
            t.rows << QVariantList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), num(r, 3), num(r, 4),
                                   num(r, 5)};
        break;
    }
    t.totals = QVector<double>(t.headers.size(), 0.0);
    for (const QVariantList &row : t.rows)
        for (int c : t.summedColumns)
            t.totals[c] += row.value(c).toDouble();
    return t;
}

SettlementTable Settlement::run(Database &db, int kind, const QString &from, const QString &to)
{
    return fromRecords(kind, AnalysisQueries(db).settlement(kind, from, to));
}
