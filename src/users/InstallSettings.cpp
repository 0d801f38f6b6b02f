#include "InstallSettings.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"

#include <QFileInfo>

QString InstallSettings::fileName()
{
    return AppPaths::shipped(QStringLiteral("Install.ini"));
}

bool InstallSettings::exists()
{
    return QFileInfo::exists(fileName());
}

QString InstallSettings::initialPassword()
{
    return IniFile(fileName()).readString(QStringLiteral("Login"), QStringLiteral("InitialPassword")).trimmed();
}

QString InstallSettings::scrambleKey()
{
    return IniFile(fileName()).readString(QStringLiteral("Login"), QStringLiteral("ScrambleKey")).trimmed();
}

QString InstallSettings::downloadServer()
{
    return IniFile(fileName()).readString(QStringLiteral("Download"), QStringLiteral("Server")).trimmed();
}

QString InstallSettings::updatePublicKey()
{
    return IniFile(fileName()).readString(QStringLiteral("Download"), QStringLiteral("PublicKey")).trimmed();
}

QString InstallSettings::downloadCaFile()
{
    const QString f = IniFile(fileName()).readString(QStringLiteral("Download"), QStringLiteral("CaFile")).trimmed();
    return f.isEmpty() || QFileInfo(f).isAbsolute() ? f : AppPaths::file(f);
}
