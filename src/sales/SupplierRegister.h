#pragma once
#include "core/Outcome.h"

#include <QString>

class Database;
class RowEditor;

// Codes of the supplier register (Company).
class SupplierRegister
{
public:
    explicit SupplierRegister(Database &db) : m_db(db) {}

    // "0001" for the first supplier, else the last code in code order plus
    // one, as four digits. Throws DbError when that code is not a number.
    QString nextCode();

    // Writes a supplier row. A new one takes its code here, in the
    // transaction that writes it, so two counters never share a code.
    Outcome save(RowEditor &supplier);

private:
    Database &m_db;
};
