#pragma once
#include "core/Outcome.h"

#include <QString>

class Database;
class RowEditor;

// Codes of the gift register (Saunpum).
class GiftRegister
{
public:
    explicit GiftRegister(Database &db) : m_db(db) {}

    // The greatest SaunCode plus one ("000001" for an empty table), as six
    // digits: deleting the greatest gift gives its code again. Throws DbError
    // when the greatest code is not a number.
    QString nextCode();

    // Writes a gift row. A new one takes its code here, in the transaction
    // that writes it (the code shown before is what it gets unless another
    // counter took that one meanwhile).
    Outcome save(RowEditor &gift);

private:
    Database &m_db;
};
