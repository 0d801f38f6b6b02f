#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// Address lookup by district name over the zip code register.
class ZipcodeLookup
{
public:
    // Empty text or a text starting with a digit is a typed zip code: no search.
    static bool isDistrictName(const QString &text);
    // Columns zipcode, sido, gugun, dong, ri, iland, Bunji, abulk of every
    // row whose Dong contains the text.
    static QString sql();
    static QVariantList params(const QString &district);

    struct Address
    {
        QString zipcode;
        QString line1; // Sido Gugun Dong Ri iland
        QString line2; // aBulk
    };
    static Address addressOf(const QSqlRecord &row);
    static QString noDataText(); // "자료가 없습니다."
};
