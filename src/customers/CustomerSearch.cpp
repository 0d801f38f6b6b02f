/*
 * Turns the text typed in the customer search into either a contains-search on one phone or name
 * field or an exact lookup of a padded customer number, and keeps the last chosen criterion in the
 * program's ini file. cleanText is meant to run first, and openList and findNumber take its
 * result. loadCriterion clamps whatever the ini holds to the four criteria.
 */
#include "CustomerSearch.h"
#include "CustomerService.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/CustomerQueries.h"
#include "data/Database.h"

namespace {
const QString &kSection = IniKeys::GoFind;
const QString &kKey = IniKeys::Key0;
} // namespace

QString CustomerSearch::cleanText(const QString &text)
{
    QString t = text.trimmed();
    // Apostrophes anywhere in the text are dropped, not only at the ends: " O'Neil " becomes
    // "ONeil".
    t.remove(QLatin1Char('\''));
    return t;
}

void CustomerSearch::openList(Database &db, QueryModel &result, Criterion c, const QString &cleanText)
{
    QString field;
    switch (c) {
    case HomePhone: field = QStringLiteral("Tel1"); break;
    case MobilePhone: field = QStringLiteral("HandPhone"); break;
    case Name: field = QStringLiteral("gName"); break;
    // A number search has no list, so result is left untouched; the caller goes to findNumber
    // instead.
    case Number: return;
    }
    CustomerQueries(db).openContaining(result, field, cleanText);
}

CustomerSearch::NumberResult CustomerSearch::findNumber(Database &db, const QString &cleanText, int readEnd)
{
    NumberResult r;
    // Digits only: "-5" is no customer number, not a number to pad.
    bool ok = CustomerService::isDigitsOnly(cleanText);
    // toLongLong can still fail after the digit check when the digits exceed the qint64 range, for
    // example twenty nines, and that also counts as Malformed.
    const qint64 n = ok ? cleanText.toLongLong(&ok) : 0;
    if (!ok) {
        r.found = Found::Malformed;
        return r;
    }
    // Padding here allows up to 20 digits, against the default 15 used for generated numbers; with
    // readEnd 5, "42" is looked up as "00042".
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
    // A stored value outside 0..3 falls back to the home phone criterion.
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
