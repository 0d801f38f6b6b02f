#pragma once
#include "DbError.h"
#include "TableDefs.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <functional>

// The one door to the SQLite file. Every value is bound as a parameter,
// every text is checked against its CP949 byte size before it is written,
// and each commit reaches the disk (synchronous=FULL). Errors throw DbError
// carrying a Korean message or the engine's own.
class Database
{
public:
    explicit Database(const QString &connectionName = QStringLiteral("Tamvo"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    static QString fileNameIn(const QString &dataDir); // the database file of a data folder

    void open(const QString &file);
    void close();
    bool isOpen() const;
    QString fileName() const { return m_file; }
    QSqlDatabase sql() const;

    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    QList<QSqlRecord> records(const QString &sql, const QVariantList &params = {});

    // Field names are checked against the table definitions; values are bound.
    qint64 insert(const QString &table, const QVariantMap &values);
    int update(const QString &table, const QVariantMap &values, const QString &where,
               const QVariantList &whereParams = {});
    int remove(const QString &table, const QString &where, const QVariantList &whereParams = {});

    // Throws DbError with a Korean message for an unknown field, an over-long
    // text or a value that is not a number in a numeric field.
    static QVariantMap checkValues(const TableDef &table, const QVariantMap &values);

    // A Korean sentence saying what happened and what to do, then the
    // engine's own text.
    static QString engineMessage(const QSqlError &e);

    bool tableExists(const QString &table);
    bool indexExists(const QString &index);

    // Runs before the connection closes, so views built on it let go first.
    void setBeforeClose(std::function<void()> fn) { m_beforeClose = std::move(fn); }

    // Nesting depth of open transactions (savepoints inside the outermost).
    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    QString m_connection;
    QString m_file;
    int m_depth = 0;
    std::function<void()> m_beforeClose;
};

// All-or-nothing: everything written between construction and commit()
// lands together; leaving the scope without commit() rolls it all back.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    int m_level;
    bool m_done = false;
};
