#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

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

    // A road name, maybe with a building number: "세종대로 209", "세종대로209",
    // "테헤란로 152-3", "성환1로". Nothing when the text does not end a road
    // name (로, 길) before its number.
    struct RoadQuery
    {
        QString road;
        qint64 bldMain = 0; // 0: every building
        qint64 bldSub = -1; // -1: any sub-number
    };
    static std::optional<RoadQuery> roadQuery(const QString &text);
    // A row of the road-name register (ZipcodeQueries::openByRoad): the
    // 5-digit code, the road-name address on line 1 and its reference part
    // on line 2. Each line holds lineBytes of CP949: what does not fit on
    // line 1 moves to line 2, whole words; a reference part that no longer
    // fits is left out (the detail address comes first).
    static Address roadAddressOf(const QSqlRecord &row, int lineBytes = 40);
    static QString noDataText(); // "자료가 없습니다."
};
