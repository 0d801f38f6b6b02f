#pragma once
#include "TableDefs.h"

#include <QString>
#include <QStringList>

// What differs between the embedded engine (SQLite) and the server engine
// (PostgreSQL). Query classes write one statement and ask the dialect for
// the pieces that differ; nothing outside src/data sees either.
//
// Identifiers are written quoted in their defined letter case ("Gomast",
// "gName"). SQLite matches them in any case; on PostgreSQL the schema is
// made in lower case and statements are folded before they are prepared,
// so both engines accept the same text.
class Dialect
{
public:
    enum class Engine { Sqlite, Postgres };

    static const Dialect &sqlite();
    static const Dialect &postgres();

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::Postgres; }
    QString driverName() const; // the Qt SQL driver

    // The statement as the engine takes it (identifier case on PostgreSQL).
    QString prepare(const QString &sql) const;

    // --- schema ---
    QString createTable(const TableDef &t) const;
    // Statements that make one index; ciFields name the fields compared
    // without regard to letter case.
    QString createIndex(const TableDef &t, const IndexDef &i) const;
    QString tableExistsSql() const; // one parameter: the table name, any case
    QString indexSqlOf() const;     // one parameter: the index name; returns its definition text
    QString dropIndex(const QString &name) const;
    QString columnNamesSql() const; // one parameter: the table; the column names in order

    // --- comparisons ---
    // A text column compared without regard to letter case: the column side
    // and the parameter side (SQLite: "x" COLLATE NOCASE and ?; PostgreSQL:
    // lower("x") and lower(?)). Indexes on such fields are made the same way.
    QString ci(const QString &column) const;
    QString ciParam() const;
    QString ciEquals(const QString &column) const; // ci(column) = ciParam()
    // Case-insensitive LIKE with '\' escaping % and _ in the parameter.
    QString ciLike(const QString &column) const;
    // The parameter of ciLike that finds text anywhere, % and _ taken literally.
    static QString containsPattern(const QString &text);
    // One ORDER BY term that puts empty (NULL) values first going up, as
    // SQLite does, on both engines.
    QString orderTerm(const QString &expression, bool descending = false) const;

    // "ORDER BY" clause that reads a table in the named index's order (the
    // primary key breaks ties, as an index scan would); by key when the
    // index is unknown or empty.
    QString orderByIndex(const TableDef &t, const QString &indexName) const;

    // --- writes ---
    // Appended to an INSERT so it returns the new row's key (PostgreSQL);
    // empty on SQLite, which reports it through lastInsertId.
    QString returningKey(const QString &keyField) const;
    // After rows were written with explicit keys: new keys continue above
    // the highest one (PostgreSQL identity columns). Empty when not needed.
    QString resetKeySequence(const TableDef &t) const;

    // --- transactions and numbering ---
    QString begin() const { return QStringLiteral("BEGIN"); }
    // A read-only transaction that sees one committed state of every table
    // until it ends (for a backup while others keep writing).
    QString beginSnapshot() const;
    // Serialises the handing out of one kind of number among several
    // programs until the transaction ends. Empty on SQLite (one program per
    // data folder, and the write lock of the transaction is enough).
    QString lockNumbering(const QString &kind) const;

    // Field type as the engine declares it.
    QString columnType(const FieldDef &f, bool primaryKey) const;

private:
    explicit Dialect(Engine e) : m_engine(e) {}
    QString quoted(const QString &identifier) const;
    Engine m_engine;
};

// True for the fields compared without regard to letter case: names and
// codes a user types. Dates and generated numbers compare as they are.
bool IsCaselessField(const QString &field);
