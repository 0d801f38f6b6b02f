#include "Settlement.h"
#include "common/TextUtil.h"
#include "data/AnalysisQueries.h"

#include <algorithm>

namespace {

const QStringList kSums = {QStringLiteral("매입합계"), QStringLiteral("매출합계"), QStringLiteral("할인합계"),
                           QStringLiteral("현금합계"), QStringLiteral("카드합계"), QStringLiteral("미수합계"),
                           QStringLiteral("적립사용"), QStringLiteral("수익금액")};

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

SettlementTable Settlement::start(int kind)
{
    SettlementTable t;
    t.kind = kind;
    t.caption = AnalysisQueries::settlementCaption(kind);
    switch (kind) {
    case 0:
    case 1:
    case 2:
        t.headers = QStringList{kind == 0 ? QStringLiteral("월일") : kind == 1 ? QStringLiteral("연월") : QStringLiteral("요일")} + kSums;
        t.summedColumns = {1, 2, 3, 4, 5, 6, 7, 8};
        break;
    case 3:
        t.headers = QStringList{QStringLiteral("고객번호"), QStringLiteral("고객성명")} + kSums;
        t.textColumns = t.totalSpan = 2;
        t.summedColumns = {2, 3, 4, 5, 6, 7, 8, 9};
        break;
    case 4:
        t.headers = {QStringLiteral("코드"),     QStringLiteral("바코드"),   QStringLiteral("상품명"),
                     QStringLiteral("판매수량"), QStringLiteral("매입금액"), QStringLiteral("판매금액"),
                     QStringLiteral("할인금액"), QStringLiteral("수익금액")};
        t.textColumns = t.totalSpan = 3;
        t.summedColumns = {4, 5, 6, 7}; // a total of quantities of different goods means nothing
        break;
    case 5:
        t.headers = {QStringLiteral("코드"),     QStringLiteral("바코드"),   QStringLiteral("상품명"),
                     QStringLiteral("입고단가"), QStringLiteral("재고수량"), QStringLiteral("자산금액")};
        t.textColumns = 3;
        t.totalSpan = 5;
        t.summedColumns = {5};
        break;
    }
    t.totals = QVector<double>(t.headers.size(), 0.0);
    return t;
}

void Settlement::addRow(SettlementTable &t, const QVariantList &values)
{
    auto value = [&values](int i) { return values.value(i); };
    QVariantList row;
    row.reserve(t.headers.size());
    for (int i = 0; i < t.textColumns; ++i)
        row << value(i).toString();
    if (t.kind == 4) {
        const double su = value(3).toDouble(), buy = value(4).toDouble(), sold = value(5).toDouble(), dc = value(6).toDouble();
        row << su << buy << sold << dc << sold - buy - dc;
    } else {
        for (int i = t.textColumns; i < t.headers.size(); ++i)
            row << value(i).toDouble();
    }
    for (int c : t.summedColumns)
        t.totals[c] += row[c].toDouble();
    t.rows << row;
}

void Settlement::finish(SettlementTable &)
{
    // Rows stay in the order the database groups them (the weekdays too:
    // by the text of their names), as the statement reads them.
}
SettlementTable Settlement::fromRows(int kind, const QList<QVariantList> &rows)
{
    SettlementTable t = start(kind);
    for (const QVariantList &r : rows)
        addRow(t, r);
    finish(t);
    return t;
}

SettlementTable Settlement::run(Database &db, int kind, const QString &from, const QString &to)
{
    SettlementTable t = start(kind);
    AnalysisQueries(db).settlement(kind, from, to, [&t](const QVariantList &r) { addRow(t, r); });
    finish(t);
    return t;
}
