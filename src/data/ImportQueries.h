#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// What an import reads of the data before it writes (the keys already
// taken, the suppliers known) and its batched writes: rows go in as
// multi-row INSERTs through statements kept on the connection, every value
// bound and checked against its field like any other write.
class ImportQueries
{
public:
    explicit ImportQueries(Database &db) : m_db(db) {}

    // Every value of a key field, folded to lower case (keys compare
    // without regard to letter case).
    QSet<QString> keysOf(const QString &table, const QString &field);
    // Supplier codes by code and by business name, both lower case.
    void suppliers(QHash<QString, QString> *byCode, QHash<QString, QString> *byName);
    // Customer numbers (lower case) -> Gomast Num.
    QHash<QString, qint64> customerKeys();

    // Writes rows of one table whose values come in `fields` order. Throws
    // DbError (Korean) for an unknown field, a value that does not fit or
    // a storage error; the caller's transaction then rolls back.
    void insertRows(const QString &table, const QStringList &fields, const QList<QVariantList> &rows);

    // Rows per statement: SQLite binds at most 32766 values in one.
    static int batchRows(int fieldCount);

private:
    Database &m_db;
};
