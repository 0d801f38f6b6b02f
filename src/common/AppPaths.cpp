#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString g_programDir;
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
