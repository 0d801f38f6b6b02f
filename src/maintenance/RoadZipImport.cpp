#include "RoadZipImport.h"
#include "common/Cp949.h"
#include "data/Database.h"
#include "data/TableDefs.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace {

// Column names as the published layout has them.
const char *const kZip = "우편번호";
const char *const kSido = "시도";
const char *const kSigungu = "시군구";
const char *const kEupmyeon = "읍면";
const char *const kRoad = "도로명";
const char *const kUnder = "지하여부";
const char *const kBldMain = "건물번호본번";
const char *const kBldSub = "건물번호부번";
const char *const kBulk = "다량배달처명";
const char *const kBldName = "시군구용건물명";
const char *const kDong = "법정동명";
const char *const kRi = "리명";
const char *const kHDong = "행정동명";
const char *const kSan = "산여부";
const char *const kJibunMain = "지번본번";
const char *const kJibunSub = "지번부번";
const char *const kOldZip = "구우편번호";

QString u(const char *s) { return QString::fromUtf8(s); }

bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// A building or lot number: digits, or nothing (read as 0).
bool number(const QString &s, qint64 *out)
{
    if (s.isEmpty()) {
        *out = 0;
        return true;
    }
    if (!allDigits(s) || s.size() > 9)
        return false;
    *out = s.toLongLong();
    return true;
}

QString joined(std::initializer_list<QString> parts)
{
    QString out;
    for (const QString &p : parts) {
        if (p.isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += p;
    }
    return out;
}

} // namespace

QStringList RoadZipImport::requiredColumns()
{
    return {u(kZip), u(kSido), u(kSigungu), u(kRoad), u(kBldMain), u(kBldSub), u(kDong)};
}

QString RoadZipImport::decode(const QByteArray &data, QString *encoding)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    if (encoding)
        *encoding = QStringLiteral("CP949");
    return FromCp949(data);
}

QString RoadZipImport::addressLine(const ZipcodeQueries::RoadRow &r)
{
    QString number = QString::number(r.bldMain);
    if (r.bldSub > 0)
        number += QLatin1Char('-') + QString::number(r.bldSub);
    return joined({r.sido, r.sigungu, r.eupmyeon, r.road, r.under == QLatin1String("1") ? QStringLiteral("지하") : QString(),
                   number});
}

QString RoadZipImport::referencePart(const ZipcodeQueries::RoadRow &r)
{
    // A 동 of a city is named for finding the place; in 읍면 the 읍면 is in
    // the address already. A building name, when there is one, follows.
    QStringList parts;
    if (r.eupmyeon.isEmpty() && !r.dong.isEmpty() && r.ri.isEmpty())
        parts << r.dong;
    if (!r.bldName.isEmpty())
        parts << r.bldName;
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

RoadZipImport::Parsed RoadZipImport::parse(const QByteArray &data)
{
    Parsed p;
    const QString text = decode(data, &p.encoding);
    const TableDef *table = FindTable(QStringLiteral("ZipRoad"));
    auto sizeOf = [table](const char *field) { return table->field(QString::fromLatin1(field))->size; };

    qsizetype pos = 0;
    int lineNo = 0;
    QHash<QString, int> column;
    int columns = 0;
    auto fail = [&p](const QString &why) {
        p.rows.clear();
        p.sidos.clear();
        p.error = why;
        return p;
    };
    auto at = [&column](const char *name) { return column.value(u(name), -1); };
    int cZip = -1, cSido = -1, cSigungu = -1, cEupmyeon = -1, cRoad = -1, cUnder = -1, cMain = -1, cSub = -1,
        cBulk = -1, cBldName = -1, cDong = -1, cRi = -1, cHDong = -1, cSan = -1, cJMain = -1, cJSub = -1, cOld = -1;
    const int maxSido = sizeOf("Sido"), maxSigungu = sizeOf("Sigungu"), maxEup = sizeOf("Eupmyeon"),
              maxRoad = sizeOf("Road"), maxDong = sizeOf("Dong"), maxRi = sizeOf("Ri"), maxHDong = sizeOf("HDong"),
              maxBld = sizeOf("BldName"), maxBulk = sizeOf("Bulk"), maxJuso = sizeOf("Juso"), maxRefer = sizeOf("Refer"),
              maxJibun = sizeOf("Jibun");
    // Every character fits in two CP949 bytes: only long texts are counted.
    auto fits = [](const QString &s, int max) { return s.size() * 2 <= max || Cp949Length(s) <= max; };

    while (pos < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QList<QStringView> values = line.split(QLatin1Char('|'));
        if (column.isEmpty()) {
            for (int i = 0; i < values.size(); ++i)
                column.insert(values[i].trimmed().toString(), i);
            columns = int(values.size());
            QStringList missing;
            for (const QString &need : requiredColumns())
                if (!column.contains(need))
                    missing << need;
            if (!missing.isEmpty())
                return fail(QStringLiteral("도로명 우편번호 파일의 첫 줄에 %1 항목이 없습니다.\r\r우체국에서 받은 도로명주소 "
                                           "우편번호 파일(시도별 .txt)인지 확인하세요.")
                                .arg(missing.join(QStringLiteral(", "))));
            cZip = at(kZip), cSido = at(kSido), cSigungu = at(kSigungu), cEupmyeon = at(kEupmyeon), cRoad = at(kRoad),
            cUnder = at(kUnder), cMain = at(kBldMain), cSub = at(kBldSub), cBulk = at(kBulk), cBldName = at(kBldName),
            cDong = at(kDong), cRi = at(kRi), cHDong = at(kHDong), cSan = at(kSan), cJMain = at(kJibunMain),
            cJSub = at(kJibunSub), cOld = at(kOldZip);
            continue;
        }
        // A field with a '|' of its own would shift every later one.
        if (values.size() != columns)
            return fail(QStringLiteral("도로명 우편번호 파일 %1번째 줄의 항목 수(%2개)가 첫 줄(%3개)과 다릅니다.")
                            .arg(lineNo)
                            .arg(values.size())
                            .arg(columns));
        auto v = [&values](int c) { return c < 0 ? QString() : values[c].trimmed().toString(); };
        ZipcodeQueries::RoadRow r;
        r.zipcode = v(cZip);
        if (r.zipcode.size() != 5 || !allDigits(r.zipcode))
            return fail(QStringLiteral("도로명 우편번호 파일 %1번째 줄의 우편번호(%2)가 다섯 자리 숫자가 아닙니다.")
                            .arg(lineNo)
                            .arg(r.zipcode));
        r.sido = v(cSido);
        r.sigungu = v(cSigungu);
        r.eupmyeon = v(cEupmyeon);
        r.road = v(cRoad);
        r.under = v(cUnder) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        if (r.sido.isEmpty() || r.road.isEmpty())
            return fail(QStringLiteral("도로명 우편번호 파일 %1번째 줄에 시도나 도로명이 없습니다.").arg(lineNo));
        if (!number(v(cMain), &r.bldMain) || !number(v(cSub), &r.bldSub) || r.bldMain == 0)
            return fail(QStringLiteral("도로명 우편번호 파일 %1번째 줄의 건물번호가 숫자가 아닙니다.").arg(lineNo));
        r.dong = v(cDong);
        r.ri = v(cRi);
        r.hdong = v(cHDong);
        r.bldName = v(cBldName);
        r.bulk = v(cBulk);
        // The old 6-digit code, written with or without its dash.
        const QString old = v(cOld).remove(QLatin1Char('-'));
        if (allDigits(old) && old.size() == 6)
            r.oldZip = old.left(3) + QLatin1Char('-') + old.mid(3);
        qint64 jMain = 0, jSub = 0;
        if (number(v(cJMain), &jMain) && number(v(cJSub), &jSub) && jMain > 0) {
            QString lot = (v(cSan) == QLatin1String("1") ? QStringLiteral("산") : QString()) + QString::number(jMain);
            if (jSub > 0)
                lot += QLatin1Char('-') + QString::number(jSub);
            r.jibun = joined({r.eupmyeon, r.dong == r.eupmyeon ? QString() : r.dong, r.ri, lot});
        }
        r.juso = addressLine(r);
        r.refer = referencePart(r);
        const struct
        {
            const QString *value;
            int max;
            const char *caption;
        } sized[] = {{&r.sido, maxSido, kSido},       {&r.sigungu, maxSigungu, kSigungu}, {&r.eupmyeon, maxEup, kEupmyeon},
                     {&r.road, maxRoad, kRoad},       {&r.dong, maxDong, kDong},          {&r.ri, maxRi, kRi},
                     {&r.hdong, maxHDong, kHDong},    {&r.bldName, maxBld, kBldName},     {&r.bulk, maxBulk, kBulk},
                     {&r.juso, maxJuso, "도로명주소"}, {&r.refer, maxRefer, "참고항목"},   {&r.jibun, maxJibun, "지번"}};
        for (const auto &f : sized)
            if (!fits(*f.value, f.max))
                return fail(QStringLiteral("도로명 우편번호 파일 %1번째 줄의 %2 항목이 너무 깁니다(%3바이트까지).")
                                .arg(lineNo)
                                .arg(u(f.caption))
                                .arg(f.max));
        if (!p.sidos.contains(r.sido))
            p.sidos << r.sido;
        p.rows << std::move(r);
    }
    if (column.isEmpty())
        return fail(QStringLiteral("도로명 우편번호 파일이 비어 있습니다."));
    if (p.rows.isEmpty())
        return fail(QStringLiteral("도로명 우편번호 파일에 주소가 없습니다."));
    return p;
}

RoadZipImport::Result RoadZipImport::import(Database &db, const Parsed &parsed)
{
    Result r;
    if (!parsed.error.isEmpty()) {
        r.message = parsed.error;
        return r;
    }
    try {
        ZipcodeQueries(db).replaceRoadProvinces(parsed.sidos, parsed.rows);
    } catch (const DbError &e) {
        r.message = QStringLiteral("도로명 우편번호를 저장하지 못했습니다. 우편번호 자료는 그대로입니다.\r\r%1").arg(e.message());
        return r;
    }
    r.ok = true;
    r.rows = parsed.rows.size();
    r.sidos = parsed.sidos;
    return r;
}

RoadZipImport::Result RoadZipImport::importFile(Database &db, const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Result r;
        r.message = QStringLiteral("파일을 열 수 없습니다.\r\r%1\r%2").arg(QFileInfo(fileName).fileName(), f.errorString());
        return r;
    }
    Result r = import(db, parse(f.readAll()));
    if (!r.ok)
        r.message = QFileInfo(fileName).fileName() + QStringLiteral(": ") + r.message;
    return r;
}
