#include "ZipcodeLookup.h"
#include "common/Cp949.h"

#include <QRegularExpression>
#include <QStringList>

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

std::optional<ZipcodeLookup::RoadQuery> ZipcodeLookup::roadQuery(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\S.*?(?:로|길))\\s*(?:(\\d+)(?:\\s*-\\s*(\\d+))?)?$"));
    const QRegularExpressionMatch m = re.match(text.simplified());
    if (!m.hasMatch())
        return std::nullopt;
    RoadQuery q;
    q.road = m.captured(1).remove(QLatin1Char(' '));
    if (!m.captured(2).isEmpty())
        q.bldMain = m.captured(2).toLongLong();
    if (!m.captured(3).isEmpty())
        q.bldSub = m.captured(3).toLongLong();
    return q;
}

ZipcodeLookup::Address ZipcodeLookup::roadAddressOf(const QSqlRecord &row, int lineBytes)
{
    Address a;
    a.zipcode = row.value(QStringLiteral("Zipcode")).toString();
    const QStringList words = row.value(QStringLiteral("Juso")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString rest;
    for (const QString &w : words) {
        const QString longer = a.line1.isEmpty() ? w : a.line1 + QLatin1Char(' ') + w;
        if (rest.isEmpty() && Cp949Length(longer) <= lineBytes)
            a.line1 = longer;
        else
            rest += (rest.isEmpty() ? QString() : QStringLiteral(" ")) + w;
    }
    const QString refer = row.value(QStringLiteral("Refer")).toString();
    a.line2 = Cp949Cut(rest, lineBytes);
    if (!refer.isEmpty()) {
        const QString with = a.line2.isEmpty() ? refer : a.line2 + QLatin1Char(' ') + refer;
        if (Cp949Length(with) <= lineBytes)
            a.line2 = with;
    }
    return a;
}
