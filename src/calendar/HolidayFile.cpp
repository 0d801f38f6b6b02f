#include "HolidayFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
bool years(const QJsonValue &v, TLegalHoliday::Years *out)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return false;
    out->from = a[0].toInt();
    out->to = a[1].toInt();
    return out->from >= 0 && out->to >= -1;
}
} // namespace

HolidayFile::Parsed HolidayFile::parse(const QByteArray &json)
{
    Parsed p;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    const QJsonObject root = doc.object();
    if (pe.error != QJsonParseError::NoError || !doc.isObject()
        || root.value(QStringLiteral("format")).toString() != QLatin1String("tamvo-holidays")) {
        p.error = QStringLiteral("공휴일 파일의 형식이 맞지 않습니다.");
        return p;
    }
    static const QRegularExpression versionRe(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    p.version = root.value(QStringLiteral("version")).toString();
    if (!versionRe.match(p.version).hasMatch()) {
        p.error = QStringLiteral("공휴일 파일에 버전이 없습니다.");
        return p;
    }
    p.data.version = p.version.section(QLatin1Char('.'), 0, 0).toLongLong();

    const QJsonArray rules = root.value(QStringLiteral("rules")).toArray();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QJsonObject o = rules[i].toObject();
        TLegalHoliday h;
        h.name = o.value(QStringLiteral("name")).toString();
        h.month = o.value(QStringLiteral("month")).toInt();
        h.day = o.value(QStringLiteral("day")).toInt();
        h.source = o.value(QStringLiteral("source")).toString();
        h.substituteFrom = o.value(QStringLiteral("substituteFrom")).toInt();
        const QString cal = o.value(QStringLiteral("calendar")).toString(QStringLiteral("solar"));
        const QString group = o.value(QStringLiteral("group")).toString(QStringLiteral("single"));
        bool ok = h.month >= 1 && h.month <= 12 && h.day >= 1 && h.day <= 31 && h.substituteFrom >= 0;
        if (cal == QLatin1String("solar"))
            h.kind = TLegalHoliday::Solar;
        else if (cal == QLatin1String("lunar"))
            h.kind = TLegalHoliday::Lunar;
        else if (cal == QLatin1String("lunar-eve"))
            h.kind = TLegalHoliday::LunarYearEve;
        else
            ok = false;
        if (group == QLatin1String("single"))
            h.group = TLegalHoliday::Single;
        else if (group == QLatin1String("seollal"))
            h.group = TLegalHoliday::LunarNewYear;
        else if (group == QLatin1String("chuseok"))
            h.group = TLegalHoliday::Chuseok;
        else
            ok = false;
        h.shown = {0, 0};
        if (o.contains(QStringLiteral("shown")))
            ok = ok && years(o.value(QStringLiteral("shown")), &h.shown);
        const QJsonArray red = o.value(QStringLiteral("red")).toArray();
        h.red[0] = h.red[1] = {0, -1};
        if (red.size() > 2)
            ok = false;
        for (qsizetype r = 0; r < red.size() && ok; ++r)
            ok = years(red[r], &h.red[r]);
        if (!ok) {
            p.error = QStringLiteral("공휴일 파일의 %1번째 규칙이 올바르지 않습니다.").arg(i + 1);
            return p;
        }
        p.data.rules.append(h);
    }
    const QJsonArray days = root.value(QStringLiteral("days")).toArray();
    for (qsizetype i = 0; i < days.size(); ++i) {
        const QJsonObject o = days[i].toObject();
        const QDate d = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
        const QString name = o.value(QStringLiteral("name")).toString().trimmed();
        if (!d.isValid() || name.isEmpty()) {
            p.error = QStringLiteral("공휴일 파일의 %1번째 날짜가 올바르지 않습니다.").arg(i + 1);
            return p;
        }
        p.data.days.append({d.year(), d.month(), d.day(), name, o.value(QStringLiteral("source")).toString()});
    }
    return p;
}
