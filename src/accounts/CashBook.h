#pragma once
#include "core/Outcome.h"
#include "data/AccountQueries.h"

#include <QString>

class Database;
class RowEditor;

// The cash book's postings. Every change (an entry saved, one deleted, a
// period deleted) lands together with the running balances it moves, in one
// transaction, so no balance is ever left stale and a failure leaves the
// book as it was.
class CashBook
{
public:
    explicit CashBook(Database &db) : m_db(db) {}

    // Empty when from..to is a period the book can use; otherwise the
    // message: `invalid` for a missing or half-typed date, a Korean sentence
    // for a start after the end.
    static QString checkPeriod(const QString &from, const QString &to, const QString &invalid);
    static QString startAfterEnd();

    // Writes an entry (an insert or a change) and recomputes the balances.
    Outcome post(RowEditor &entry);
    // Deletes an entry by Num; refused with "찾을 수 없습니다." when gone.
    Outcome remove(qint64 num);
    // Deletes the entries from..to and appends, dated `today`, the
    // carried-forward entry "0000" "자료삭제" holding their sums, then
    // recomputes the balances: the book's last balance stays as it was.
    Outcome deletePeriod(const QString &from, const QString &to, const QString &today,
                             AccountQueries::Totals *deleted = nullptr);
    // Recomputes every running balance (one transaction).
    Outcome recalc(const AccountQueries::Progress &progress = {});

    static QString carriedForwardCode() { return QStringLiteral("0000"); }
    static QString carriedForwardName() { return QStringLiteral("자료삭제"); }

private:
    Database &m_db;
};
