#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <functional>

class Database;
struct TableDef;
class QueryModel;

// Every row removed from the money and stock tables (transactions and their
// lines, payments, gifts, stock movements, cash book lines) is first copied,
// whole, into DeleteLog with who removed it, when and on which computer. The
// copy and the removal run in one database transaction: either both land or
// neither does. Nothing in the program removes DeleteLog rows.
class DeletionLog
{
public:
    explicit DeletionLog(Database &db) : m_db(db) {}

    // Who is working: the login state hands its user name over here.
    static void setActorSource(std::function<QString()> source);
    static QString actor();
    static QString computer(); // this computer's name

    // The tables whose removed rows are kept.
    static bool isLogged(const QString &table);

    // Copies the rows `where` selects into the log, then removes them.
    // Returns the number removed. Throws DbError (nothing then changes).
    int remove(const QString &table, const QString &where, const QVariantList &params);

    // A line saying something other than a removal touched the data (a
    // restore); kind goes in the 구분 column, text in the row column.
    void note(const QString &kind, const QString &text);

    // The row as the log keeps it: JSON of every field, by field name.
    // Field names as `table` spells them, when given.
    static QString rowText(const QSqlRecord &r, const TableDef *table = nullptr);
    // A short key of the row: the transaction number when it has one.
    static QString rowKey(const QString &table, const QSqlRecord &r);

    // The log of a period (DDate bounds included), newest first.
    void openList(QueryModel &model, const QString &from, const QString &to);

    struct Entry
    {
        qint64 num = 0;
        QString date, time, user, computer, table, kind, key, row;
    };
    QList<Entry> entries(const QString &from, const QString &to);

private:
    Database &m_db;
};
