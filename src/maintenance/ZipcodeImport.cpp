#include "ZipcodeImport.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Database.h"
#include "data/TableDefs.h"
#include "data/ZipcodeQueries.h"

#include <QStringDecoder>

namespace {
const char *const kFields[] = {"Zipcode", "Sido", "Gugun", "Dong", "Ri", "Bunji", "iland", "abulk"};
constexpr int kFieldCount = 8;

QPair<qint64, qint64> importedRange(const IniFile &ini)
{
    const qint64 first = ini.readString(IniKeys::ZipcodeImport, IniKeys::ImportFirst).toLongLong();
    const qint64 last = ini.readString(IniKeys::ZipcodeImport, IniKeys::ImportLast).toLongLong();
    if (first < 1 || last < first)
        return {1, 0}; // nothing imported yet
    return {first, last};
}
} // namespace

QByteArray ZipcodeImport::header()
{
    QByteArray h;
    for (int i = 0; i < kFieldCount; ++i)
        h += (i ? "\t" : "") + QByteArray(kFields[i]);
    return h;
}

ZipcodeImport::Parsed ZipcodeImport::parse(const QByteArray &data)
{
    Parsed p;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        p.error = QStringLiteral("우편번호 파일이 UTF-8 글자가 아닙니다.");
        return p;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const TableDef *table = FindTable(QStringLiteral("Zipcode"));
    bool headerSeen = false;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!headerSeen) {
            if (line != QString::fromLatin1(header())) {
                p.error = QStringLiteral("우편번호 파일의 첫 줄이 항목 이름(%1)이 아닙니다.")
                              .arg(QString::fromLatin1(header()).replace(QLatin1Char('\t'), QLatin1Char(' ')));
                return p;
            }
            headerSeen = true;
            continue;
        }
        const QStringList values = line.split(QLatin1Char('\t'));
        if (values.size() != kFieldCount) {
            p.error = QStringLiteral("우편번호 파일 %1번째 줄의 항목 수가 %2개가 아닙니다.").arg(n + 1).arg(kFieldCount);
            p.rows.clear();
            return p;
        }
        QVariantMap row;
        for (int i = 0; i < kFieldCount; ++i)
            row.insert(QString::fromLatin1(kFields[i]), values[i].trimmed());
        if (row.value(QStringLiteral("Zipcode")).toString().isEmpty() ||
            row.value(QStringLiteral("Dong")).toString().isEmpty()) {
            p.error = QStringLiteral("우편번호 파일 %1번째 줄에 우편번호나 읍면동이 없습니다.").arg(n + 1);
            p.rows.clear();
            return p;
        }
        try {
            Database::checkValues(*table, row);
        } catch (const DbError &e) {
            p.error = QStringLiteral("우편번호 파일 %1번째 줄: %2").arg(n + 1).arg(e.message());
            p.rows.clear();
            return p;
        }
        p.rows << row;
    }
    if (p.rows.isEmpty())
        p.error = QStringLiteral("우편번호 파일에 우편번호가 없습니다.");
    return p;
}

qint64 ZipcodeImport::handEntries(Database &db, const IniFile &ini)
{
    const auto range = importedRange(ini);
    return ZipcodeQueries(db).countOutside(range.first, range.second);
}

void ZipcodeImport::import(Database &db, IniFile &ini, const QList<QVariantMap> &rows, bool keepHand)
{
    const auto range = importedRange(ini);
    const auto taken = ZipcodeQueries(db).replaceRange(rows, range.first, range.second, keepHand);
    ini.writeString(IniKeys::ZipcodeImport, IniKeys::ImportFirst, QString::number(taken.first));
    ini.writeString(IniKeys::ZipcodeImport, IniKeys::ImportLast, QString::number(taken.second));
}
