#include "DataRestore.h"
#include "FileSync.h"
#include "RestoreRecovery.h"
#include "data/Database.h"
#include "data/Dm.h"
#include "data/TableCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kKept = QStringLiteral("\r\r지금 사용 중인 자료는 그대로입니다.");
const QString kNotPutBack = QStringLiteral("\r\r이전 자료를 모두 되돌려 놓지 못했습니다. "
                                           "프로그램을 다시 시작하면 되돌리는 작업을 이어서 합니다.");

RestoreJournal journalFor(RestoreJournal::Direction direction, const QString &workDir, const QStringList &aside,
                          const QStringList &placing, const QStringList &existed)
{
    RestoreJournal j;
    j.direction = direction;
    j.workDir = workDir;
    // The old database's journal files leave before the new database arrives.
    for (const QString &n : aside)
        j.entries.append({n, true, true});
    for (const QString &n : placing)
        j.entries.append({n, existed.contains(n), false});
    return j;
}
} // namespace

void DataRestore::step(const QString &name) const
{
    if (m_stepHook)
        m_stepHook(name);
}

bool DataRestore::installFiles(TDm *dm)
{
    m_installed.clear();
    m_aside.clear();
    m_placing.clear();
    m_existed.clear();
    m_putBack = false;
    if (!m_work || !m_work->isValid())
        return fail(QStringLiteral("복구할 파일이 준비되지 않았습니다."));
    const QDir data(m_dataDir);
    const QString dbName = QFileInfo(Database::fileNameIn(m_dataDir)).fileName();

    // Names this program keeps for itself in the data folder (its lock, the
    // journal) never come from an archive.
    for (const QString &n : std::as_const(m_files)) {
        if (n.startsWith(DataArchiver::temporaryPrefix()))
            continue;
        if (n == dbName && m_source.isServer())
            continue; // its rows go to the server below
        (n == dbName ? m_placing.prepend(n) : m_placing.append(n));
    }
    // A folder inside the data folder is never replaced.
    for (const QString &n : std::as_const(m_placing))
        if (QFileInfo(data.filePath(n)).isDir())
            return fail(QStringLiteral("자료 폴더 안에 복구할 파일과 이름이 같은 폴더가 있어 복구하지 않았습니다.\r\r%1")
                            .arg(QDir::toNativeSeparators(data.filePath(n))) + kKept);

    if (dm)
        dm->CloseTables();
    auto reopenOld = [&] {
        if (dm)
            dm->OpenTables();
    };
    QDir().mkpath(m_dataDir);
    // A journal left beside the old database must not meet the new one.
    if (m_placing.contains(dbName))
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            if (QFileInfo::exists(data.filePath(dbName + QLatin1String(suffix))))
                m_aside << dbName + QLatin1String(suffix);
    for (const QString &n : std::as_const(m_placing))
        if (QFileInfo::exists(data.filePath(n)))
            m_existed << n;
    if (!SyncFolder(m_work->filePath(QStringLiteral("new")))) {
        reopenOld();
        return fail(QStringLiteral("풀어 놓은 파일을 디스크에 기록하지 못해(입출력 오류) 복구하지 않았습니다.\r\r%1")
                        .arg(QDir::toNativeSeparators(m_work->filePath(QStringLiteral("new"))))
                    + kKept);
    }

    // The server's rows are replaced first and held uncommitted: refused,
    // nothing anywhere has changed; the files failing, it rolls back.
    std::unique_ptr<Database> &server = m_server;
    std::unique_ptr<Transaction> &serverTx = m_serverTx;
    serverTx.reset();
    server.reset();
    if (m_source.isServer()) {
        try {
            server = std::make_unique<Database>(QStringLiteral("RestoreServer"));
            server->open(m_source);
            serverTx = std::make_unique<Transaction>(*server);
            if (!copyToServer(*server)) {
                serverTx.reset();
                reopenOld();
                return false;
            }
        } catch (const DbError &e) {
            serverTx.reset();
            reopenOld();
            return fail(QStringLiteral("복구한 자료를 서버에 넣지 못했습니다.\r\r%1").arg(e.message()) + kKept);
        }
    }

    step(QStringLiteral("journal"));
    const RestoreJournal journal =
        journalFor(RestoreJournal::Direction::Forward, m_work->path(), m_aside, m_placing, m_existed);
    QString why;
    if (!journal.write(m_dataDir, &why)) {
        RestoreJournal::remove(m_dataDir); // nothing was moved: no start may act on it
        serverTx.reset();
        reopenOld();
        return fail(QStringLiteral("자료 폴더에 복구 기록을 쓸 수 없어 복구하지 않았습니다.\r\r%1\r%2")
                        .arg(QDir::toNativeSeparators(m_dataDir), why) + kKept);
    }
    QString failed;
    if (!RunRestoreSwap(m_dataDir, journal, m_stepHook, &failed)) {
        serverTx.reset();
        // Half put back, the data stays closed: the next start finishes the job.
        const bool putBack = rollBack();
        if (putBack)
            reopenOld();
        return fail(QStringLiteral("복구한 파일을 자료 폴더에 넣지 못했습니다.\r\r%1").arg(failed)
                    + (putBack ? kKept : kNotPutBack));
    }
    step(QStringLiteral("finish"));
    if (!RestoreJournal::remove(m_dataDir))
        m_work->setAutoRemove(false); // the next start finds all done, not a folder gone
    m_installed = m_placing;
    if (serverTx)
        m_installed.prepend(dbName); // its rows, on the server
    step(QStringLiteral("done"));
    return true;
}

bool DataRestore::rollBack()
{
    // Written before the first file goes back, so a crash part-way is
    // undone to the end at the next start.
    step(QStringLiteral("back journal"));
    const RestoreJournal journal =
        journalFor(RestoreJournal::Direction::Back, m_work->path(), m_aside, m_placing, m_existed);
    QString why;
    journal.write(m_dataDir, &why); // without it, still better to try than to stop half-way
    const bool ok = RunRestoreSwap(m_dataDir, journal, m_stepHook, &why);
    if (ok) {
        // Whichever journal is there (the forward one if this one could not
        // be written) must not send the next start the other way.
        step(QStringLiteral("back finish"));
        if (!RestoreJournal::remove(m_dataDir))
            m_work->setAutoRemove(false);
        step(QStringLiteral("back done"));
    } else {
        m_work->setAutoRemove(false); // the kept files must survive for the next start
    }
    m_installed.clear();
    return ok;
}

bool DataRestore::reopen(TDm *dm, const std::function<bool()> &reopenTables)
{
    bool ok = reopenTables ? reopenTables() : (dm ? dm->OpenTables() : true);
    const bool server = bool(m_serverTx);
    bool commitFailed = false;
    if (!ok) {
        m_error = dm ? dm->lastOpenError() : QString();
    } else if (server) {
        // The data opens: the server's new rows count from now on.
        try {
            step(QStringLiteral("server commit"));
            m_serverTx->commit();
        } catch (const DbError &e) {
            ok = false;
            commitFailed = true;
            m_error = QStringLiteral("복구한 자료를 서버에 넣지 못했습니다.\r\r%1").arg(e.message());
        }
    }
    // Not committed: the server keeps its rows as they were.
    m_serverTx.reset();
    m_server.reset();
    if (ok) {
        if (server && dm) {
            // Read again, now with the restored rows.
            dm->CloseTables();
            if (!dm->OpenTables()) {
                m_error = dm->lastOpenError();
                return false;
            }
        }
        return true;
    }
    // Only the connection: the views were closed by installFiles(), and
    // closing them twice without a reopen between is not safe.
    if (dm)
        dm->db().close();
    const bool putBack = rollBack();
    m_putBack = true;
    if (!putBack)
        m_error += kNotPutBack;
    else if (commitFailed)
        m_error += kKept;
    if (putBack && dm)
        dm->OpenTables();
    return false;
}

bool DataRestore::copyToServer(Database &server)
{
    const QString checked = Database::fileNameIn(m_work->filePath(QStringLiteral("new")));
    struct Finish
    {
        const ArchiveObserver &o;
        ~Finish()
        {
            if (o.finished)
                o.finished(); // the status line is cleared
        }
    } finish{m_observer};
    try {
        CopySource rows(checked, CopySource::Access::Private);
        // The database is one entry of the archive, as on the embedded engine.
        if (m_observer.fileStarted)
            m_observer.fileStarted(QFileInfo(checked).fileName());
        CopyAllTables(rows, server, [this](int all) {
            if (m_observer.progress)
                m_observer.progress(all, all);
        });
    } catch (const DbError &e) {
        return fail(QStringLiteral("복구한 자료를 서버에 넣지 못했습니다.\r\r%1").arg(e.message()) + kKept);
    }
    return true;
}
