#pragma once
#include <QString>

class Database;
class QueryModel;

// Saved message texts (Emoticon) of the message screen.
class SmsQueries
{
public:
    explicit SmsQueries(Database &db) : m_db(db) {}

    // The texts of one theme (1-7), or all of them for theme 0, in the order saved.
    void openSaved(QueryModel &result, int theme);
    void addSaved(int theme, const QString &text); // throws DbError (over 80 bytes, say)
    void deleteSaved(qint64 num);

private:
    Database &m_db;
};
