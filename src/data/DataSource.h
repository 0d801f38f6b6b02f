#pragma once
#include "Dialect.h"

#include <QString>

// Where the data lives: the SQLite file in a data folder (one counter), or
// a PostgreSQL database on a server (several counters). The data folder
// exists in both cases and keeps the files that are not tables.
// No password is ever held here: the server's client library reads it from
// the PostgreSQL password file or PGPASSWORD, as psql does.
struct DataSource
{
    Dialect::Engine engine = Dialect::Engine::Sqlite;
    QString dataDir;
    QString host;     // name, address, or a socket folder
    int port = 5432;
    QString database;
    QString user;
    QString sslMode;  // libpq sslmode: disable, prefer, require, verify-ca, verify-full
    QString schema;   // optional: the tables live in this schema (several shops or tests on one database)

    DataSource() = default;
    // The SQLite file of a data folder.
    DataSource(const QString &folder) : dataDir(folder) {} // NOLINT: a folder is the common case
    DataSource(const char *folder) : dataDir(QString::fromUtf8(folder)) {}

    bool isServer() const { return engine == Dialect::Engine::Postgres; }
    const Dialect &dialect() const { return isServer() ? Dialect::postgres() : Dialect::sqlite(); }
    QString sqliteFile() const; // the database file of the data folder
    QString describe() const;   // shown in messages: the folder, or server and database
};
