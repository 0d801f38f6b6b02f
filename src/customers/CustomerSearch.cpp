#include "CustomerSearch.h"
#include "CustomerService.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Database.h"

namespace {
const QString &kSection = IniKeys::GoFind;
const QString &kKey = IniKeys::Key0;

// LIKE pattern for "contains": the text's own % _ and \ match literally.
QString containsPattern(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}
} // namespace

QString CustomerSearch::cleanText(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('\''));
    return t;
}

QString CustomerSearch::listSql(Criterion c)
{
    QString field;
    switch (c) {
    case HomePhone: field = QStringLiteral("Tel1"); break;
    case MobilePhone: field = QStringLiteral("HandPhone"); break;
    case Name: field = QStringLiteral("gName"); break;
    case Number: return QString();
    }
    return QStringLiteral("SELECT \"Gono\", \"gName\", \"Tel1\", \"HandPhone\", \"Tel2\" FROM \"Gomast\" "
                          "WHERE \"%1\" LIKE ? ESCAPE '\\' ORDER BY \"Num\"")
        .arg(field);
}

QVariantList CustomerSearch::listParams(const QString &cleanText)
{
    return {containsPattern(cleanText)};
}

CustomerSearch::NumberResult CustomerSearch::findNumber(Database &db, const QString &cleanText, int readEnd)
{
    NumberResult r;
    bool ok = false;
    const qint64 n = cleanText.toLongLong(&ok);
    if (!ok) {
        r.found = Found::Malformed;
        return r;
    }
    r.gono = CustomerService::formatNumber(n, readEnd, 20);
    r.found = CustomerService::numberExists(db, r.gono) ? Found::Yes : Found::No;
    return r;
}

int CustomerSearch::loadCriterion()
{
    const IniFile ini = TamvoIni(AppPaths::programDir());
    if (!ini.exists())
        return 0;
    const int c = ini.readInteger(kSection, kKey, 0);
    return (c >= HomePhone && c <= Number) ? c : 0;
}

void CustomerSearch::saveCriterion(int c)
{
    IniFile ini = TamvoIni(AppPaths::programDir());
    ini.writeInteger(kSection, kKey, c);
}

QString CustomerSearch::notFoundText()
{
    return QStringLiteral("행당고객번호가 없습니다.");
}

QString CustomerSearch::malformedText()
{
    return QStringLiteral("고객번호를 잘못 입력하였습니다.");
}
