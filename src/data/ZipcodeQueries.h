#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;
class QueryModel;

// The zip code register (Zipcode).
class ZipcodeQueries
{
public:
    explicit ZipcodeQueries(Database &db) : m_db(db) {}

    // Zipcode, Sido, Gugun, Dong, Ri, iland, Bunji, abulk of every row whose
    // Dong holds the text (Latin letters in any case; % _ and \ match
    // themselves), in register order. Throws DbError.
    void openByDistrict(QueryModel &result, const QString &district);
    // How many rows come before a town in the register's town order (index
    // Idong, letter case ignored): the row of the nearest match, the first
    // whose Dong is equal to or after the text. Throws DbError.
    qint64 rowsBeforeDong(const QString &dong);

    // Rows whose Num lies outside [first, last]; every row when first > last.
    qint64 countOutside(qint64 first, qint64 last);
    // One transaction: drops the rows of [first, last] (every row when
    // keepOutside is false), then inserts the given rows. Returns the Num
    // range the new rows took. Throws DbError; nothing changes then.
    QPair<qint64, qint64> replaceRange(const QList<QVariantMap> &rows, qint64 first, qint64 last,
                                       bool keepOutside);

    // ---- The road-name register (ZipRoad), 5-digit codes.
    // One row of the post office's file, values already checked.
    struct RoadRow
    {
        QString zipcode, sido, sigungu, eupmyeon, road, under;
        qint64 bldMain = 0, bldSub = 0;
        QString dong, ri, hdong, jibun, bldName, bulk, oldZip, juso, refer;
    };
    static QStringList roadFields(); // the ZipRoad fields a RoadRow fills, in its order
    // One transaction: the rows of the given provinces go, the new rows come
    // in (several to a statement). Throws DbError; nothing changes then.
    void replaceRoadProvinces(const QStringList &sidos, const QList<RoadRow> &rows);
    qint64 roadCount();
    bool hasRoads(); // any road-name row at all (cheaper than counting)
    // Zipcode, Juso, Refer, Jibun, Sido, Sigungu, Road, BldMain of the rows
    // on a road: equal to the name when such a road exists, else every road
    // holding the text; with a building number only that building
    // (bldSub < 0: any sub-number). Ordered by address. Throws DbError.
    void openByRoad(QueryModel &result, const QString &road, qint64 bldMain = 0, qint64 bldSub = -1);
    // The same columns for the rows whose 법정동, 행정동, 읍면 or 리 holds the
    // text. Throws DbError.
    void openByRoadDistrict(QueryModel &result, const QString &district);

private:
    Database &m_db;
};
