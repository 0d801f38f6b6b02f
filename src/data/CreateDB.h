#pragma once
#include "DataSource.h"

#include <QStringList>

class Database;

// Makes sure the alias, the data folder, every table and every named index
// exist; writes the one Setup row and the one User row whenever their table
// is empty. Never alters an existing table; a unique key the stored rows
// break is left out (DataRules reports them). Throws DbError with the folder's or the engine's message.
// Returns the names of the tables created now.
QStringList CreateDB();
QStringList CreateDBIn(const DataSource &source); // the same for a given folder or server
QStringList CreateTablesIn(Database &db);         // the same on an open connection

// Without the unique keys (a restore pours rows in, checks the keys with
// DataRules, then CreateTablesIn makes them).
void DropKeyIndexes(Database &db);

// The statement that makes one table on an engine.
QString CreateTableSql(const QString &table, const Dialect &dialect = Dialect::sqlite());
