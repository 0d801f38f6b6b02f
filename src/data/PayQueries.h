#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

class Database;

// What a money event (sale, return, payment, gift) and its deletion read and
// write of the daily counter (SalesCode), the transactions (Pay), the
// customer's totals (Gomast) and a customer's rows when the customer goes.
// Call the writes inside a transaction holding numbering(). What every
// posting runs is kept prepared on the connection.
class PayQueries
{
public:
    explicit PayQueries(Database &db) : m_db(db) {}

    // The kind of number whose lock makes a day's counter row: held only by
    // the first posting of a day, so two counters starting it make one row.
    static QString numbering() { return QStringLiteral("SalesCode"); }

    // --- the daily counter ---
    // The next running number of the day (date text "YYYY-MM-DD"), stored
    // at once: the day's row is made with 1 or its count goes up by one.
    // The day's row stays locked to the end of the transaction: take the
    // number as late as the posting allows, so other counters wait only for
    // what is written after it.
    int takeDailyNumber(const QString &date);
    // The transaction number: the date without its hyphens and the day's
    // running number as five digits.
    static QString salesCode(const QString &date, int number);
    // Takes the day's next number no transaction carries (a counter row set
    // back skips what is used), writes the Pay row and the lines with it as
    // their SalesCode and returns the row's Num. On the server it is one
    // statement once the day has a counter row, so the row stays locked for
    // that statement and the commit only.
    qint64 insertNumbered(const QString &date, QVariantMap &pay, QList<QVariantMap> &lines);
    // The last number given out on the day; 0 before the first.
    int dailyCount(const QString &date);
    bool salesCodeUsed(const QString &salesCode);

    // --- the customer of a money event ---
    struct Customer
    {
        qint64 num = 0;
        QString gono, name, level;
        double outpay = 0, unpaid = 0, points = 0; // Outpay, MiPay, BonusJanPay (empty counts 0)
    };
    // The first customer (in entry order) with this number, letter case
    // ignored; nothing when there is none.
    std::optional<Customer> customer(const QString &gono);
    std::optional<Customer> customerByKey(qint64 num);
    // The same, the row locked on a server to the end of the transaction:
    // a balance read this way is the one the posting changes. A posting
    // locks its customer first and products after, in code order.
    std::optional<Customer> customerToChange(const QString &gono);
    std::optional<Customer> customerToChangeByKey(qint64 num);

    // Adds to the customer's sales total, points balance and unpaid balance
    // (an empty total counts as 0; a total that does not change is not
    // written). With visitDay, a LastDate that sorts before it (an empty one
    // does) counts one more visit and becomes that day.
    void addToCustomer(qint64 num, double outpay, double points, double unpaid, const QString &visitDay = QString());

    // --- transactions ---
    qint64 insertPay(const QVariantMap &row); // checked like every write; returns Num
    // insertPay for a row whose SalesCode may be taken already (a counter
    // set back): 0 and nothing written then.
    qint64 insertPayIfNew(const QVariantMap &row);
    // With toChange, locked on a server to the end of the transaction.
    std::optional<QSqlRecord> payRow(qint64 num, bool toChange = false);
    // Deletes the transaction row; false when it was not there.
    bool removePay(qint64 num);

    // --- a customer's rows ---
    // Deletes every Pay, Sales and Yeyak row of the customer number (letter
    // case ignored); an empty number owns none. Returns the Pay rows deleted.
    int removeRowsOfNumber(const QString &gono);
    void removeCustomerRow(qint64 num);

private:
    std::optional<Customer> firstCustomer(const QString &where, const QVariant &param, bool toChange = false);

    Database &m_db;
};
