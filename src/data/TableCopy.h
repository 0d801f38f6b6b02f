#pragma once
#include "Database.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>

// A database read table by table, to copy rows out of it: an SQLite file
// (the database unpacked from a backup archive, or the one in use, which the
// program may hold open) or a connection of this program's own, on either
// engine. Nothing is ever written to it, and nothing of its
// schema (triggers, views, column types) is carried anywhere: only values
// are read. Errors throw DbError.
class CopySource
{
public:
    enum class Access {
        ReadOnly, // a file someone else may have open
        Private,  // a private copy: opened for writing so any journal mode works, queries only
    };
    CopySource(const QString &file, Access access);
    // Reads through the connection as it stands (the caller's transaction).
    explicit CopySource(Database &live);
    ~CopySource();
    CopySource(const CopySource &) = delete;
    CopySource &operator=(const CopySource &) = delete;

    QString fileName() const { return m_file; }

    // The engine's own consistency check; empty when the file is sound,
    // else its first complaints. Nothing to check on a live connection.
    QStringList integrityProblems(int max = 10);

    enum class TableKind { Absent, Table, Other /* a view or a virtual table */ };
    TableKind tableKind(const QString &table);
    QStringList columns(const QString &table); // as stored, in order
    qint64 rowCount(const QString &table);
    // The field of the table's first row (by key); null when there is none.
    QVariant firstValue(const TableDef &table, const QString &field);
    // How many of AllTables() the program that wrote it had (SchemaTables
    // then); kFirstTables for a file from before the count was stamped.
    int storedTables();
    // The last key an autoincrement table handed out; -1 when unknown.
    qint64 lastKey(const TableDef &table);
    // Every row of the named columns, the autoincrement key in order.
    QSqlQuery rows(const TableDef &table, const QStringList &quotedColumns, bool byKey);

private:
    QSqlQuery run(const QString &sql, const QVariantList &params = {});
    QSqlDatabase sql() const;
    Database *m_live = nullptr;
    QString m_connection;
    QString m_file;
};

// Called every few thousand rows and once at the end.
using RowProgress = std::function<void(qint64 done, qint64 total)>;

// Replaces the rows of one table in destination with those of source.
// Only the defined fields are read (other columns are ignored; one added
// since the source was written is left empty, its default), and each value must already be of its field's kind:
// text or nothing in a text field, a number or nothing in a numeric one,
// bytes or nothing in a picture field, 0 or 1 in a yes/no field. Nothing
// is converted on the way in: a customer number held as a number would
// have lost its leading zeros. Every value then passes the same checks as
// any other write (Database::checkValues); the key values are carried as
// they are, and an autoincrement table goes on numbering after the source's
// last key. All in one transaction of the destination: a refused row leaves
// the table as it was. Throws DbError naming the table's file name, the row
// and the field.
void CopyTableRows(CopySource &source, Database &destination, const TableDef &table,
                   const RowProgress &progress = {});

// Every table of this program from source into destination, in one
// transaction of the destination (a savepoint inside one already open).
// percent(p) as the rows go, over all tables together.
void CopyAllTables(CopySource &source, Database &destination, const std::function<void(int percent)> &percent = {});

// Adds to destination's deletion log the lines of source's that it lacks
// (same day, time, user, computer, row and text), so a log copied from an
// older backup loses nothing written since. Throws DbError.
void MergeDeletionLog(CopySource &source, Database &destination);
