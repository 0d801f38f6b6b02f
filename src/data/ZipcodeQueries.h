#pragma once
#include <QString>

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

private:
    Database &m_db;
};
