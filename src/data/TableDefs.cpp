#include "TableDefs.h"

#include <QHash>

namespace {

const QString kMoney = QStringLiteral(",0;-,0");
const QString kRate = QStringLiteral(",0.0");

FieldDef autoinc(const char *n) { return {QString::fromUtf8(n), FieldType::Autoinc, 0, {}, {}}; }
FieldDef text(const char *n, int size, const char *cap = "")
{
    return {QString::fromUtf8(n), FieldType::Text, size, QString::fromUtf8(cap), {}};
}
FieldDef integer(const char *n, const char *cap = "")
{
    return {QString::fromUtf8(n), FieldType::Integer, 0, QString::fromUtf8(cap), kMoney};
}
FieldDef real(const char *n, const char *cap = "", const QString &fmt = kMoney)
{
    return {QString::fromUtf8(n), FieldType::Float, 0, QString::fromUtf8(cap), fmt};
}
FieldDef boolean(const char *n, const char *cap = "")
{
    return {QString::fromUtf8(n), FieldType::Boolean, 0, QString::fromUtf8(cap), {}};
}
FieldDef memo(const char *n) { return {QString::fromUtf8(n), FieldType::Memo, 0, {}, {}}; }
FieldDef blob(const char *n) { return {QString::fromUtf8(n), FieldType::Blob, 0, {}, {}}; }
FieldDef graphic(const char *n) { return {QString::fromUtf8(n), FieldType::Graphic, 0, {}, {}}; }

IndexDef idx(const char *name, std::initializer_list<IndexField> f)
{
    return {QString::fromUtf8(name), QList<IndexField>(f)};
}
IndexField asc(const char *f) { return {QString::fromUtf8(f), false}; }
IndexField desc(const char *f) { return {QString::fromUtf8(f), true}; }

TableDef table(const char *name, const char *file, std::initializer_list<FieldDef> fields,
               std::initializer_list<IndexDef> indexes = {}, const char *pk = "Num")
{
    return {QString::fromUtf8(name), QString::fromUtf8(file), QList<FieldDef>(fields),
            QList<IndexDef>(indexes), QString::fromUtf8(pk)};
}

// The keys the program finds rows by: one row each, never empty (a
// barcode is optional on a line but required on a product). Appended to
// the named indexes so the old names and their order stay.
void addKeys(QList<TableDef> &tables)
{
    const struct
    {
        const char *table, *index, *field;
    } keys[] = {{"Gomast", "uGono", "Gono"},          {"Sangpum", "uSangCode", "SangCode"},
                {"Sangpum", "uBarCode", "BarCode"},   {"Pay", "uSalesCode", "SalesCode"},
                {"Company", "uCode", "Code"},         {"GaeJung", "uGaejungCode", "GaejungCode"},
                {"Damdang", "udName", "dName"}};
    for (const auto &k : keys)
        for (TableDef &t : tables)
            if (t.name == QLatin1String(k.table)) {
                IndexDef i = idx(k.index, {asc(k.field)});
                i.unique = i.required = true;
                t.indexes << i;
            }
}

QList<TableDef> build()
{
    QList<TableDef> t;
    t << table("Account", "Account.DB",
               {autoinc("Num"), text("GDate", 10, "월일"), text("GaejungCode", 4, "코드"),
                text("GaejungName", 30, "계정명"), text("InOutText", 30, "출납 내용"),
                real("Inpay", "수입 금액"), real("Outpay", "지출 금액"), real("Janpay", "잔 액"),
                text("Bigo", 30, "비  고")},
               {idx("iGDate", {asc("GDate")}), idx("iGaejungCode", {asc("GaejungCode")})});
    t << table("Barcode", "Barcode.Db",
               {autoinc("Num"), text("Barcode", 20), text("Danga", 10), text("SangpumName", 40),
                graphic("pic")});
    t << table("Company", "Company.DB",
               {autoinc("Num"), text("Code", 4, "코드"), text("Sangho", 40, "상호"),
                text("SaNo", 12, "사업자번호"), text("Uptae", 30, "업태"), text("Jongmok", 30, "종목"),
                text("CeoName", 20, "대표"), text("Post", 7, "우편번호"), text("Juso1", 40, "주소 1"),
                text("Juso2", 40, "주소 2"), text("Damdang", 20, "담당자"), text("Tel", 14, "전화번호"),
                text("Fax", 14, "팩스번호"), text("Hp", 14, "이동전화"), text("Bank", 20, "거래은행"),
                text("OnlineNo", 20, "계좌번호"), text("OnlineName", 20, "예금주"), blob("Memo")},
               {idx("ICode", {asc("Code")}), idx("ISangho", {asc("Sangho")})});
    // Passwd holds an Argon2id hash string, which needs more than 20 bytes.
    t << table("Damdang", "Damdang.DB",
               {autoinc("Num"), text("dName", 20, "성명"), text("Passwd", 128, "비밀번호"),
                text("Level", 10, "권한"), text("BirthDay", 10, "생일"), text("Em", 2, "양음"),
                text("YBirthDay", 10, "금년생일"), text("Tel1", 15, "전화 1"), text("Tel2", 15, "전화 2"),
                text("handphone", 15, "이동전화")});
    t << table("GaeJung", "GaeJung.DB",
               {autoinc("Num"), text("GaejungCode", 4, "계정코드"), text("GaejungName", 30, "계정명"),
                text("Gubun", 10, "구분")},
               {idx("iGaejungCode", {asc("GaejungCode")})});
    t << table("Gomast", "Gomast.DB",
               {autoinc("Num"), text("Gono", 10, "고객번호"), text("gName", 20, "고객성명"),
                text("gLevel", 10, "등급"), text("BirthDay", 10, "생일"), text("BEm", 2, "양음"),
                text("YbirthDay", 10, "금년생일"), text("MarryDay", 10, "기념일"), text("MEm", 2, "기념일 양음"),
                text("YMarryDay", 10, "금년기념"), text("Sex", 2, "성별"), integer("Nai", "나이"),
                text("Post1", 7, "자택우편"), text("Juso11", 40, "자택주소 1"), text("Juso12", 40, "자택주소 2"),
                text("Tel1", 15, "자택전화"), text("HandPhone", 13, "휴대폰"), text("Company", 30, "직장명"),
                text("Buseo", 30, "부서"), text("Jikwi", 20, "직위"), text("Post2", 7, "직장우편"),
                text("Juso21", 40, "직장주소 1"), text("Juso22", 40, "직장주소 2"), text("Tel2", 14, "직장전화"),
                text("Fax", 14, "팩스"), text("Chuimi", 40, "취미"), integer("IssueCnt", "발급횟수"),
                real("Incount", "방문횟수"), real("Outpay", "매출금액"), real("MiPay", "미수금액"),
                real("BonusJanPay", "적립금액"), text("FirstDate", 10, "최초등록"),
                text("LastDate", 10, "최종방문"), text("Dmyn", 8, "발송"), text("Dmto", 4, "발송처"),
                text("DamdangName", 20, "담당자"),
                text("Email", 50), memo("Memo")},
               {idx("iGono", {asc("Gono")}), idx("igName", {asc("gName")})});
    t << table("Pay", "Pay.DB",
               {autoinc("Num"), text("Gjong", 10, "구분"), text("Gono", 10), text("GDate", 10, "거래일"),
                text("GMonth", 8), text("GWeek", 2, "요일"), text("GTime", 5, "시간"),
                text("SalesCode", 14), real("InSumPay", "원가합계"), real("SumPay", "판매합계"),
                real("DcPay", "할인금액"), real("CashPay", "현금입금"), real("CreditPay", "카드입금"),
                real("MiPay", "미수금액"), real("UsePoint", "적립금사용"), real("BonusPoint", "적립금"),
                real("NetPay"), text("Bigo", 50, "내용"), text("CardSa", 10, "카드사")},
               // iGDate and iSalesCode serve period analysis and finding the
               // row of a transaction number over years of data.
               {idx("IGono_Gdate", {asc("Gono"), desc("GDate")}), idx("iGDate", {asc("GDate")}),
                idx("iSalesCode", {asc("SalesCode")})});
    t << table("SalesCode", "SalesCode.DB",
               {autoinc("Num"), text("GDate", 10), integer("Cnt")},
               {idx("IGdate", {asc("GDate")})});
    t << table("Sales", "Sales.DB",
               {autoinc("Num"), text("SalesCode", 14), text("Gjong", 10, "구분"),
                text("Gono", 10, "고객번호"), text("GDate", 10, "거래일"), text("GMonth", 8),
                text("GWeek", 2), text("GTime", 5), text("SangCode", 10, "상품코드"),
                text("Barcode", 20, "바코드"), text("SangName", 40, "상품명"), real("InPay"),
                real("Danga", "판매단가"), integer("Su", "수량"), real("DcPay", "할인금액"),
                real("SumPay", "합계금액")},
               // Not among the shop's named indexes: they keep the sale
               // detail and renumbering from reading every line ever sold.
               {idx("iSalesCode", {asc("SalesCode")}), idx("iGono", {asc("Gono")}), idx("iGDate", {asc("GDate")}),
                // A customer's lines of a period, as Pay has: the month
                // hand-off probes it once per customer.
                idx("iGono_GDate", {asc("Gono"), desc("GDate")})});
    t << table("SalesTmp", "SalesTmp.DB",
               {autoinc("Num"), text("SangCode", 10, "상품코드"), text("BarCode", 20, "바코드"),
                text("SangName", 40, "상품명"), real("InPay", "입고단가"), real("Danga", "판매단가"),
                real("Su", "수량"), real("DcRate", "할인율", kRate), real("DcPay", "할인금액"),
                real("SumPay", "합계금액"), boolean("Prnstatus", "출력")});
    t << table("Scedule", "Scedule.DB", {text("SDate", 10), blob("Memo")}, {}, "SDate");
    t << table("DmList", "DmList.DB",
               {autoinc("Num"), text("Gono", 10), text("gName", 20), text("juso1", 40),
                text("juso2", 40), text("Zipcode", 7), text("Hp", 14)});
    t << table("SangInOut", "SangInOut.DB",
               {autoinc("Num"), text("GJong", 10), text("ComCode", 4), text("GDate", 10),
                text("GWeek", 2), text("GTime", 5), text("SangCode", 10), text("Barcode", 20),
                text("SangName", 40), real("Danga"), real("Su"), real("OutPay")},
               {idx("iGDate", {asc("GDate")})}); // stock movements are listed by period
    t << table("Sangpum", "Sangpum.DB",
               {autoinc("Num"), text("ComCode", 4, "입고처"), text("SangCode", 10, "상품코드"),
                text("BarCode", 20, "바코드"), text("SangName", 40, "상품명"), real("InPay", "입고단가"),
                real("Danga", "판매단가"), real("DcRate", "할인율", kRate), integer("Jaego", "재고"),
                integer("SafeJaego", "안전재고"), boolean("Prnstatus", "출력")},
               {idx("iSangCode", {asc("SangCode")}), idx("iBarCode", {asc("BarCode")}),
                idx("iSangName", {asc("SangName")})});
    t << table("Saunpum", "Saunpum.DB",
               {autoinc("Num"), text("SaunCode", 6, "사은코드"), text("SaunName", 40, "사은품명"),
                real("Point", "차감 적립금")},
               {idx("iSaunCode", {asc("SaunCode")})});
    t << table("Setup", "Setup.DB",
               {autoinc("No"), text("Reader", 10, "리더기 종류"), text("Port", 4, "리더기 포트"), real("ReadStart", "유효자리 시작"),
                real("ReadEnd", "유효자리 끝"), real("CashVIP", "VIP 현금 적립율"), real("CreditVIP", "VIP 카드 적립율"),
                real("CashGOLD", "골드 현금 적립율"), real("CreditGOLD", "골드 카드 적립율"),
                real("CashSILVER", "실버 현금 적립율"), real("CreditSILVER", "실버 카드 적립율"),
                integer("EventChk", "생일/기념일 알림"), text("BackupDate", 10, "백업일"),
                text("BackupPath", 200, "백업경로"), real("BackupChk", "백업주기"), text("Title", 64, "내용")},
               {}, "No");
    t << table("Emoticon", "Emoticon.DB", {autoinc("Num"), integer("Gubun"), text("aText", 80)});
    t << table("User", "User.DB",
               {autoinc("No"), text("Sangho", 40, "상  호"), text("SaNo", 12, "등록번호"),
                text("Uptae", 30, "업  태"), text("Jongmok", 30, "종  목"), text("Name", 10, "대  표"),
                text("Post", 7, "주  소"), text("Juso1", 40, "주소 1"), text("Juso2", 40, "주소 2"), text("Juso", 26, "주소"),
                text("Tel", 14, "전  화"), text("Fax", 14, "팩  스")},
               {}, "No");
    t << table("Zipcode", "Zipcode.db",
               {autoinc("Num"), text("Zipcode", 7, "우편번호"), text("Sido", 4, "시도"),
                text("Gugun", 15, "시군구"), text("Dong", 25, "읍면동"), text("Ri", 30, "리"),
                text("Bunji", 20, "번지"), text("iland", 30, "도서"), text("abulk", 30, "대량")},
               {idx("Idong", {asc("Dong")})});
    t << table("Yeyak", "Yeyak.DB",
               {autoinc("Num"), text("Gono", 10, "고객번호"), text("GDate", 10, "상담일"),
                text("Damdang", 10, "상담자"), text("YDate", 10, "예약일"), text("Bigo", 255, "내용")},
               // iYDate: the reservations of a period are read by their date.
               {idx("iGono", {asc("Gono")}), idx("iYDate", {asc("YDate")})});
    // The shop's own days off ("yyyymmdd"), drawn apart from public holidays.
    t << table("ShopHoliday", "ShopHoliday.DB", {text("SDate", 10, "날짜"), text("Name", 40, "쉬는 날")}, {}, "SDate");
    // A staff row listed here logs in only to choose a new password: the
    // master set or reset it. The user's own change removes the row.
    t << table("PasswdReset", "PasswdReset.DB", {autoinc("Num"), integer("DamdangNum", "담당자")},
               {idx("iDamdangNum", {asc("DamdangNum")})});
    // Road-name postal codes (5 digits, since 2015-08-01) as the post office
    // publishes them, one province file at a time; Juso and Refer are the
    // address line and its reference part, made once at import.
    t << table("ZipRoad", "ZipRoad.DB",
               {autoinc("Num"), text("Zipcode", 5, "우편번호"), text("Sido", 40, "시도"),
                text("Sigungu", 40, "시군구"), text("Eupmyeon", 40, "읍면"), text("Road", 80, "도로명"),
                text("Under", 1, "지하"), integer("BldMain", "건물번호본번"), integer("BldSub", "건물번호부번"),
                text("Dong", 40, "법정동"), text("Ri", 40, "리"), text("HDong", 40, "행정동"),
                text("Jibun", 120, "지번"), text("BldName", 200, "건물명"), text("Bulk", 100, "다량배달처"),
                text("OldZip", 7, "구우편번호"), text("Juso", 255, "도로명주소"), text("Refer", 255, "참고항목")},
               {idx("iRoad", {asc("Road"), asc("BldMain")}), idx("iDong", {asc("Dong")}), idx("iSido", {asc("Sido")})});
    // Removed rows of the money and stock tables, kept whole (DeletionLog).
    t << table("DeleteLog", "DeleteLog.DB",
               {autoinc("Num"), text("DDate", 10, "삭제일"), text("DTime", 8, "시각"),
                text("UserName", 20, "삭제자"), text("Computer", 64, "컴퓨터"), text("TableName", 20, "자료"),
                text("Kind", 30, "구분"), text("RowKey", 30, "번호"),
                {QStringLiteral("RowText"), FieldType::Memo, 0, QStringLiteral("삭제된 자료"), {}}},
               {idx("iDDate", {asc("DDate")})});
    // Every recipient of every text batch with its request key, written
    // before the first try, and the result the provider gave: a resend never
    // charges twice and results outlive the screen and a restart.
    t << table("MsgResult", "MsgResult.DB",
               {autoinc("Num"), text("RequestKey", 40, "요청키"), text("Provider", 10, "제공업체"),
                integer("Kind", "종류"), integer("BatchNo", "회차"), text("SentAt", 19, "요청시각"),
                text("ProviderId", 60, "접수번호"), text("gName", 40, "성명"), text("Number", 20, "번호"),
                text("State", 10, "상태"), text("Note", 80, "내용"), real("Fee", "요금")},
               {idx("iRequestKey", {asc("RequestKey")}), idx("iState", {asc("State")})});
    addKeys(t);
    return t;
}

} // namespace

const FieldDef *TableDef::field(const QString &n) const
{
    for (const FieldDef &f : fields)
        if (f.name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const IndexDef *TableDef::index(const QString &n) const
{
    for (const IndexDef &i : indexes)
        if (i.name.compare(n, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

QStringList TableDef::fieldNames() const
{
    QStringList r;
    for (const FieldDef &f : fields)
        r << f.name;
    return r;
}

const QList<TableDef> &AllTables()
{
    static const QList<TableDef> tables = build();
    return tables;
}

const TableDef *FindTable(const QString &name)
{
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        n.chop(3);
    for (const TableDef &t : AllTables())
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QList<const IndexDef *> UniqueKeys(const TableDef &t)
{
    QList<const IndexDef *> r;
    for (const IndexDef &i : t.indexes)
        if (i.unique)
            r << &i;
    return r;
}

bool IsWholeWonField(const QString &table, const QString &field)
{
    static const QHash<QString, QStringList> money{
        {QStringLiteral("account"), {QStringLiteral("inpay"), QStringLiteral("outpay"), QStringLiteral("janpay")}},
        {QStringLiteral("gomast"), {QStringLiteral("outpay"), QStringLiteral("mipay")}},
        {QStringLiteral("pay"),
         {QStringLiteral("insumpay"), QStringLiteral("sumpay"), QStringLiteral("dcpay"), QStringLiteral("cashpay"),
          QStringLiteral("creditpay"), QStringLiteral("mipay"), QStringLiteral("netpay")}},
        {QStringLiteral("sales"),
         {QStringLiteral("inpay"), QStringLiteral("danga"), QStringLiteral("dcpay"), QStringLiteral("sumpay")}},
        {QStringLiteral("sangpum"), {QStringLiteral("inpay"), QStringLiteral("danga")}},
        {QStringLiteral("sanginout"), {QStringLiteral("danga"), QStringLiteral("outpay")}},
    };
    return money.value(table.toLower()).contains(field.toLower());
}

int SchemaTables()
{
    return int(AllTables().size());
}
