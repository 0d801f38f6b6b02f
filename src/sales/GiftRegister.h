#pragma once
#include <QString>

class Database;

// Codes of the gift register (Saunpum).
class GiftRegister
{
public:
    explicit GiftRegister(Database &db) : m_db(db) {}

    // The greatest SaunCode plus one ("000001" for an empty table), as six
    // digits: deleting the greatest gift gives its code again. Throws DbError
    // when the greatest code is not a number.
    QString nextCode();

private:
    Database &m_db;
};
