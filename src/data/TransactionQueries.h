#pragma once
#include <QString>

class Database;
class QueryModel;

// What the customer screens read of the transactions (Pay) and their sold
// lines (Sales). Transaction numbers compare as they are, on their index.
class TransactionQueries
{
public:
    explicit TransactionQueries(Database &db) : m_db(db) {}

    // Every field of the sold lines of the transaction salesCode, in the
    // order they were sold. Throws DbError.
    void openLinesOf(QueryModel &lines, const QString &salesCode);

private:
    Database &m_db;
};
