#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

#include "data/DataSource.h"
#include "users/BackupLocation.h" // BackupFolderFor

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
    QString movedAside;     // the time-stamped name an earlier archive of the same name now has
    QStringList removed;    // older archives deleted to keep the newest ones
    QString error;          // Korean, ready to show
};

// What a backup does besides packing the folder.
struct ArchiveOptions
{
    // Written into the archived copy's settings row (Setup.BackupDate) when
    // not empty; the live data is not touched.
    QString backupDate;
    // An archive the clean-up of older archives must leave alone (the one a
    // restore is about to put back).
    QString spare;
};

QString BackupArchiveName(const QDate &day); // 2004-03-07.zip
QString SafetyArchiveName(const QDate &day); // Auto_2004-03-07.zip

// What a file name in a backup folder says about the archive. The program's
// own names are the dated name, the safety name (Auto_ and the date), and
// either of them with the time the archive was made when a later archive of
// the same day took the plain name: 2004-03-07_093012.zip, with "-2", "-3"...
// before ".zip" should that name be taken too.
struct ArchiveName
{
    bool own = false;    // one of the names above
    bool safety = false; // Auto_
    QDate day;
    QTime time;          // only for a time-stamped name
};
ArchiveName ParseArchiveName(const QString &fileName);

// One archive in a backup folder, for the restore dialog and the offer of
// the newest backup when the data cannot be opened.
struct BackupArchiveInfo
{
    QString path;
    // When it was made: the date of the name with the time of a time-stamped
    // name, or for a plain dated name the file's time when it was written on
    // that day (else the end of that day, it being the day's last archive);
    // any other .zip file its modification time.
    QDateTime made;
    qint64 size = 0;
    bool own = false;       // a name of this program (dated, time-stamped or Auto_)
    bool safety = false;    // Auto_: the data just before a restore
    bool timeKnown = true;  // false when made holds the date alone
};
// Every .zip file directly in folder, newest first.
QList<BackupArchiveInfo> ListBackupArchives(const QString &folder);

// Already-compressed kinds are stored as they are.
bool IsStoredUncompressed(const QString &fileName);

// Packs every file directly inside a data folder into one ZIP archive.
// The database goes in as one consistent SQLite snapshot (TakeSnapshot),
// whichever engine holds it, so the program may keep it open. The archive is
// written under a temporary name and renamed into place only once complete
// and on disk. An earlier archive of the same name keeps its contents under
// the time-stamped name in the same folder; nothing is ever overwritten.
// Then, when a keep count is set, only the newest that many of the
// program's own archives stay; no other file of the folder is touched.
// A backup folder that is the data folder or lies inside it is refused.
class DataArchiver
{
public:
    // A folder (the SQLite file in it) or a server with its data folder.
    DataArchiver(const DataSource &source, const QString &backupDir);

    void setObserver(const ArchiveObserver &observer) { m_observer = observer; }
    void setOptions(const ArchiveOptions &options) { m_options = options; }
    // 0 (the default) keeps every archive.
    void setKeepCount(int keep) { m_keep = keep; }

    ArchiveResult archive(const QString &fileName);

    // Names inside the data folder that never go into an archive: the live
    // journal files of the database belong to the open connection.
    static bool isTransientFile(const QString &fileName, const QString &databaseName);
    // Temporary files of an unfinished backup start with this.
    static QString temporaryPrefix() { return QStringLiteral(".tamvo-"); }

private:
    // The backup folder is allowed, exists and takes a new file; false with r.error set.
    bool openTarget(const QString &partPath, const QString &finalPath, ArchiveResult &r);
    bool putInPlace(const QString &partPath, const QString &finalPath, ArchiveResult &r);
    void removeOlder(const QString &finalPath, ArchiveResult &r);

    DataSource m_source;
    QString m_dataDir;
    QString m_backupDir;
    ArchiveObserver m_observer;
    ArchiveOptions m_options;
    int m_keep = 0;
};

