#include "ZipcodeLookup.h"

bool ZipcodeLookup::isDistrictName(const QString &text)
{
    return !text.isEmpty() && !text.at(0).isDigit();
}

ZipcodeLookup::Address ZipcodeLookup::addressOf(const QSqlRecord &row)
{
    auto f = [&row](const char *name) { return row.value(QString::fromLatin1(name)).toString(); };
    Address a;
    a.zipcode = f("Zipcode");
    a.line1 = f("Sido") + QLatin1Char(' ') + f("Gugun") + QLatin1Char(' ') + f("Dong") + QLatin1Char(' ') + f("Ri")
              + QLatin1Char(' ') + f("iland");
    a.line2 = f("abulk");
    return a;
}

QString ZipcodeLookup::noDataText()
{
    return QStringLiteral("자료가 없습니다.");
}
