#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class Database;
class QueryModel;

// What the customer screens and rules read from and write to the customer
// table (Gomast), what a renumbering carries into Pay, Sales and Yeyak, and
// the removal of one consultation (Yeyak).
// Customer numbers compare without regard to letter case and sort with
// the rows without a number first, on both engines, so every list, count
// and lookup here agrees with the number index.
class CustomerQueries
{
public:
    explicit CustomerQueries(Database &db) : m_db(db) {}

    using Row = QVariantList; // values of the fields asked for, in that order

    // --- the customer list in number order (ties in entry order) ---
    // Every read goes along the number index: by position from the nearer
    // end, or by key from a row already read.
    int customerCount();
    // `limit` rows from position `offset`; with fromEnd, `offset` counts
    // from the end and the rows come nearest the end first.
    QList<Row> listPage(const QStringList &fields, int offset, int limit, bool fromEnd = false);
    // Up to `limit` rows just after the row (gono, num), in list order, and
    // just before it, nearest first. A null gono: a row without a number.
    QList<Row> listAfterRow(const QStringList &fields, const QVariant &gono, qint64 num, int limit);
    QList<Row> listBeforeRow(const QStringList &fields, const QVariant &gono, qint64 num, int limit);
    // Up to `limit` rows just before the first customer numbered `gono`,
    // nearest first: lower numbers going down, then the rows without one.
    QList<Row> listBeforeNumber(const QStringList &fields, const QString &gono, int limit);
    // Up to `limit` rows from the first customer numbered `gono` on.
    QList<Row> listFromNumber(const QStringList &fields, const QString &gono, int limit);
    // Customers before `gono` in the list (the rows without a number too),
    // and customers from `gono` to the end.
    int countBefore(const QString &gono);
    int countFrom(const QString &gono);

    // --- numbers and names ---
    bool numberExists(const QString &gono);
    bool nameExists(const QString &name); // the whole name
    // The last number in list order; nothing for an empty table.
    std::optional<QString> lastNumber();
    // Gives the customer row `key` the number `to` and moves the rows of Pay,
    // Sales and Yeyak numbered `from` along. Call inside a transaction.
    void renumber(qint64 key, const QString &from, const QString &to);

    // --- consultations ---
    // Deletes the consultation row `num`; false when it was not there.
    bool removeConsultation(qint64 num);

    // --- search ---
    // Gono, gName, Tel1, HandPhone, Tel2 of every customer whose `field`
    // (Tel1, HandPhone or gName) holds the text, in entry order. The
    // characters % _ and \ in the text match themselves.
    void openContaining(QueryModel &result, const QString &field, const QString &text);

    // --- the yearly roll-over ---
    struct EnteredDates
    {
        qint64 num;
        QString birthDay, bEm, marryDay, mEm;
    };
    // Every customer's dates as entered, in table order.
    std::vector<EnteredDates> enteredDates();

    // Writes this year's dates (and the age, when given) row after row
    // with statements prepared once. Values are checked like every write.
    class YearlyDatesWriter
    {
    public:
        explicit YearlyDatesWriter(Database &db);
        ~YearlyDatesWriter();
        YearlyDatesWriter(const YearlyDatesWriter &) = delete;
        YearlyDatesWriter &operator=(const YearlyDatesWriter &) = delete;
        // Queued and written in batches (true when this call wrote one);
        // finish() writes the rest. Throws DbError.
        bool write(qint64 num, const QString &yBirthDay, const QString &yMarryDay, std::optional<int> nai);
        void finish();

    private:
        struct Statements;
        std::unique_ptr<Statements> m_st;
    };

private:
    QString selectList(const QStringList &fields) const;
    QList<Row> rows(const QString &sql, const QVariantList &params, int columns);

    Database &m_db;
};
