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

private:
    Database &m_db;
};
