#pragma once
#include "core/MoneyEvent.h"
#include "PointsRate.h"

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <optional>

class Database;

// Every money event of a customer and its undoing, each in one database
// transaction: the transaction number from the daily counter, the Pay row,
// the Sales lines, the stock and the customer's totals land together or not
// at all. Bad input is refused with a Korean message before anything is
// written; a storage failure rolls everything back (Outcome::Failed).
//
// On a shared server a posting locks its customer's row first (so no two
// counters change one balance from the same reading), then the products'
// rows in code order, and takes the transaction number last: the day's
// counter row is held only from there to the commit, so two counters post
// side by side, never take one number and leave none unused.
class PostingService
{
public:
    PostingService(Database &db, const RateSettings &rates) : m_db(db), m_rates(rates) {}

    // A sale ("판매") or a return ("반품"). A return stores its money fields,
    // quantities and line amounts negated and puts the goods back in stock.
    PostingResult postSale(const SaleInput &in);
    // Money received against the unpaid balance ("입금"); it earns points.
    PostingResult postPayment(const PaymentInput &in);
    // Points exchanged for gifts ("사은"); stock is not touched.
    PostingResult postGift(const GiftInput &in);
    // A customer's balance brought over from earlier bookkeeping: a dated
    // "판매" row of no goods whose unpaid amount and points are the
    // balance, so ledgers, statements and analysis all count it. Not a visit.
    PostingResult postOpening(const OpeningInput &in);

    // Undoes the transaction (Pay row Num) exactly: stock of its sold and
    // returned lines, the customer's totals, then its lines and its row go.
    // Not undone: visits, LastDate and the daily counter. A transaction
    // already deleted is refused, so a retry never undoes twice.
    Outcome deleteTransaction(qint64 payNum);
    // The customer row (Gomast Num) and every Pay, Sales and Yeyak row of its
    // number. Stock stays as it is: goods sold stay sold.
    Outcome deleteCustomer(qint64 customerNum);

    // Called after each write of a posting, with its name ("lock" once the
    // customer's row is read, "customer", "stock 1", ..., "number", "pay",
    // "lines", "commit" just before the commit).
    // For tests that stop a posting half-way; a DbError thrown here fails the
    // posting like a storage error.
    void setStepHook(std::function<void(const QString &)> hook) { m_step = std::move(hook); }

    // The transaction number: the date without its hyphens and the day's
    // running number as five digits.
    static QString salesCodeOf(const QString &date, int number);
    // Why a line cannot be posted (quantity not a whole number of 1 or more,
    // a negative or non-finite amount); nothing when it can. `index` names
    // a line without name or code.
    static std::optional<QString> lineProblem(const SaleLine &line, int index);

private:
    // Takes the day's next free number into the row's and the lines'
    // SalesCode and writes them; returns the row's Num.
    qint64 insertNumbered(QVariantMap &pay, QList<QVariantMap> &lines, const QDate &day);
    // Stock changes (product code, change) in code order.
    void moveStock(QList<std::pair<QString, int>> moves);
    void step(const QString &name) const;

    Database &m_db;
    RateSettings m_rates;
    std::function<void(const QString &)> m_step;
};
