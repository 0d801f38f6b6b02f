/*
 * Builds the test world in dependency order: the program folder, the alias file under it, the
 * schema alias written into that file, the tables, then the scripted prompt. The destructor closes
 * the data module before it drops the schema that module uses.
 */
#include "TestEnv.h"
#include "ScriptedPrompt.h"
#include "common/AppPaths.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "TestServer.h"

#include <QDir>

TestEnv::TestEnv(bool open)
{
    AppPaths::setProgramDir(m_dir.path());
    AliasConfig::setConfigFile(QDir(m_dir.path()).filePath(QStringLiteral("config/aliases.ini")));
    m_schema = TestServer::aliasToFreshSchema(QStringLiteral("Tamvo"));
    CreateDB();
    m_prompt = ScriptedPrompt::install();
    if (open)
        openDm();
}

TestEnv::~TestEnv()
{
    closeDm();
    ScriptedPrompt::uninstall();
    TestServer::dropSchema(m_schema);
}

QString TestEnv::programDir() const
{
    return m_dir.path();
}

QString TestEnv::dataDir() const
{
    return AliasPath(QStringLiteral("Tamvo"));
}

QString TestEnv::aliasFile() const
{
    return AliasConfig::configFile();
}

void TestEnv::openDm()
{
    if (m_dm)
        return;
    m_dm = std::make_unique<TDm>(AliasSource(QStringLiteral("Tamvo")));
    Dm = m_dm.get();
}

void TestEnv::closeDm()
{
    // The global is cleared only while it still points at this environment's module.
    if (Dm == m_dm.get())
        Dm = nullptr;
    m_dm.reset();
}

void TestEnv::addCustomer(const QVariantMap &fields)
{
    m_dm->db().insert(QStringLiteral("Gomast"), fields);
}
