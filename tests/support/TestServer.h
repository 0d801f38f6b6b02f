#pragma once
#include <QString>

// The test suite runs on SQLite, or on a PostgreSQL server when
// TAMVO_TEST_PGHOST names one (scripts/test-postgres.sh starts a throw-away
// cluster and sets it). Each test environment then gets a schema of its own.
namespace TestServer {
bool active();
// On the server: writes the alias `name` (in the alias file already
// configured) to a new empty schema and returns its name. Empty on SQLite.
QString aliasToFreshSchema(const QString &name);
void dropSchema(const QString &schema);
} // namespace TestServer
