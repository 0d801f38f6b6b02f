#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class Database;
class QueryModel;

// The cash book (Account) and its account codes (GaeJung): entries, the
// period list and its totals, running balances, period deletion and the
// rows the three cash book reports print. Dates are date texts, bounds
// included, always bound as parameters.
class AccountQueries
{
public:
    explicit AccountQueries(Database &db) : m_db(db) {}

    // Held while the book is written, so two counters never recompute the
    // balances over each other's half-written change.
    static QString bookNumbering() { return QStringLiteral("Account"); }
    // Held while a new account code is handed out.
    static QString codeNumbering() { return QStringLiteral("GaeJung"); }

    // ---- entries
    std::optional<QSqlRecord> entry(qint64 num);
    bool removeEntry(qint64 num);
    int entryCount();

    // The entries of a period in book order (date, then Num).
    void openList(QueryModel &model, const QString &from, const QString &to);
    struct Totals
    {
        double in = 0, out = 0;
        double balance() const { return in - out; }
    };
    Totals totals(const QString &from, const QString &to);
    // The balance carried into a period: every entry dated before `from`.
    double balanceBefore(const QString &from);

    // Rewrites the running balances in book order from the first entry
    // dated `from` (every entry when empty); only rows whose balance differs
    // are written. The entries before `from` keep theirs, and their sum is
    // where the rewrite starts. Run inside the caller's transaction. progress
    // gets (0, total) before and (total, total) after. Returns the rows
    // rewritten.
    using Progress = std::function<void(int done, int total)>;
    int recalcBalances(const QString &from = QString(), const Progress &progress = {});
    // The date of an entry; empty when it is gone.
    QString entryDate(qint64 num);

    // Removes the entries of a period; returns what they held.
    Totals removePeriod(const QString &from, const QString &to, int *removed = nullptr);

    // ---- account codes
    // Every code in the register and in the entries (a deleted code that
    // entries still carry counts), each once.
    QStringList usedCodes();
    int entriesWithCode(const QString &code);
    // The register row of a code; empty when it is not registered.
    std::optional<QSqlRecord> codeRow(const QString &code);
    void openCodes(QueryModel &model); // in code order

    // ---- reports
    struct Line
    {
        QString date, code, name, text;
        double in = 0, out = 0, balance = 0;
    };
    // Every entry of the period in book order.
    QList<Line> ledger(const QString &from, const QString &to);
    // Income and expense per code and name, in code order.
    QList<Line> totalsByAccount(const QString &from, const QString &to);
    // Every entry of the period booked to a registered code, by code, then
    // in book order, under the registered name.
    QList<Line> ledgerByAccount(const QString &from, const QString &to);

private:
    Database &m_db;
};
