#pragma once
#include <QString>

class Database;
class QueryModel;

// Whole tables, for the list windows of the registers.
class TableQueries
{
public:
    explicit TableQueries(Database &db) : m_db(db) {}

    // Every row of the table in the named index's order (by key when the
    // name is empty or unknown), with the table's captions and formats.
    // Throws DbError, also for a table the definitions do not know.
    void openInIndexOrder(QueryModel &model, const QString &table, const QString &indexName);
    // True while the table holds the row with this key.
    bool hasRow(const QString &table, qint64 key);
    // On a server: the table rewritten without the space of deleted rows,
    // its statistics renewed and its indexes rebuilt (an SQLite file is
    // compacted as a whole). Throws DbError.
    void compactOnServer(const QString &table);

private:
    Database &m_db;
};
