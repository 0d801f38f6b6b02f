#include "AnalysisQueries.h"
#include "Database.h"
#include "QueryModel.h"
#include "TableDefs.h"

#include <QSqlRecord>

#include <array>

namespace {

struct KindDef
{
    const char *caption;
    bool period;
    bool recipients;
    // alias, field, caption
    QList<std::array<const char *, 3>> columns;
};

using Cols = QList<std::array<const char *, 3>>;

const Cols &customerColumns()
{
    static const Cols c = {{"G", "gName", "성명"},      {"G", "Tel1", "자택전화"},   {"G", "HandPhone", "이동전화"},
                           {"G", "Email", "이메일"},    {"G", "Post1", "자택우편"},  {"G", "Juso11", "자택주소1"},
                           {"G", "Juso12", "자택주소2"}, {"G", "Post2", "직장우편"},  {"G", "Juso21", "직장주소1"},
                           {"G", "Juso22", "직장주소2"}, {"G", "Dmyn", "발송"},      {"G", "Dmto", "발송처"}};
    return c;
}

Cols joined(Cols a, const Cols &b)
{
    a += b;
    return a;
}

const QList<KindDef> &kinds()
{
    static const QList<KindDef> k = {
        {"고객 등록 현황", false, true,
         {{"G", "Gono", "고객번호"},    {"G", "gName", "성명"},        {"G", "gLevel", "등급"},
          {"G", "YbirthDay", "금년생일"}, {"G", "YMarryDay", "금년기념"}, {"G", "Sex", "성별"},
          {"G", "Nai", "나이"},          {"G", "Post1", "자택우편"},     {"G", "Juso11", "자택주소1"},
          {"G", "Juso12", "자택주소2"},   {"G", "Tel1", "자택전화"},      {"G", "HandPhone", "이동전화"},
          {"G", "Company", "직장"},      {"G", "Buseo", "부서"},        {"G", "Jikwi", "직위"},
          {"G", "Post2", "직장우편"},     {"G", "Juso21", "직장주소1"},   {"G", "Juso22", "직장주소2"},
          {"G", "Tel2", "직장전화"},      {"G", "Fax", "팩스"},          {"G", "Chuimi", "취미"},
          {"G", "IssueCnt", "발급횟수"},  {"G", "Incount", "방문횟수"},   {"G", "Outpay", "매출합계"},
          {"G", "MiPay", "미수금액"},     {"G", "BonusJanPay", "적립금액"}, {"G", "FirstDate", "등록일"},
          {"G", "LastDate", "최종방문"},  {"G", "Dmyn", "발송"},         {"G", "Dmto", "발송처"},
          {"G", "DamdangName", "담당자"}, {"G", "Email", "이메일"}}},
        {"기간 거래 현황", true, true,
         joined(Cols{{"P", "Gono", "고객번호"},     {"P", "Gjong", "구분"},        {"P", "GDate", "거래일"},
              {"P", "GWeek", "요일"},        {"P", "GTime", "시간"},        {"P", "InSumPay", "원가합계"},
              {"P", "SumPay", "판매합계"},    {"P", "DcPay", "할인금액"},     {"P", "CashPay", "현금"},
              {"P", "CreditPay", "카드"},    {"P", "MiPay", "미수"},        {"P", "UsePoint", "적립사용"},
              {"P", "BonusPoint", "적립금"},  {"P", "NetPay", "순이익"},      {"P", "Bigo", "비고"},
              {"P", "CardSa", "카드사"}},
             customerColumns())},
        {"기간 거래 원장", true, true,
         joined(Cols{{"S", "Gono", "고객번호"}, {"S", "GDate", "거래일"},   {"S", "GWeek", "요일"},
              {"S", "GTime", "시간"},    {"S", "Gjong", "구분"},    {"S", "Barcode", "바코드"},
              {"S", "SangName", "상품명"}, {"S", "InPay", "입고가"},  {"S", "Danga", "판매가"},
              {"S", "Su", "수량"},       {"S", "DcPay", "할인액"},  {"S", "SumPay", "합계금액"}},
             customerColumns())},
        {"거래처 현황", false, false,
         {{"C", "Code", "코드"},        {"C", "Sangho", "상호"},     {"C", "SaNo", "사업자번호"},
          {"C", "Uptae", "업태"},       {"C", "Jongmok", "종목"},    {"C", "CeoName", "대표"},
          {"C", "Post", "우편번호"},     {"C", "Juso1", "주소1"},     {"C", "Juso2", "주소2"},
          {"C", "Damdang", "담당자"},    {"C", "Tel", "전화번호"},    {"C", "Fax", "팩스"},
          {"C", "Hp", "이동전화"},       {"C", "Bank", "거래은행"},   {"C", "OnlineNo", "계좌번호"},
          {"C", "OnlineName", "예금주"}}},
        {"기간 입고 현황", true, false,
         {{"S", "GJong", "구분"},       {"S", "GDate", "거래일"},   {"S", "GWeek", "요일"},
          {"S", "GTime", "시간"},       {"S", "Barcode", "바코드"}, {"S", "SangName", "상품명"},
          {"S", "Danga", "입고가"},     {"S", "Su", "수량"},        {"S", "OutPay", "합계금액"},
          {"C", "Sangho", "매입처"}}},
        {"상품 등록 현황", false, false,
         {{"S", "SangCode", "코드"}, {"S", "BarCode", "바코드"}, {"S", "SangName", "상품명"},
          {"S", "InPay", "입고가"},  {"S", "Danga", "판매가"},   {"S", "DcRate", "할인율"},
          {"S", "Jaego", "재고"},    {"S", "SafeJaego", "안전재고"}, {"C", "Sangho", "매입처"}}},
        {"안전 재고 미달 상품", false, false,
         {{"S", "SangCode", "코드"}, {"S", "BarCode", "바코드"}, {"S", "SangName", "상품명"},
          {"S", "InPay", "입고가"},  {"S", "Danga", "판매가"},   {"S", "DcRate", "할인율"},
          {"S", "Jaego", "재고"},    {"S", "SafeJaego", "안전재고"}, {"C", "Sangho", "매입처"}}},
        {"기간 예약 내역", true, false,
         joined(Cols{{"Y", "Gono", "고객번호"}, {"Y", "GDate", "상담일"}, {"Y", "YDate", "예약일"},
              {"Y", "Damdang", "상담자"}, {"Y", "Bigo", "내용"}},
             customerColumns())},
    };
    return k;
}

// The table behind each alias of a kind.
QString tableOf(int kind, const QString &alias)
{
    if (alias == QLatin1String("G"))
        return QStringLiteral("Gomast");
    if (alias == QLatin1String("P"))
        return QStringLiteral("Pay");
    if (alias == QLatin1String("C"))
        return QStringLiteral("Company");
    if (alias == QLatin1String("Y"))
        return QStringLiteral("Yeyak");
    // S
    return kind == 2 ? QStringLiteral("Sales") : kind == 4 ? QStringLiteral("SangInOut") : QStringLiteral("Sangpum");
}

QString col(const QString &alias, const QString &field)
{
    return alias + QStringLiteral(".\"") + field + QLatin1Char('"');
}

const KindDef &kindDef(int kind)
{
    if (kind < 0 || kind >= kinds().size())
        throw DbError(QStringLiteral("분석 종류를 선택하세요."));
    return kinds()[kind];
}

const char *const kRecipientFields[] = {"Gono", "gName", "Post1", "Juso11", "Juso12", "Post2",
                                        "Juso21", "Juso22", "Tel1", "HandPhone", "Email", "Dmto"};

} // namespace

QString AnalysisQueries::caption(int kind)
{
    return QString::fromUtf8(kindDef(kind).caption);
}

bool AnalysisQueries::hasPeriod(int kind)
{
    return kindDef(kind).period;
}

bool AnalysisQueries::hasRecipients(int kind)
{
    return kindDef(kind).recipients;
}

QList<AnalysisQueries::Column> AnalysisQueries::columns(int kind)
{
    QList<Column> out;
    for (const auto &c : kindDef(kind).columns) {
        Column column{QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromUtf8(c[2]), false};
        const TableDef *t = FindTable(tableOf(kind, column.alias));
        const FieldDef *f = t ? t->field(column.field) : nullptr;
        column.numeric = f && f->isNumeric();
        out << column;
    }
    return out;
}

int AnalysisQueries::columnIndex(int kind, const QString &field)
{
    const auto &cols = kindDef(kind).columns;
    for (int i = 0; i < cols.size(); ++i)
        if (field.compare(QLatin1String(cols[i][1]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString AnalysisQueries::ciColumn(const QString &alias, const QString &field) const
{
    return m_db.isServer() ? QStringLiteral("lower(%1)").arg(col(alias, field))
                           : col(alias, field) + QStringLiteral(" COLLATE NOCASE");
}

QString AnalysisQueries::fromWhere(int kind, QVariantList *params, const QString &from, const QString &to,
                                   bool *hasWhere) const
{
    const QString gono = QStringLiteral(" JOIN \"Gomast\" G ON %1 = %2").arg(ciColumn(QStringLiteral("%1"), QStringLiteral("Gono")),
                                                                               ciColumn(QStringLiteral("G"), QStringLiteral("Gono")));
    // Products and movements of a supplier deleted since still show.
    const QString supplier = QStringLiteral(" LEFT JOIN \"Company\" C ON %1 = %2")
                                 .arg(ciColumn(QStringLiteral("S"), QStringLiteral("ComCode")),
                                      ciColumn(QStringLiteral("C"), QStringLiteral("Code")));
    auto period = [&](const QString &column) {
        *params << from << to;
        *hasWhere = true;
        return QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(column);
    };
    *hasWhere = false;
    switch (kind) {
    case 0:
        return QStringLiteral(" FROM \"Gomast\" G");
    case 1:
        return QStringLiteral(" FROM \"Pay\" P") + gono.arg(QStringLiteral("P")) + period(col(QStringLiteral("P"), QStringLiteral("GDate")));
    case 2:
        return QStringLiteral(" FROM \"Sales\" S") + gono.arg(QStringLiteral("S")) + period(col(QStringLiteral("S"), QStringLiteral("GDate")));
    case 3:
        return QStringLiteral(" FROM \"Company\" C");
    case 4:
        return QStringLiteral(" FROM \"SangInOut\" S") + supplier + period(col(QStringLiteral("S"), QStringLiteral("GDate")));
    case 5:
        return QStringLiteral(" FROM \"Sangpum\" S") + supplier;
    case 6:
        *hasWhere = true;
        return QStringLiteral(" FROM \"Sangpum\" S") + supplier + QStringLiteral(" WHERE S.\"Jaego\" < S.\"SafeJaego\"");
    case 7:
        return QStringLiteral(" FROM \"Yeyak\" Y") + gono.arg(QStringLiteral("Y")) + period(col(QStringLiteral("Y"), QStringLiteral("YDate")));
    }
    throw DbError(QStringLiteral("분석 종류를 선택하세요."));
}

QString AnalysisQueries::conditionSql(const Request &r, QVariantList *params, bool hasWhere) const
{
    const QList<Column> cols = columns(r.kind);
    QString sql;
    auto add = [&](const QString &clause, const QVariant &value) {
        sql += (hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + clause;
        hasWhere = true;
        *params << value;
    };
    for (const Condition &c : r.conditions) {
        const int i = columnIndex(r.kind, c.field);
        if (i < 0)
            throw DbError(QStringLiteral("'%1' 항목은 이 분석에 없습니다.").arg(c.field));
        const QString column = col(cols[i].alias, cols[i].field);
        if (c.low.isValid())
            add(column + QStringLiteral(" >= ?"), c.low);
        if (c.high.isValid())
            add(column + QStringLiteral(" <= ?"), c.high);
    }
    return sql;
}

QString AnalysisQueries::selectSql(const Request &r, QVariantList *params) const
{
    QStringList select;
    for (const Column &c : columns(r.kind))
        select << col(c.alias, c.field);
    bool hasWhere = false;
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + fromWhere(r.kind, params, r.from, r.to, &hasWhere);
    sql += conditionSql(r, params, hasWhere);
    if (!r.sortField.isEmpty()) {
        const int i = columnIndex(r.kind, r.sortField);
        if (i < 0)
            throw DbError(QStringLiteral("'%1' 항목은 이 분석에 없습니다.").arg(r.sortField));
        const Column c = columns(r.kind)[i];
        sql += QStringLiteral(" ORDER BY ") + m_db.dialect().orderTerm(col(c.alias, c.field), r.descending);
    }
    return sql;
}

void AnalysisQueries::open(QueryModel &model, const Request &r)
{
    QVariantList params;
    const QString sql = selectSql(r, &params);
    model.setTable(QString());
    model.open(sql, params);
}

qint64 AnalysisQueries::count(const Request &r)
{
    QVariantList params;
    bool hasWhere = false;
    QString sql = QStringLiteral("SELECT count(*)") + fromWhere(r.kind, &params, r.from, r.to, &hasWhere);
    sql += conditionSql(r, &params, hasWhere);
    return m_db.scalar(sql, params).toLongLong();
}

QString AnalysisQueries::recipientsSql(const Request &r, QVariantList *params) const
{
    QStringList select;
    for (const char *f : kRecipientFields)
        select << col(QStringLiteral("G"), QString::fromLatin1(f));
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM \"Gomast\" G WHERE G.\"Dmyn\" = ?");
    *params << QStringLiteral("허용");
    if (r.kind == 0) {
        sql += conditionSql(r, params, true);
    } else {
        // One row per customer however many transactions match: a join with
        // DISTINCT would build and sort every matching transaction first.
        // Conditions on customer columns read the outer customer row.
        const QString t = r.kind == 1 ? QStringLiteral("P") : QStringLiteral("S");
        *params << r.from << r.to;
        QString inner = QStringLiteral(" FROM \"%1\" %2 WHERE %3 = %4 AND %5 >= ? AND %5 <= ?")
                            .arg(r.kind == 1 ? QStringLiteral("Pay") : QStringLiteral("Sales"), t,
                                 ciColumn(t, QStringLiteral("Gono")), ciColumn(QStringLiteral("G"), QStringLiteral("Gono")),
                                 col(t, QStringLiteral("GDate")));
        inner += conditionSql(r, params, true);
        sql += QStringLiteral(" AND EXISTS (SELECT 1") + inner + QLatin1Char(')');
    }
    sql += QStringLiteral(" ORDER BY ") + m_db.dialect().orderTerm(ciColumn(QStringLiteral("G"), QStringLiteral("Gono")));
    return sql;
}

bool AnalysisQueries::openRecipients(QueryModel &list, const Request &r)
{
    if (!hasRecipients(r.kind))
        return false;
    QVariantList params;
    const QString sql = recipientsSql(r, &params);
    list.setTable(QString());
    list.open(sql, params);
    return true;
}

// ---- settlement

QString AnalysisQueries::settlementCaption(int kind)
{
    static const char *const c[] = {"기간 일별 매출 현황", "기간 월별 매출 현황", "기간 요일별 매출 현황",
                                    "기간 고객별 매출 현황", "기간 상품별 매출 현황", "현재 재고 자산 합계"};
    if (kind < 0 || kind >= settlementCount())
        throw DbError(QStringLiteral("결산 종류를 선택하세요."));
    return QString::fromUtf8(c[kind]);
}

QString AnalysisQueries::settlementSql(int kind, QVariantList *params, const QString &from, const QString &to) const
{
    const QString sums = QStringLiteral(
        "SUM(%1\"InSumPay\") AS S0, SUM(%1\"SumPay\") AS S1, SUM(%1\"DcPay\") AS S2, SUM(%1\"CashPay\") AS S3, "
        "SUM(%1\"CreditPay\") AS S4, SUM(%1\"MiPay\") AS S5, SUM(%1\"UsePoint\") AS S6, SUM(%1\"NetPay\") AS S7");
    switch (kind) {
    case 0:
    case 1:
    case 2: {
        const QString f = kind == 0 ? QStringLiteral("\"GDate\"") : kind == 1 ? QStringLiteral("\"GMonth\"") : QStringLiteral("\"GWeek\"");
        *params << from << to;
        return QStringLiteral("SELECT %1, %2 FROM \"Pay\" WHERE \"GDate\" >= ? AND \"GDate\" <= ? GROUP BY %1 ORDER BY %1")
            .arg(f, sums.arg(QString()));
    }
    case 3:
        // Totalled per customer first, then joined: one look-up per
        // customer rather than one per transaction.
        *params << from << to;
        return QStringLiteral("SELECT P.\"Gono\", G.\"gName\", P.S0, P.S1, P.S2, P.S3, P.S4, P.S5, P.S6, P.S7 "
                              "FROM (SELECT \"Gono\", %1 FROM \"Pay\" WHERE \"GDate\" >= ? AND \"GDate\" <= ? "
                              "GROUP BY \"Gono\") P JOIN \"Gomast\" G ON %2 = %3 ORDER BY P.S1, P.\"Gono\"")
            .arg(sums.arg(QString()), ciColumn(QStringLiteral("P"), QStringLiteral("Gono")),
                 ciColumn(QStringLiteral("G"), QStringLiteral("Gono")));
    case 4:
        // Gifts move goods for points, not money: only sales and returns
        // count. The kinds are written in, so the planner sees them.
        *params << from << to;
        return QStringLiteral("SELECT \"SangCode\", \"Barcode\", \"SangName\", SUM(\"Su\") AS S1, SUM(\"InPay\" * \"Su\") AS S2, "
                              "SUM(\"SumPay\") AS S3, SUM(\"DcPay\") AS S4 FROM \"Sales\" "
                              "WHERE \"GDate\" >= ? AND \"GDate\" <= ? AND \"Gjong\" IN ('판매', '반품') "
                              "GROUP BY \"SangCode\", \"Barcode\", \"SangName\" ORDER BY \"SangCode\", \"Barcode\", \"SangName\"");
    case 5:
        return QStringLiteral("SELECT \"SangCode\", \"Barcode\", \"SangName\", \"InPay\", \"Jaego\", (\"InPay\" * \"Jaego\") AS S1 "
                              "FROM \"Sangpum\" ORDER BY \"Num\"");
    }
    throw DbError(QStringLiteral("결산 종류를 선택하세요."));
}

void AnalysisQueries::settlement(int kind, const QString &from, const QString &to,
                                 const std::function<void(const QVariantList &)> &row)
{
    QVariantList params;
    const QString sql = settlementSql(kind, &params, from, to);
    QSqlQuery q = m_db.exec(sql, params);
    const int columns = q.record().count();
    QVariantList values;
    while (q.next()) {
        values.clear();
        for (int i = 0; i < columns; ++i)
            values << q.value(i);
        row(values);
    }
}
