#include "DataRestore.h"
#include "FileSync.h"
#include "data/Database.h"
#include "data/Dm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kKept = QStringLiteral("\r\r지금 사용 중인 자료는 그대로입니다.");
}

bool DataRestore::installFiles(TDm *dm)
{
    m_installed.clear();
    m_aside.clear();
    m_putBack = false;
    if (!m_work || !m_work->isValid())
        return fail(QStringLiteral("복구할 파일이 준비되지 않았습니다."));
    if (dm)
        dm->CloseTables();
    QDir().mkpath(m_dataDir);
    const QDir data(m_dataDir);
    const QDir newDir(m_work->filePath(QStringLiteral("new")));
    const QDir oldDir(m_work->filePath(QStringLiteral("old")));
    const QString dbName = QFileInfo(Database::fileNameIn(m_dataDir)).fileName();

    auto abort = [&](const QString &why) {
        rollBack();
        if (dm)
            dm->OpenTables();
        return fail(QStringLiteral("복구한 파일을 자료 폴더에 넣지 못했습니다.\r\r%1").arg(why) + kKept);
    };
    // A journal left beside the old database must not meet the new one.
    QStringList moving = m_files;
    if (m_files.contains(dbName))
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            if (QFileInfo::exists(data.filePath(dbName + QLatin1String(suffix)))) {
                if (!QFile::rename(data.filePath(dbName + QLatin1String(suffix)), oldDir.filePath(dbName + QLatin1String(suffix))))
                    return abort(dbName + QLatin1String(suffix));
                m_aside << dbName + QLatin1String(suffix);
            }
    for (const QString &n : std::as_const(moving)) {
        if (QFileInfo::exists(data.filePath(n))) {
            if (!QFile::rename(data.filePath(n), oldDir.filePath(n)))
                return abort(n);
            m_aside << n;
        }
        if (!QFile::rename(newDir.filePath(n), data.filePath(n)))
            return abort(n);
        m_installed << n;
    }
    SyncFolder(m_dataDir);
    return true;
}

void DataRestore::rollBack()
{
    const QDir data(m_dataDir);
    const QDir oldDir(m_work->filePath(QStringLiteral("old")));
    bool ok = true;
    for (const QString &n : std::as_const(m_installed))
        ok = QFile::remove(data.filePath(n)) && ok;
    for (const QString &n : std::as_const(m_aside)) {
        if (QFileInfo::exists(data.filePath(n)))
            ok = QFile::remove(data.filePath(n)) && ok;
        ok = QFile::rename(oldDir.filePath(n), data.filePath(n)) && ok;
    }
    SyncFolder(m_dataDir);
    if (!ok)
        m_work->setAutoRemove(false); // the previous files must survive somewhere
    m_installed.clear();
    m_aside.clear();
}

bool DataRestore::reopen(TDm *dm, const std::function<bool()> &reopenTables)
{
    const bool ok = reopenTables ? reopenTables() : (dm ? dm->OpenTables() : true);
    if (ok)
        return true;
    m_error = dm ? dm->lastOpenError() : QString();
    // Only the connection: the views were closed by installFiles(), and
    // closing them twice without a reopen between is not safe.
    if (dm)
        dm->db().close();
    rollBack();
    m_putBack = true;
    if (dm)
        dm->OpenTables();
    return false;
}
