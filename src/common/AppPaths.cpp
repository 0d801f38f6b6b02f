#include "AppPaths.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_programDir;
QString g_installDir;
}

AppPaths::Placement AppPaths::placementFor(const QString &exeDir)
{
    const QString dir = QDir(exeDir).absolutePath();
    // The package's Install.ini says so; a program under /usr or /opt is
    // read-only for the shop's account whatever it says.
    const IniFile shippedIni(QDir(dir).filePath(QStringLiteral("Install.ini")));
    if (shippedIni.readString(QStringLiteral("Paths"), QStringLiteral("Data")).trimmed().compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
        return Placement::UserDataFolder;
    if (dir.startsWith(QLatin1String("/usr/")) || dir.startsWith(QLatin1String("/opt/")))
        return Placement::UserDataFolder;
    return Placement::BesideProgram;
}

QString AppPaths::userDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Tamvo"));
}

void AppPaths::setUpFromExecutable(const QString &exeDir)
{
    setInstallDir(exeDir);
    if (placementFor(exeDir) == Placement::UserDataFolder) {
        const QString home = userDataFolder();
        QDir().mkpath(home);
        setProgramDir(home);
    } else {
        setProgramDir(exeDir);
    }
}

void AppPaths::setProgramDir(const QString &dir)
{
    g_programDir = QDir(dir).absolutePath();
}

QString AppPaths::programDir()
{
    if (g_programDir.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return g_programDir;
}

QString AppPaths::file(const QString &name)
{
    return QDir(programDir()).filePath(name);
}

void AppPaths::setInstallDir(const QString &dir)
{
    g_installDir = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

QString AppPaths::installDir()
{
    return g_installDir.isEmpty() ? programDir() : g_installDir;
}

QString AppPaths::shipped(const QString &name)
{
    return QDir(installDir()).filePath(name);
}

AppPaths::Placement AppPaths::placement()
{
    return QDir(installDir()) == QDir(programDir()) ? Placement::BesideProgram : Placement::UserDataFolder;
}

QString AppPaths::placementText()
{
    const QString dir = QDir::toNativeSeparators(programDir());
    if (placement() == Placement::UserDataFolder)
        return QStringLiteral("사용자 자료 폴더 (%1)").arg(dir);
    return QStringLiteral("프로그램 폴더 옆 (%1)").arg(dir);
}
