#pragma once
#include <QStringList>

// Makes sure the alias, the data folder, every table and every named index
// exist; writes the one Setup row when Setup is created. Never alters an
// existing table. Throws DbError with the folder's or the engine's message.
// Returns the names of the tables created now.
QStringList CreateDB();
QStringList CreateDBIn(const QString &dataDir); // the same for a given folder

// Column declarations for one table, used also by tools that rebuild a table.
QString CreateTableSql(const QString &table);
