#pragma once
#include <QList>
#include <QPair>
#include <QString>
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

private:
    Database &m_db;
};
