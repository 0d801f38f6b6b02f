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
