#pragma once
#include <QString>

class Database;

// Codes of the supplier register (Company).
class SupplierRegister
{
public:
    explicit SupplierRegister(Database &db) : m_db(db) {}

    // "0001" for the first supplier, else the last code in code order plus
    // one, as four digits. Throws DbError when that code is not a number.
    QString nextCode();

private:
    Database &m_db;
};
