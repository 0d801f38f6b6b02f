#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Progress of a backup or an unpacking, for the list, the status line and
// the two gauges of the maintenance screens. Any member may be left empty.
struct ArchiveObserver
{
    std::function<void(const QString &archivePath)> archiveNamed; // shown beside "저장경로"
    std::function<void(const QString &fileName)> preparing;       // the database snapshot is being taken
    std::function<void(const QString &fileName)> fileStarted;     // a file is being packed or unpacked
    std::function<void(int filePercent, int totalPercent)> progress;
    std::function<void()> saving;   // all data written, the archive is being put in place
    std::function<void()> finished; // done or failed: the status line is cleared
};

struct ArchiveResult
{
    bool ok = false;
    int files = 0;          // entries written
    QString archivePath;    // the finished archive
    QString movedAside;     // where an earlier archive of the same name went
    QString error;          // Korean, ready to show
};

// The folder that receives the archives: BackupPath of the settings, or the
// folder "Backup" beside the program when that is empty.
QString BackupFolder();
QString BackupFolderFor(const QString &backupPath); // the same for a BackupPath value
QString BackupArchiveName(const QDate &day); // 2004-03-07.zip
QString SafetyArchiveName(const QDate &day); // Auto_2004-03-07.zip

// One archive in a backup folder, for the restore dialog and the offer of
// the newest backup when the data cannot be opened.
struct BackupArchiveInfo
{
    QString path;
    QDateTime made; // the file's modification time
    qint64 size = 0;
};
// Every backup archive (*.zip) directly in folder, newest first.
QList<BackupArchiveInfo> ListBackupArchives(const QString &folder);

// Already-compressed kinds are stored as they are.
bool IsStoredUncompressed(const QString &fileName);

// Packs every file directly inside a data folder into one ZIP archive.
// The SQLite database goes in as a consistent snapshot taken with SQLite's
// online backup API, so the program may keep it open. The archive is
// written under a temporary name and renamed into place only once complete
// and on disk; an earlier archive of the same name is then moved to the
// desktop trash, or to a dated ".old" file beside it, never deleted.
class DataArchiver
{
public:
    DataArchiver(const QString &dataDir, const QString &backupDir);

    void setObserver(const ArchiveObserver &observer) { m_observer = observer; }
    void setUseTrash(bool on) { m_useTrash = on; }

    ArchiveResult archive(const QString &fileName);

    // Names inside the data folder that never go into an archive: the live
    // journal files of the database belong to the open connection.
    static bool isTransientFile(const QString &fileName, const QString &databaseName);
    // Temporary files of an unfinished backup start with this.
    static QString temporaryPrefix() { return QStringLiteral(".tamvo-"); }

private:
    QString m_dataDir;
    QString m_backupDir;
    ArchiveObserver m_observer;
    bool m_useTrash = true;
};

// Moves a file out of the way reversibly: to the desktop trash when
// useTrash and the platform has one, else to "<name>.<yyyyMMdd-hhmmss>.old"
// in the same folder. Returns the new location, or an empty text on failure.
QString MoveAside(const QString &path, bool useTrash);

// The common procedure of the backup, automatic backup and restore screens:
// archives the data folder of Dm into BackupFolder() under fileName.
ArchiveResult ArchiveDataFolder(const QString &fileName, const ArchiveObserver &observer = {});
