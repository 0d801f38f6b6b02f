#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// Address lookup by district name over the zip code register (the search
// itself is ZipcodeQueries::openByDistrict).
class ZipcodeLookup
{
public:
    // Empty text or a text starting with a digit is a typed zip code: no search.
    static bool isDistrictName(const QString &text);

    struct Address
    {
        QString zipcode;
        QString line1; // Sido Gugun Dong Ri iland
        QString line2; // aBulk
    };
    static Address addressOf(const QSqlRecord &row);
    static QString noDataText(); // "자료가 없습니다."
};
