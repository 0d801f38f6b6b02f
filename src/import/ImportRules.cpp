/*
 * Field tables, one per import kind, are each built once as a function-local static. Each entry
 * holds the stored name, Korean label, value type, header aliases and required flag; `fields()`
 * picks a table by kind and `field()` searches it by stored name. `autoMapping` matches a file's
 * header against a table, and `layoutKey` hashes a header so that a chosen mapping can be found
 * again. `readCell` turns one cell into the value to store or a Korean reason, using
 * `normalizePhone` for phone types and `parseDate` for date types. `parseDate` in turn passes
 * Excel serial numbers to `SheetReader::serialDate`.
 */
#include "ImportRules.h"
#include "SheetReader.h"
#include "common/Cp949.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/TableDefs.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace {

using T = ImportField::Type;

// Converts UTF-8 literals to a QStringList in the order given; an empty list gives an empty list.
QStringList L(std::initializer_list<const char *> names)
{
    QStringList r;
    for (const char *n : names)
        r << QString::fromUtf8(n);
    return r;
}

// The stored name is read as Latin-1, while the label and aliases are read as UTF-8 because they
// hold Hangul.
ImportField F(const char *field, const char *label, T type, std::initializer_list<const char *> aliases = {},
              bool required = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(label), type, L(aliases), required};
}

const QList<ImportField> &customerFields()
{
    // Built on the first call and kept for the program's life, so the pointers `field()` returns
    // stay valid. Table order matters: `autoMapping` tries fields in this order, and the first one
    // that matches a column takes it.
    static const QList<ImportField> f = {
        F("Gono", "고객번호", T::Key, {"회원번호", "번호", "고객코드", "회원코드", "no"}),
        F("gName", "고객성명", T::Text, {"성명", "이름", "고객명", "회원명", "고객이름", "회원이름", "name"}, true),
        F("gLevel", "등급", T::Level, {"회원등급", "고객등급", "level"}),
        F("BirthDay", "생일", T::Anniversary, {"생년월일", "생일날짜", "출생일", "birthday"}),
        F("BEm", "양음", T::Calendar, {"생일양음", "생일 양음", "음양", "생일음양", "양력음력", "양/음", "음/양"}),
        F("MarryDay", "기념일", T::Anniversary, {"결혼기념일", "기념일날짜"}),
        F("MEm", "기념일 양음", T::Calendar, {"기념일양음", "기념일음양"}),
        F("Sex", "성별", T::Sex, {"남녀", "sex"}),
        F("Nai", "나이", T::Count, {"연령"}),
        F("Post1", "자택우편", T::Text, {"우편번호", "자택우편번호"}),
        F("Juso11", "자택주소 1", T::Text, {"주소", "주소1", "주소 1", "자택주소"}),
        F("Juso12", "자택주소 2", T::Text, {"주소2", "주소 2", "상세주소", "자택상세주소"}),
        F("Tel1", "자택전화", T::Phone, {"전화", "전화번호", "집전화", "자택전화번호"}),
        F("HandPhone", "휴대폰", T::Mobile,
          {"핸드폰", "휴대전화", "이동전화", "휴대폰번호", "핸드폰번호", "휴대전화번호", "연락처", "mobile"}),
        F("Company", "직장명", T::Text, {"직장", "회사", "회사명"}),
        F("Buseo", "부서", T::Text, {"부서명"}),
        F("Jikwi", "직위", T::Text, {"직책"}),
        F("Post2", "직장우편", T::Text, {"직장우편번호"}),
        F("Juso21", "직장주소 1", T::Text, {"직장주소", "직장주소1"}),
        F("Juso22", "직장주소 2", T::Text, {"직장주소2"}),
        F("Tel2", "직장전화", T::Phone, {"회사전화", "직장전화번호"}),
        F("Fax", "팩스", T::Phone, {"팩스번호", "fax"}),
        F("Chuimi", "취미", T::Text),
        F("IssueCnt", "발급횟수", T::Count, {"카드발급횟수"}),
        F("Incount", "방문횟수", T::Count, {"방문수"}),
        F("FirstDate", "최초등록", T::Date, {"등록일", "가입일", "최초등록일", "등록일자"}),
        F("LastDate", "최종방문", T::Date, {"최근방문", "최종방문일", "최근방문일"}),
        F("Dmyn", "발송", T::Consent, {"우편발송", "수신동의", "광고수신", "메일수신", "우편물수신", "발송여부", "dm"}),
        F("Dmto", "발송처", T::MailTo, {"우편발송처"}),
        F("DamdangName", "담당자", T::Text, {"담당", "담당직원"}),
        F("Email", "이메일", T::Email, {"전자우편", "e-mail", "메일", "이메일주소", "메일주소"}),
        F("Memo", "메모", T::Memo, {"비고", "참고"}),
    };
    return f;
}

const QList<ImportField> &productFields()
{
    static const QList<ImportField> f = {
        F("SangCode", "상품코드", T::Key, {"코드", "품번", "상품번호"}),
        F("BarCode", "바코드", T::Text, {"바코드번호", "barcode"}),
        F("SangName", "상품명", T::Text, {"품명", "상품이름", "제품명", "품목"}, true),
        F("ComCode", "입고처", T::Supplier, {"입고처코드", "입고처명", "거래처", "공급처", "매입처"}),
        F("InPay", "입고단가", T::Money, {"원가", "매입가", "입고가", "매입단가"}),
        F("Danga", "판매단가", T::Money, {"판매가", "단가", "가격", "소비자가"}),
        F("DcRate", "할인율", T::Rate, {"할인"}),
        F("Jaego", "재고", T::Count, {"재고수량", "수량"}),
        F("SafeJaego", "안전재고", T::Count, {"적정재고"}),
        F("Prnstatus", "출력", T::Flag, {"출력여부"}),
    };
    return f;
}

const QList<ImportField> &supplierFields()
{
    static const QList<ImportField> f = {
        F("Code", "코드", T::Key, {"입고처코드", "거래처코드", "업체코드"}),
        F("Sangho", "상호", T::Text, {"거래처명", "입고처명", "업체명", "회사명", "상호명", "거래처", "입고처"}, true),
        F("SaNo", "사업자번호", T::Text, {"사업자등록번호"}),
        F("Uptae", "업태", T::Text),
        F("Jongmok", "종목", T::Text),
        F("CeoName", "대표", T::Text, {"대표자", "대표자명", "대표자성명"}),
        F("Post", "우편번호", T::Text),
        F("Juso1", "주소 1", T::Text, {"주소", "주소1"}),
        F("Juso2", "주소 2", T::Text, {"주소2", "상세주소"}),
        F("Damdang", "담당자", T::Text, {"담당"}),
        F("Tel", "전화번호", T::Phone, {"전화"}),
        F("Fax", "팩스번호", T::Phone, {"팩스"}),
        F("Hp", "이동전화", T::Mobile, {"휴대폰", "핸드폰", "휴대전화"}),
        F("Bank", "거래은행", T::Text, {"은행"}),
        F("OnlineNo", "계좌번호", T::Text, {"계좌"}),
        F("OnlineName", "예금주", T::Text),
        F("Memo", "메모", T::Memo, {"비고"}),
    };
    return f;
}

const QList<ImportField> &balanceFields()
{
    // The customer number is the only required column for balances, and it is read as an existing
    // customer rather than a new key.
    static const QList<ImportField> f = {
        F("Gono", "고객번호", T::Customer, {"회원번호", "번호", "고객코드"}, true),
        F("MiPay", "미수금액", T::SignedMoney, {"미수금", "미수", "외상", "외상금액", "미수잔액"}),
        F("BonusJanPay", "적립금액", T::Money, {"적립금", "포인트", "적립포인트", "적립잔액"}),
        F("GDate", "기준일", T::Date, {"이월일", "이월일자", "일자", "날짜"}),
    };
    return f;
}

// Header text compared without blanks, punctuation or letter case.
QString folded(const QString &s)
{
    // Keeps only letters and digits, lower-cased, so "자택주소 1" gives "자택주소1" and "E-Mail" gives
    // "email". A header of only blanks or punctuation folds to empty, which `autoMapping` skips.
    QString r;
    for (const QChar ch : s)
        if (ch.isLetterOrNumber())
            r += ch.toLower();
    return r;
}

QString unquoted(const QString &s)
{
    // Cuts a cell to 20 characters plus an ellipsis so that reason texts stay short.
    return s.size() > 20 ? s.left(20) + QStringLiteral("…") : s;
}

QString notA(const ImportField &f, const QString &cell, const QString &what)
{
    // Builds the reason shown for a refused cell, e.g. "'휴대폰' 값 'abc'은(는) 국내 휴대폰 번호가 아닙니다."
    return QStringLiteral("'%1' 값 '%2'은(는) %3").arg(f.label, unquoted(cell), what);
}

bool readWhole(const QString &cell, double *out)
{
    QString s = cell.trimmed();
    // `*out` is read only when ParseNumber succeeded; infinities and NaN are refused as well.
    return ParseNumber(s, out) && std::isfinite(*out);
}

} // namespace

QString ImportRules::kindName(ImportKind kind)
{
    // The return after the switch covers values outside the enum.
    switch (kind) {
    case ImportKind::Customers:
        return QStringLiteral("고객");
    case ImportKind::Products:
        return QStringLiteral("상품");
    case ImportKind::Suppliers:
        return QStringLiteral("입고처");
    case ImportKind::Balances:
        return QStringLiteral("미수금/적립금 이월");
    }
    return QString();
}

QString ImportRules::table(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Customers:
        return QStringLiteral("Gomast");
    case ImportKind::Products:
        return QStringLiteral("Sangpum");
    case ImportKind::Suppliers:
        return QStringLiteral("Company");
    case ImportKind::Balances:
        return QStringLiteral("Pay");
    }
    return QString();
}

const QList<ImportField> &ImportRules::fields(ImportKind kind)
{
    // `Balances`, and any value outside the enum, get the balance table.
    switch (kind) {
    case ImportKind::Customers:
        return customerFields();
    case ImportKind::Products:
        return productFields();
    case ImportKind::Suppliers:
        return supplierFields();
    case ImportKind::Balances:
        break;
    }
    return balanceFields();
}

const ImportField *ImportRules::field(ImportKind kind, const QString &name)
{
    // Exact, case-sensitive comparison against the stored name; the pointer refers into the static
    // table, and nullptr means no such field.
    for (const ImportField &f : fields(kind))
        if (f.field == name)
            return &f;
    return nullptr;
}

QStringList ImportRules::autoMapping(ImportKind kind, const QStringList &header)
{
    // One entry per column, all empty to start; `taken` makes sure each field is claimed by one
    // column only.
    QStringList r(header.size());
    QSet<QString> taken;
    // Labels and stored names first, so "주소 1" goes to its own field before
    // an alias elsewhere claims it.
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < header.size(); ++c) {
            // Columns already mapped in pass 0 are left alone in pass 1.
            if (!r[c].isEmpty())
                continue;
            const QString h = folded(header[c]);
            if (h.isEmpty())
                continue;
            for (const ImportField &f : fields(kind)) {
                if (taken.contains(f.field))
                    continue;
                bool match = false;
                // Trace for suppliers with header ["주소", "주소 1"]. In pass 0, "주소" equals no label
                // and no stored name, while "주소1" equals Juso1's label. In pass 1, "주소" is an
                // alias of Juso1, but Juso1 is taken, so the first column stays unmapped.
                if (pass == 0)
                    match = h == folded(f.label) || h == folded(f.field);
                else
                    for (const QString &a : f.aliases)
                        match = match || h == folded(a);
                if (match) {
                    // The first field in table order wins the column, and the break stops the
                    // search for it.
                    r[c] = f.field;
                    taken.insert(f.field);
                    break;
                }
            }
        }
    return r;
}

QStringList ImportRules::ownColumns(const QStringList &header)
{
    QStringList h = header;
    // Strips the two columns only when they are last and in this exact order; any other header,
    // including one shorter than two, is returned unchanged.
    if (h.size() >= 2 && h.last() == refusedLineCaption() && h.at(h.size() - 2) == refusedReasonCaption())
        h.resize(h.size() - 2);
    return h;
}

QString ImportRules::layoutKey(ImportKind kind, const QStringList &header)
{
    // The 0x1f separator keeps ["ab","c"] and ["a","bc"] from hashing alike. Headers are compared
    // unfolded, so spelling and column order both change the key, while a file of refused rows
    // gets the same key as its source.
    const QByteArray h = QCryptographicHash::hash((table(kind) + QChar(0x1f) + ownColumns(header).join(QChar(0x1f))).toUtf8(),
                                                  QCryptographicHash::Sha256);
    // The first 24 hex digits of the SHA-256, i.e. 96 bits.
    return QString::fromLatin1(h.toHex().left(24));
}

std::optional<QString> ImportRules::normalizePhone(const QString &text, bool mobileOnly)
{
    QString t = text.trimmed();
    // An empty or blank text is not a number.
    if (t.isEmpty())
        return std::nullopt;
    QString d;
    // Keeps ASCII digits and a leading '+', drops '-', '.', spaces and parentheses, and rejects
    // anything else, including full-width digits.
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch.isDigit() && ch.unicode() < 128)
            d += ch;
        else if (ch == QLatin1Char('+') && i == 0)
            d += QLatin1Char('+');
        else if (!QStringLiteral("-. ()").contains(ch))
            return std::nullopt;
    }
    // "+82 10-1234-5678" gives "+821012345678" and then "01012345678"; a written trunk 0 ("+82
    // 010…") is dropped first, so the result is the same.
    if (d.startsWith(QStringLiteral("+82")))
        d = QLatin1Char('0') + d.mid(3).remove(QRegularExpression(QStringLiteral("^0")));
    // Any other country code, or a '+' left behind, is refused.
    if (d.contains(QLatin1Char('+')))
        return std::nullopt;
    // A spreadsheet that kept the number as a number dropped its leading 0.
    static const QRegularExpression lostZero(QStringLiteral("^(1[016789]\\d{7,8}|2\\d{7,8}|[3-6][1-5]\\d{7,8}|70\\d{8})$"));
    // "1012345678" (10 digits) gets its 0 back as "01012345678". Eight digits are excluded, so
    // "21234567" stays without a prefix.
    if (!d.startsWith(QLatin1Char('0')) && lostZero.match(d).hasMatch() && d.size() != 8)
        d.prepend(QLatin1Char('0'));
    // `split(a, b)` cuts `d` into a digits, then b digits, then the rest; `split(3, 4)` on
    // "01012345678" gives "010-1234-5678".
    auto split = [&d](int a, int b) { return d.left(a) + QLatin1Char('-') + d.mid(a, b) + QLatin1Char('-') + d.mid(a + b); };
    const int n = int(d.size());
    static const QRegularExpression mobile(QStringLiteral("^01[016789]"));
    if (mobile.match(d).hasMatch()) {
        // 010 must have 11 digits, while 011 and 016 to 019 may have 10 or 11, giving a middle
        // part of 3 or 4 digits. A mobile prefix of the wrong length is refused outright and is
        // not tried as another kind.
        if (d.startsWith(QStringLiteral("010")) ? n == 11 : (n == 10 || n == 11))
            return split(3, n - 7);
        return std::nullopt;
    }
    if (mobileOnly)
        return std::nullopt;
    // Seoul: 9 digits give 02-123-4567, and 10 digits give 02-1234-5678.
    if (d.startsWith(QStringLiteral("02")) && (n == 9 || n == 10))
        return split(2, n - 6);
    static const QRegularExpression area(QStringLiteral("^0(3[1-3]|4[1-4]|5[1-5]|6[1-4])"));
    // Area codes 031–033, 041–044, 051–055 and 061–064 with 10 or 11 digits: 3-3-4 or 3-4-4.
    if (area.match(d).hasMatch() && (n == 10 || n == 11))
        return split(3, n - 7);
    // 070 needs 11 digits (3-4-4) and 080 needs 10 (3-3-4).
    if (d.startsWith(QStringLiteral("070")) && n == 11)
        return split(3, 4);
    if (d.startsWith(QStringLiteral("080")) && n == 10)
        return split(3, 3);
    static const QRegularExpression personal(QStringLiteral("^050[2-8]"));
    // 0502 to 0508 with 11 digits gives 4-3-4, and with 12 digits gives 4-4-4.
    if (personal.match(d).hasMatch() && (n == 11 || n == 12))
        return split(4, n - 8);
    // Representative numbers: 1588-1234.
    static const QRegularExpression rep(QStringLiteral("^1(5[4-9]|6\\d|8\\d|9\\d)\\d{5}$"));
    // Only 8 digits match here, so the `lostZero` rule, which needs 9 or more, never touched them.
    if (rep.match(d).hasMatch())
        return d.left(4) + QLatin1Char('-') + d.mid(4);
    return std::nullopt;
}

ImportRules::DateStatus ImportRules::parseDate(const QString &text, bool lunar, QString *out)
{
    QString t = text.trimmed();
    // "2026-12-17 00:00:00" as a date-time text.
    if (t.size() > 10 && t.at(10) == QLatin1Char(' ') && t.at(4) == QLatin1Char('-'))
        t = t.left(10);
    int y = 0, m = 0, d = 0;
    static const QRegularExpression sep(QStringLiteral("^(\\d{4})\\s*[-./]\\s*(\\d{1,2})\\s*[-./]\\s*(\\d{1,2})\\.?$"));
    static const QRegularExpression korean(QStringLiteral("^(\\d{4})\\s*년\\s*(\\d{1,2})\\s*월\\s*(\\d{1,2})\\s*일$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression serial(QStringLiteral("^\\d{1,5}(\\.\\d+)?$"));
    QRegularExpressionMatch mt;
    // The three forms are tried in order and the first match supplies year, month and day; the
    // separated form also accepts a trailing dot, as in "2026.12.17.".
    if ((mt = sep.match(t)).hasMatch() || (mt = korean.match(t)).hasMatch() || (mt = compact.match(t)).hasMatch()) {
        y = mt.captured(1).toInt();
        m = mt.captured(2).toInt();
        d = mt.captured(3).toInt();
    } else if (serial.match(t).hasMatch()) {
        const QString s = SheetReader::serialDate(t.toDouble());
        if (s.isEmpty())
            return DateStatus::NotADate;
        *out = s;
        return DateStatus::Ok;
    } else {
        return DateStatus::NotADate;
    }
    // A year outside 1800–2200 is reported as no such day rather than as not a date.
    if (y < 1800 || y > 2200)
        return DateStatus::NoSuchDay;
    // Dates are kept as calendar dates whatever their kind (this year's day
    // is worked out from them); a lunar month has 30 days at most.
    const bool exists = QDate(y, m, d).isValid() && (!lunar || d <= 30);
    if (!exists)
        return DateStatus::NoSuchDay;
    *out = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    return DateStatus::Ok;
}

std::optional<QString> ImportRules::readCell(const ImportField &f, const QString &cellIn, QVariant *out, bool lunar)
{
    *out = QVariant();
    // Memo keeps its surrounding blanks; every other type is trimmed.
    const QString cell = f.type == T::Memo ? cellIn : cellIn.trimmed();
    // A blank cell is neither a value nor an error, for every type.
    if (cell.trimmed().isEmpty())
        return std::nullopt;
    // Lower-cased so that Latin words match in any case; Hangul is unaffected.
    const QString low = cell.toLower();
    // Compares the whole cell, so "남자" matches but "남자입니다" does not.
    auto oneOf = [&low](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (low == QString::fromUtf8(w))
                return true;
        return false;
    };
    switch (f.type) {
    // Text types are stored as the trimmed cell, with no check here.
    case T::Text:
    case T::Memo:
    case T::Key:
    case T::Supplier:
    case T::Customer:
        *out = cell;
        return std::nullopt;
    case T::Phone:
    case T::Mobile: {
        const auto p = normalizePhone(cell, f.type == T::Mobile);
        if (!p)
            return notA(f, cell, f.type == T::Mobile ? QStringLiteral("국내 휴대폰 번호가 아닙니다.")
                                                     : QStringLiteral("국내 전화번호가 아닙니다."));
        *out = *p;
        return std::nullopt;
    }
    case T::Date:
    case T::Anniversary: {
        QString d;
        // Only Anniversary fields are read as lunar; a Date field is always checked as solar.
        switch (parseDate(cell, f.type == T::Anniversary && lunar, &d)) {
        case DateStatus::Ok:
            *out = d;
            return std::nullopt;
        case DateStatus::NoSuchDay:
            return notA(f, cell, lunar ? QStringLiteral("없는 음력 날짜입니다.") : QStringLiteral("없는 날짜입니다."));
        case DateStatus::NotADate:
            break;
        }
        return notA(f, cell, QStringLiteral("날짜가 아닙니다. (2026-12-17, 2026.12.17, 20261217 형식)"));
    }
    case T::Calendar:
        // Every accepted spelling is stored as a single 양 or 음.
        if (oneOf({"양", "양력", "s", "solar"}))
            *out = QStringLiteral("양");
        else if (oneOf({"음", "음력", "l", "lunar"}))
            *out = QStringLiteral("음");
        else
            return notA(f, cell, QStringLiteral("양력(양)이나 음력(음)이 아닙니다."));
        return std::nullopt;
    case T::Sex:
        if (oneOf({"남", "남자", "남성", "m", "male"}))
            *out = QStringLiteral("남");
        else if (oneOf({"여", "여자", "여성", "f", "female"}))
            *out = QStringLiteral("여");
        else
            return notA(f, cell, QStringLiteral("남이나 여가 아닙니다."));
        return std::nullopt;
    case T::Level:
        // "VIP" matches in any case and is stored upper-cased.
        if (low == QLatin1String("vip"))
            *out = QStringLiteral("VIP");
        else if (oneOf({"골드", "gold"}))
            *out = QStringLiteral("골드");
        else if (oneOf({"실버", "silver"}))
            *out = QStringLiteral("실버");
        else
            return notA(f, cell, QStringLiteral("없는 등급입니다. (VIP, 골드, 실버 중 하나)"));
        return std::nullopt;
    case T::Consent:
        // Words such as "1", "o", "y" or "동의" are all stored as 허용.
        if (oneOf({"허용", "동의", "수신", "예", "y", "yes", "o", "1", "true"}))
            *out = QStringLiteral("허용");
        else if (oneOf({"거부", "미동의", "수신거부", "아니오", "아니요", "n", "no", "x", "0", "false"}))
            *out = QStringLiteral("거부");
        else
            return notA(f, cell, QStringLiteral("허용이나 거부가 아닙니다."));
        return std::nullopt;
    case T::MailTo:
        if (oneOf({"자택", "집"}))
            *out = QStringLiteral("자택");
        else if (oneOf({"직장", "회사"}))
            *out = QStringLiteral("직장");
        else
            return notA(f, cell, QStringLiteral("자택이나 직장이 아닙니다."));
        return std::nullopt;
    case T::Flag:
        // Stored as a bool QVariant, unlike the text values of the other choice types.
        if (oneOf({"예", "y", "yes", "o", "1", "true", "출력"}))
            *out = true;
        else if (oneOf({"아니오", "아니요", "n", "no", "x", "0", "false"}))
            *out = false;
        else
            return notA(f, cell, QStringLiteral("예나 아니오가 아닙니다."));
        return std::nullopt;
    case T::Email:
        if (!IsValidEmail(cell))
            return notA(f, cell, QStringLiteral("전자우편 주소가 아닙니다."));
        *out = cell;
        return std::nullopt;
    case T::Money:
    case T::SignedMoney:
    case T::Count: {
        // Checks run in order: a number, then whole, then sign, then size. "12.5" for a count
        // fails as not an integer; "-3000" passes only for SignedMoney; anything beyond
        // 999,999,999,999 either way is refused.
        double v = 0;
        if (!readWhole(cell, &v))
            return notA(f, cell, QStringLiteral("숫자가 아닙니다."));
        if (v != std::floor(v))
            return notA(f, cell, f.type == T::Count ? QStringLiteral("정수가 아닙니다.") : QStringLiteral("원 단위 금액이 아닙니다."));
        if (v < 0 && f.type != T::SignedMoney)
            return notA(f, cell, QStringLiteral("0보다 작습니다."));
        if (std::fabs(v) > 999999999999.0)
            return notA(f, cell, QStringLiteral("너무 큰 수입니다."));
        *out = f.type == T::Count ? QVariant(qint64(v)) : QVariant(v);
        return std::nullopt;
    }
    case T::Rate: {
        // One trailing '%' is removed, so "15%" gives 15. Fractions such as 12.5 are allowed, and
        // 0 and 100 are both in range.
        QString s = cell;
        if (s.endsWith(QLatin1Char('%')))
            s.chop(1);
        double v = 0;
        if (!readWhole(s, &v))
            return notA(f, cell, QStringLiteral("숫자가 아닙니다."));
        if (v < 0 || v > 100)
            return notA(f, cell, QStringLiteral("0에서 100 사이가 아닙니다."));
        *out = v;
        return std::nullopt;
    }
    }
    // Reached only for a type outside the enum: no value and no reason.
    return std::nullopt;
}
