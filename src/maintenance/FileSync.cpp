#include "FileSync.h"

#include <QDateTime>
#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
bool (*g_syncFault)(const QString &) = nullptr;

bool syncPath(const QString &path, bool folder)
{
    if (g_syncFault && g_syncFault(path))
        return false;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | (folder ? O_DIRECTORY : 0) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    if (folder)
        return true; // folders cannot be flushed here; renames are journaled by the file system
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.flush();
#endif
}
} // namespace

bool SyncFile(const QString &path)
{
    return syncPath(path, false);
}

bool SyncFolder(const QString &path)
{
    return syncPath(path, true);
}

void SetFileTime(const QString &path, qint64 secs)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::fromSecsSinceEpoch(secs), QFileDevice::FileModificationTime);
}

void SetSyncFaultForTest(bool (*fails)(const QString &path))
{
    g_syncFault = fails;
}
