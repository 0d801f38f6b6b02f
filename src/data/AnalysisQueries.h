#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>

class QSqlQuery;

class Database;
class QueryModel;

// The statements of "고객 분석" and "결산 분석". Every column is named with
// its table alias, so conditions and sorts are never ambiguous over a join;
// every bound (period, condition) is a parameter.
class AnalysisQueries
{
public:
    explicit AnalysisQueries(Database &db) : m_db(db) {}

    // ---- analysis kinds 0..7
    struct Column
    {
        QString alias; // "G", "P", ...
        QString field; // as defined, e.g. "gName"
        QString caption;
        bool numeric = false; // compared and shown as a number
    };
    static int kindCount() { return 8; }
    static QString caption(int kind);
    static bool hasPeriod(int kind);     // bound by the two date boxes
    static bool hasRecipients(int kind); // customers can be handed on
    static QList<Column> columns(int kind);
    static int columnIndex(int kind, const QString &field); // any letter case; -1 when absent

    // low <= field <= high; an invalid bound leaves that side open. Numbers
    // come as doubles, everything else as text.
    struct Condition
    {
        QString field;
        QVariant low, high;
    };
    struct Request
    {
        int kind = 0;
        QString from, to; // period kinds only
        QList<Condition> conditions;
        QString sortField; // empty: no sort
        bool descending = false;
    };

    // The rows of a request; read as the grid scrolls. Throws DbError.
    void open(QueryModel &model, const Request &r);
    // Its number of rows, counted by the engine. Throws DbError.
    qint64 count(const Request &r);
    // The customers of the request who allow mailings, one row each, by
    // customer number: Gono, gName, Post1, Juso11, Juso12, Post2, Juso21,
    // Juso22, Tel1, HandPhone, Email, Dmto. False (and nothing opened) for
    // a kind without customers. Throws DbError.
    bool openRecipients(QueryModel &list, const Request &r);

    // The statement text and its parameters (for the benchmark's plans).
    QString selectSql(const Request &r, QVariantList *params) const;
    QString recipientsSql(const Request &r, QVariantList *params) const;

    // ---- settlement kinds 0..5
    static int settlementCount() { return 6; }
    static QString settlementCaption(int kind);
    static bool settlementHasPeriod(int kind) { return kind != 5; }
    // The grouped rows, in the order of the grouping field (kind 3: by sales
    // total, smallest first). Kind 4 counts sales and returns only.
    // Each row is handed to `row` as it is read (kind 3 over years is one
    // row per customer: no copy of the whole result is made).
    void settlement(int kind, const QString &from, const QString &to, const std::function<void(const QVariantList &)> &row);
    QString settlementSql(int kind, QVariantList *params, const QString &from, const QString &to) const;

private:
    QString ciColumn(const QString &alias, const QString &field) const;
    QString fromWhere(int kind, QVariantList *params, const QString &from, const QString &to, bool *hasWhere) const;
    QString conditionSql(const Request &r, QVariantList *params, bool hasWhere) const;

    Database &m_db;
};
