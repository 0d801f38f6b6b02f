/*
 * Points test aliases at a PostgreSQL server when one is configured. serverRoot() reads the
 * connection from environment variables. aliasToFreshSchema() writes a POSTGRES alias with a new
 * schema name into the alias file and makes sure that schema does not exist yet. dropSchema()
 * removes the schema afterwards. With no host set, both return at once and the suite stays on
 * SQLite.
 */
#include "TestServer.h"
#include "common/AppPaths.h"
#include "data/Alias.h"
#include "data/Database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
QString host() { return qEnvironmentVariable("TAMVO_TEST_PGHOST"); }

DataSource serverRoot()
{
    DataSource s;
    s.engine = Dialect::Engine::Postgres;
    s.host = host();
    s.port = qEnvironmentVariableIntValue("TAMVO_TEST_PGPORT");
    // An unset or non-numeric port reads as 0 and falls back to the PostgreSQL default.
    if (s.port == 0)
        s.port = 5432;
    s.database = qEnvironmentVariable("TAMVO_TEST_PGDATABASE", QStringLiteral("postgres"));
    s.user = qEnvironmentVariable("TAMVO_TEST_PGUSER", QStringLiteral("postgres"));
    return s;
}
} // namespace

bool TestServer::active()
{
    return !host().isEmpty();
}

QString TestServer::aliasToFreshSchema(const QString &name)
{
    if (!active())
        return QString();
    static QAtomicInt counter;
    // The process id plus a counter keeps names apart across parallel test processes and across
    // environments in one process; pid 4821 gives t4821_0, then t4821_1.
    const QString schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddOrdered(1));
    const DataSource root = serverRoot();
    QSettings s(AliasConfig::configFile(), QSettings::IniFormat);
    s.beginGroup(name);
    s.setValue(QStringLiteral("DRIVER"), QStringLiteral("POSTGRES"));
    s.setValue(QStringLiteral("HOST"), root.host);
    s.setValue(QStringLiteral("PORT"), root.port);
    s.setValue(QStringLiteral("DATABASE"), root.database);
    s.setValue(QStringLiteral("USER"), root.user);
    s.setValue(QStringLiteral("SCHEMA"), schema);
    const QString dataDir = QDir(AppPaths::programDir()).filePath(QStringLiteral("Data"));
    QDir().mkpath(dataDir);
    s.setValue(QStringLiteral("PATH"), dataDir);
    s.endGroup();
    s.sync();
    {
        Database db(QStringLiteral("TestServer"));
        db.open(root);
        db.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
    }
    return schema;
}

void TestServer::dropSchema(const QString &schema)
{
    if (schema.isEmpty() || !active())
        return;
    try {
        Database db(QStringLiteral("TestServer"));
        db.open(serverRoot());
        db.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
    } catch (const DbError &) {
        // A schema left behind goes with the throw-away cluster.
    }
}
