#pragma once
#include "DataSource.h"
#include "DbError.h"
#include "TableDefs.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>

// The one door to the data, on SQLite or PostgreSQL. Every value is bound as a parameter,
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

    void open(const DataSource &source);
    void open(const QString &sqliteFile); // an SQLite file anywhere (work copies, archives)
    void close();
    bool isOpen() const;
    QString fileName() const { return m_file; } // SQLite only
    const DataSource &source() const { return m_source; }
    const Dialect &dialect() const { return *m_dialect; }
    bool isServer() const { return m_dialect->isPostgres(); }
    QSqlDatabase sql() const;
    // A query on this connection, prepared through the dialect. Throws DbError.
    QSqlQuery prepared(const QString &sql, const QVariantList &params = {});

    QSqlQuery exec(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    QList<QSqlRecord> records(const QString &sql, const QVariantList &params = {});

    // For the statements a posting runs every time: prepared once on this
    // connection and kept until it closes, then run with the values. The
    // returned query is shared: read it and finish() it before the same
    // statement runs again. Throws DbError.
    QSqlQuery &execKept(const QString &sql, const QVariantList &params = {});
    // records() through a kept statement (finished once read).
    QList<QSqlRecord> recordsKept(const QString &sql, const QVariantList &params = {});

    // Field names are checked against the table definitions; values are bound.
    qint64 insert(const QString &table, const QVariantMap &values);
    // The same through a kept statement (one per table and set of fields).
    qint64 insertKept(const QString &table, const QVariantMap &values);
    // The same with the key given (copying rows); checked like every write.
    void insertWithKey(const QString &table, const QVariantMap &values);
    int update(const QString &table, const QVariantMap &values, const QString &where,
               const QVariantList &whereParams = {});
    int remove(const QString &table, const QString &where, const QVariantList &whereParams = {});

    // Throws DbError with a Korean message for an unknown field, an over-long
    // text or a value that is not a number in a numeric field.
    // A text with a character CP949 cannot hold is refused too, except when
    // copying rows already stored (TextCheck::SizeOnly).
    enum class TextCheck { CodePage, SizeOnly };
    static QVariantMap checkValues(const TableDef &table, const QVariantMap &values,
                                   TextCheck textCheck = TextCheck::CodePage);
    // The name a message gives a field: its caption.
    static QString fieldLabel(const FieldDef &f);
    // "'<caption>' 항목에 쓸 수 없는 문자(…)가 있습니다. …"
    static QString unencodableText(const QString &caption, const QString &character);

    // A Korean sentence saying what happened and what to do, then the
    // engine's own text.
    static QString engineMessage(const QSqlError &e);

    bool tableExists(const QString &table);
    bool indexExists(const QString &index);
    QString indexDefinition(const QString &index);
    QStringList columnNames(const QString &table); // in table order, as the engine keeps them // as the engine keeps it; empty when absent

    // Runs before the connection closes, so views built on it let go first.
    void setBeforeClose(std::function<void()> fn) { m_beforeClose = std::move(fn); }

    // Nesting depth of open transactions (savepoints inside the outermost).
    int transactionDepth() const { return m_depth; }

private:
    friend class Transaction;
    QString m_connection;
    void openSqlite(const QString &file);
    void openServer(const DataSource &source);
    qint64 insertRow(const QString &table, const QVariantMap &values, bool keep);
    QString m_file;
    DataSource m_source;
    const Dialect *m_dialect = &Dialect::sqlite();
    int m_depth = 0;
    std::function<void()> m_beforeClose;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_kept;
};

// All-or-nothing: everything written between construction and commit()
// lands together; leaving the scope without commit() rolls it all back.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    // Holds the handing out of one kind of number (customer numbers, codes,
    // the daily counter) to this transaction among several programs.
    void lockNumbering(const QString &kind);

private:
    Database &m_db;
    int m_level;
    bool m_done = false;
};
