#pragma once
#include "core/Outcome.h"

#include <QString>
#include <QStringList>

class Database;
class RowEditor;

// The account code register (GaeJung): four-digit codes from "0001", a
// name and a kind, "수입" or "지출".
class AccountCodes
{
public:
    explicit AccountCodes(Database &db) : m_db(db) {}

    // The greatest code found in the register or in the cash book's entries,
    // plus one, as four digits: a deleted code that entries still carry is
    // never handed out again. "0001" when there is none. Throws DbError when
    // every code up to 9999 is taken.
    QString nextCode();

    // Writes a register row; a new one takes its code here, under the code
    // lock, in the transaction that writes it. Refuses a row without a name
    // or with a kind other than "수입" or "지출".
    Outcome save(RowEditor &row);

    // The entries that carry a code (they keep it and their copy of the name
    // when the code is deleted).
    int usage(const QString &code);
    // The question asked before a code in use is deleted.
    static QString inUseQuestion(const QString &code, int entries);

    static QStringList kinds() { return {QStringLiteral("수입"), QStringLiteral("지출")}; }

private:
    Database &m_db;
};
