#pragma once
#include "DataSource.h"

#include <QString>

// The named data location. Aliases live in a per-user configuration file,
// one section per alias; a test points the file elsewhere.
class AliasConfig
{
public:
    static void setConfigFile(const QString &path);
    static QString configFile();
};

// Defines the alias (PATH = program folder + "Data", folder created) unless
// an alias of that name, ignoring letter case and blanks, exists. Throws DbError.
void EnsureAlias(const QString &name);
// The alias's PATH, or the program folder + "Data" when it cannot be read.
QString AliasPath(const QString &name);

// Everything the alias names. DRIVER=SQLITE (the default) keeps the data in
// the folder PATH; DRIVER=POSTGRES names a server with HOST, PORT, DATABASE,
// USER, SSLMODE (libpq's sslmode) and SCHEMA (optional), and PATH still holds the data folder.
// A password in the alias is ignored: libpq reads ~/.pgpass or PGPASSWORD.
DataSource AliasSource(const QString &name);
