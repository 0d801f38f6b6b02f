#include "Alias.h"
#include "DbError.h"
#include "common/AppPaths.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString g_configFile;

QString defaultDataPath()
{
    return QDir(AppPaths::programDir()).filePath(QStringLiteral("Data"));
}

// The stored section name that matches, ignoring case and surrounding blanks.
QString findAlias(QSettings &s, const QString &name)
{
    const QString want = name.trimmed().toLower();
    for (const QString &g : s.childGroups())
        if (g.trimmed().toLower() == want)
            return g;
    return QString();
}
} // namespace

void AliasConfig::setConfigFile(const QString &path)
{
    g_configFile = path;
}

QString AliasConfig::configFile()
{
    if (!g_configFile.isEmpty())
        return g_configFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Tamvo/aliases.ini"));
}

void EnsureAlias(const QString &name)
{
    QSettings s(AliasConfig::configFile(), QSettings::IniFormat);
    if (!findAlias(s, name).isEmpty())
        return;
    const QString path = defaultDataPath();
    if (!QDir().mkpath(path))
        throw DbError(QStringLiteral("자료 폴더를 만들 수 없습니다: %1").arg(path));
    s.beginGroup(name);
    s.setValue(QStringLiteral("DRIVER"), QStringLiteral("SQLITE"));
    s.setValue(QStringLiteral("TYPE"), QStringLiteral("STANDARD"));
    s.setValue(QStringLiteral("PATH"), path);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError)
        throw DbError(QStringLiteral("자료 위치 설정을 저장할 수 없습니다: %1").arg(s.fileName()));
}

QString AliasPath(const QString &name)
{
    QSettings s(AliasConfig::configFile(), QSettings::IniFormat);
    const QString g = findAlias(s, name);
    if (g.isEmpty() || s.status() != QSettings::NoError)
        return defaultDataPath();
    const QString p = s.value(g + QStringLiteral("/PATH")).toString();
    return p.isEmpty() ? defaultDataPath() : p;
}

DataSource AliasSource(const QString &name)
{
    DataSource src(AliasPath(name));
    QSettings s(AliasConfig::configFile(), QSettings::IniFormat);
    const QString g = findAlias(s, name);
    if (g.isEmpty() || s.status() != QSettings::NoError)
        return src;
    s.beginGroup(g);
    const QString driver = s.value(QStringLiteral("DRIVER")).toString().trimmed().toUpper();
    if (driver == QLatin1String("POSTGRES") || driver == QLatin1String("POSTGRESQL") || driver == QLatin1String("QPSQL")) {
        src.engine = Dialect::Engine::Postgres;
        src.host = s.value(QStringLiteral("HOST")).toString().trimmed();
        src.port = s.value(QStringLiteral("PORT"), 5432).toInt();
        src.database = s.value(QStringLiteral("DATABASE"), QStringLiteral("tamvo")).toString().trimmed();
        src.user = s.value(QStringLiteral("USER")).toString().trimmed();
        src.sslMode = s.value(QStringLiteral("SSLMODE")).toString().trimmed();
        src.schema = s.value(QStringLiteral("SCHEMA")).toString().trimmed();
    }
    return src;
}
