/*
 * Builds a ZIP backup of a data folder and reads back the backups that already lie in a backup
 * folder. DataArchiver::archive runs the steps in a fixed order. openTarget checks and tidies the
 * backup folder, collectEntries lists the folder's files and swaps the database for a fresh
 * snapshot, and writeArchive packs them into a ".part" file through libzip callbacks that feed
 * Progress. putInPlace then gives the finished file its final name, and removeOlder prunes the
 * program's older archives, relying on ListBackupArchives returning them newest first. Each
 * observer member is checked before it is called.
 */
#include "DataArchive.h"
#include "FileSync.h"
#include "ZipErrorText.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/Snapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Compared, ignoring case, with the text after a file name's last dot by IsStoredUncompressed.
const char *const kStoredExtensions[] = {"ACE", "ARC", "ARJ", "BH",  "CAB", "ENC", "GZ",  "HA",
                                         "JAR", "LHA", "LZH", "PAK", "PK3", "PK_", "RAR", "TAR",
                                         "TGZ", "UUE", "UU",  "WAR", "XXE", "Z",   "ZIP", "ZOO"};

// One file to pack. For the database, source is the snapshot file while name stays the database's
// own name. size feeds both the gauges and the ZIP stat, and mtime is in seconds since the epoch.
struct Entry
{
    QString name;   // name inside the archive
    QString source; // file read
    qint64 size = 0;
    qint64 mtime = 0;
};

// Reports progress as whole percentages, so the screen is repainted only
// when a gauge would move.
class Progress
{
public:
    // Holds the observer by reference; in writeArchive both stay alive until zip_close has read
    // every entry.
    explicit Progress(const ArchiveObserver &o) : m_o(o) {}

    void begin(qint64 total) { m_total = total; }
    void startFile(const Entry &e)
    {
        m_fileSize = e.size;
        m_fileDone = 0;
        // Resetting the last values to -1 makes each file's first report reach the observer, even
        // at 0%.
        m_lastFile = m_lastTotal = -1;
        if (m_o.fileStarted)
            m_o.fileStarted(e.name);
        report();
    }
    void advance(qint64 bytes)
    {
        m_fileDone += bytes;
        m_done += bytes;
        report();
    }
    void report()
    {
        // A zero-size file counts as 100% at once. Example: 333 of 1000 bytes gives 33, and 1333
        // of 4000 in total gives 33; a further 5 bytes changes neither value, so no call is made.
        const int f = m_fileSize > 0 ? int(m_fileDone * 100 / m_fileSize) : 100;
        const int t = m_total > 0 ? int(m_done * 100 / m_total) : 100;
        if ((f != m_lastFile || t != m_lastTotal) && m_o.progress)
            m_o.progress(qMin(f, 100), qMin(t, 100));
        m_lastFile = f;
        m_lastTotal = t;
    }

private:
    const ArchiveObserver &m_o;
    qint64 m_total = 0, m_done = 0, m_fileSize = 0, m_fileDone = 0;
    int m_lastFile = -1, m_lastTotal = -1;
};

// One archive entry read from its file by libzip while the archive is
// written; each read moves the gauges.
struct EntrySource
{
    Entry entry;
    Progress *progress = nullptr;
    std::function<void()> lastClosed; // after the last entry
    QFile file;
    // Filled when a command fails, handed to libzip on ZIP_SOURCE_ERROR, and released on
    // ZIP_SOURCE_FREE.
    zip_error_t error;
};

// libzip sends each command for one entry's source here. The file opens only when libzip starts
// reading it, which happens during zip_close, so files are read one after another and every read
// advances the gauges.
zip_int64_t entryCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *s = static_cast<EntrySource *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->file.setFileName(s->entry.source);
        // Unbuffered because libzip supplies its own buffer of len bytes, so reads go straight
        // into it.
        if (!s->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            zip_error_set(&s->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        // Called only after a successful open, so a file that cannot be opened is never announced.
        s->progress->startFile(s->entry);
        return 0;
    case ZIP_SOURCE_READ: {
        // A read returning 0 tells libzip the entry's data has ended.
        const qint64 n = s->file.read(static_cast<char *>(data), qint64(len));
        if (n < 0) {
            zip_error_set(&s->error, ZIP_ER_READ, errno);
            return -1;
        }
        s->progress->advance(n);
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        s->file.close();
        if (s->lastClosed)
            s->lastClosed();
        return 0;
    case ZIP_SOURCE_STAT: {
        // Reports the listed size and time and declares the bytes unencrypted and uncompressed, so
        // libzip applies the compression that writeArchive chose for the entry.
        zip_stat_t *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->size = zip_uint64_t(s->entry.size);
        st->mtime = time_t(s->entry.mtime);
        st->comp_method = ZIP_CM_STORE;
        st->encryption_method = ZIP_EM_NONE;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    // The source owns its EntrySource: libzip sends this once, when the source is released by
    // zip_close, zip_discard or zip_source_free.
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Names exactly the commands handled above; any other command reaches the default branch
        // and fails.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Deletes every file in backupDir whose name starts with the temporary prefix, such as part files
// and snapshots from a run that did not finish. Hidden is included because the prefix's leading
// dot makes such files hidden on Unix.
void removeLeftovers(const QString &backupDir)
{
    const QDir dir(backupDir);
    const QStringList names = dir.entryList({DataArchiver::temporaryPrefix() + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names)
        QFile::remove(dir.filePath(n));
}

QString zipText(zip_t *za)
{
    return ZipErrorText(zip_get_error(za));
}

} // namespace

QString BackupArchiveName(const QDate &day)
{
    return DateText(day) + QStringLiteral(".zip");
}

QString SafetyArchiveName(const QDate &day)
{
    return QStringLiteral("Auto_") + DateText(day) + QStringLiteral(".zip");
}

bool IsStoredUncompressed(const QString &fileName)
{
    // Only the text after the last dot counts: "a.tar.gz" is stored because of "gz", and a name
    // without a dot is compressed.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = fileName.mid(dot + 1);
    for (const char *e : kStoredExtensions)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DataArchiver::isTransientFile(const QString &fileName, const QString &databaseName)
{
    // The program's own working files (folder lock, its owner note, a restore
    // journal) belong to this running program, never to an archive.
    if (fileName.startsWith(temporaryPrefix(), Qt::CaseInsensitive))
        return true;
    // For a database named name.db this skips name.db-journal, name.db-wal and name.db-shm in any
    // letter case, while name.db itself passes.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (fileName.compare(databaseName + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

DataArchiver::DataArchiver(const DataSource &source, const QString &backupDir)
    : m_source(source), m_dataDir(source.dataDir), m_backupDir(backupDir)
{
}

namespace {

// Every file directly in the data folder, the database by a snapshot taken
// into `snapshot`; false with r.error set.
bool collectEntries(const DataSource &source, const QString &dataDir, const ArchiveOptions &options,
                    const ArchiveObserver &observer, QTemporaryFile &snapshot, std::vector<Entry> &entries,
                    ArchiveResult &r)
{
    // Every file directly in the data folder; the database by its snapshot.
    const QString dbPath = Database::fileNameIn(dataDir);
    const QString dbName = QFileInfo(dbPath).fileName();
    // Sorted by name ignoring case; the server snapshot below is inserted so as to keep this
    // order.
    const QFileInfoList files = QDir(dataDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System,
                                                              QDir::Name | QDir::IgnoreCase);
    // The database goes in as one consistent copy, in the same form from
    // either engine.
    auto takeSnapshot = [&](Entry &e) {
        // Opening creates the temporary file and fixes its unique name. It is closed at once so
        // TakeSnapshot can write to that path, and the file stays until snapshot is removed or
        // destroyed.
        if (!snapshot.open()) {
            r.error = QStringLiteral("백업 파일을 만들 수 없습니다.\r\r%1").arg(snapshot.errorString());
            return false;
        }
        snapshot.close();
        if (observer.preparing)
            observer.preparing(e.name);
        QString why;
        // During the snapshot its percent goes to the file gauge while the total gauge is held at
        // 0.
        const auto percent = [&observer](int p) {
            if (observer.progress)
                observer.progress(p, 0);
        };
        if (!TakeSnapshot(source, snapshot.fileName(), options.backupDate, percent, &why)) {
            r.error = QStringLiteral("자료 파일의 사본을 만들지 못했습니다.\r\r%1").arg(why);
            return false;
        }
        // The entry now reads from the snapshot and takes the snapshot's size, while mtime stays
        // that of the live file.
        e.source = snapshot.fileName();
        e.size = QFileInfo(e.source).size();
        return true;
    };
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        if (DataArchiver::isTransientFile(name, dbName))
            continue;
        // On a server a database file left in the folder is not the data.
        if (name == dbName && source.isServer())
            continue;
        Entry e{name, fi.absoluteFilePath(), fi.size(), fi.lastModified().toSecsSinceEpoch()};
        // The loop compares names case-sensitively, so only an exact match of the database's name
        // is replaced by a snapshot.
        if (name == dbName && !takeSnapshot(e))
            return false;
        entries.push_back(e);
    }
    if (source.isServer()) {
        // A server's database is no file in the folder, so its snapshot is added as an extra entry
        // under the local database's name, stamped with the current time.
        Entry e{dbName, QString(), 0, QDateTime::currentSecsSinceEpoch()};
        if (!takeSnapshot(e))
            return false;
        // In the folder's order, as if the file were there.
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry &x) {
            // Example: with entries a.txt and z.txt and the database name m.db, the first name
            // above m.db is z.txt, so the snapshot goes between the two; with no name above it,
            // the snapshot goes at the end.
            return x.name.compare(dbName, Qt::CaseInsensitive) > 0;
        });
        entries.insert(at, e);
    }
    return true;
}

// Packs the entries into a new archive at partPath; false with r.error set
// and no part file left.
bool writeArchive(const QString &partPath, const std::vector<Entry> &entries, const ArchiveObserver &observer,
                  ArchiveResult &r)
{
    // Every EntrySource points at this, and libzip reads the sources inside zip_close, so it must
    // live until the function returns.
    Progress progress(observer);
    qint64 total = 0;
    for (const Entry &e : entries)
        total += e.size;
    // The total is the sum of the listed sizes, so the total gauge reaches 100 only when every
    // byte has been read.
    progress.begin(total);

    int zerr = 0;
    // ZIP_TRUNCATE makes any file already at partPath start over.
    zip_t *za = zip_open(QFile::encodeName(partPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zerr);
        r.error = QStringLiteral("백업 파일을 만들지 못했습니다.\r\r%1").arg(ZipErrorText(&ze));
        zip_error_fini(&ze);
        return false;
    }
    // zip_discard frees the archive and its sources without writing anything; the part file is
    // then removed.
    auto fail = [&](const QString &why) {
        r.error = QStringLiteral("백업 파일을 만들지 못했습니다.\r\r%1").arg(why);
        zip_discard(za);
        QFile::remove(partPath);
        return false;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        // Once zip_source_function succeeds the zip source owns this; it is deleted here only when
        // that call fails.
        auto *s = new EntrySource;
        s->entry = entries[i];
        s->progress = &progress;
        zip_error_init(&s->error);
        // Only the last entry carries saving, so it fires once, when libzip closes the last file
        // it reads.
        if (i + 1 == entries.size())
            s->lastClosed = observer.saving;
        zip_source_t *src = zip_source_function(za, entryCallback, s);
        if (!src) {
            delete s;
            return fail(zipText(za));
        }
        const zip_int64_t idx = zip_file_add(za, entries[i].name.toUtf8().constData(), src, ZIP_FL_ENC_GUESS);
        if (idx < 0) {
            // zip_file_add did not take the source, so freeing it here runs ZIP_SOURCE_FREE, which
            // deletes s.
            zip_source_free(src);
            return fail(zipText(za));
        }
        const bool stored = IsStoredUncompressed(entries[i].name);
        // Compression level 0 goes with store and level 6 with deflate; the entry also records the
        // listed time.
        if (zip_set_file_compression(za, zip_uint64_t(idx), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) < 0
            || zip_file_set_mtime(za, zip_uint64_t(idx), time_t(entries[i].mtime), 0) < 0)
            return fail(zipText(za));
    }
    // With no entries no callback ever fires, so saving is called here directly.
    if (entries.empty() && observer.saving)
        observer.saving();
    // All file data is read through entryCallback during this call, so the gauges move while it
    // runs.
    if (zip_close(za) < 0)
        return fail(zipText(za));
    if (entries.empty()) {
        // libzip writes nothing for an empty archive; an empty one is still a valid record.
        QFile f(partPath);
        // The write must return exactly 22 bytes, the 4-byte header plus 18 zero bytes; a short
        // write counts as failure.
        if (!f.open(QIODevice::WriteOnly)
            || f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) != 22) {
            QFile::remove(partPath);
            r.error = QStringLiteral("백업 파일을 만들지 못했습니다.\r\r%1").arg(f.errorString());
            return false;
        }
    }
    return true;
}

} // namespace

bool DataArchiver::openTarget(const QString &partPath, const QString &finalPath, ArchiveResult &r)
{
    // Each archive would hold every earlier one, and a restore would unpack
    // them into the data: never inside the data folder.
    r.error = BackupFolderRefusal(m_backupDir, m_dataDir);
    if (!r.error.isEmpty())
        return false;
    if (!QDir().mkpath(m_backupDir)) {
        r.error = QStringLiteral("백업 폴더를 만들 수 없습니다.\r\r%1").arg(QDir::toNativeSeparators(m_backupDir));
        return false;
    }
    // Runs once the folder is known to exist and before the probe, so a stale part file of the
    // same name is already gone.
    removeLeftovers(m_backupDir);

    // The folder must take a new file before any work starts.
    {
        // Creating and deleting the part file tests write access before the snapshot and the
        // packing, both of which can take long.
        QFile probe(partPath);
        if (!probe.open(QIODevice::WriteOnly)) {
            r.error = QStringLiteral("백업 파일을 만들 수 없습니다.\r\r%1\r\r%2")
                          .arg(QDir::toNativeSeparators(finalPath), probe.errorString());
            return false;
        }
        probe.close();
        QFile::remove(partPath);
    }
    return true;
}

ArchiveResult DataArchiver::archive(const QString &fileName)
{
    ArchiveResult r;
    // Declared first so that its destructor runs last on every return, after the snapshot file is
    // gone, and the observer hears finished on success and on failure alike.
    struct Finish
    {
        const ArchiveObserver &o;
        ~Finish()
        {
            if (o.finished)
                o.finished();
        }
    } finish{m_observer};

    const QDir backupDir(m_backupDir);
    const QString finalPath = backupDir.filePath(fileName);
    // Example: fileName "a.zip" gives ".tamvo-a.zip.part"; removeLeftovers and ListBackupArchives
    // both pass over it because of the prefix.
    const QString partPath = backupDir.filePath(temporaryPrefix() + fileName + QStringLiteral(".part"));
    if (!openTarget(partPath, finalPath, r))
        return r;
    // Set before any work, so a failed result still names the intended archive.
    r.archivePath = finalPath;
    if (m_observer.archiveNamed)
        m_observer.archiveNamed(finalPath);

    // QTemporaryFile replaces XXXXXX with a unique part, and on the early returns its destructor
    // deletes the file.
    QTemporaryFile snapshot(backupDir.filePath(temporaryPrefix() + QStringLiteral("snapshot-XXXXXX")));
    std::vector<Entry> entries;
    if (!collectEntries(m_source, m_dataDir, m_options, m_observer, snapshot, entries, r))
        return r;

    if (!writeArchive(partPath, entries, m_observer, r))
        return r;
    snapshot.remove();

    // On failure the part file is removed, and no earlier archive has been moved yet.
    if (!SyncFile(partPath)) {
        QFile::remove(partPath);
        r.error = QStringLiteral("백업 파일을 디스크에 기록하지 못했습니다.\r\r%1").arg(QDir::toNativeSeparators(finalPath));
        return r;
    }
    // Only a complete archive takes the day's name; the earlier one stays
    // where it was until this moment.
    if (!putInPlace(partPath, finalPath, r))
        return r;
    SyncFolder(m_backupDir);
    // ok is set before pruning, so failing to delete an old archive never fails the backup.
    r.ok = true;
    r.files = int(entries.size());
    // removeOlder reads the folder afresh, so any file putInPlace just set aside takes part as one
    // of the program's own archives.
    removeOlder(finalPath, r);
    return r;
}

bool DataArchiver::putInPlace(const QString &partPath, const QString &finalPath, ArchiveResult &r)
{
    const QByteArray part = QFile::encodeName(partPath);
    const QByteArray target = QFile::encodeName(finalPath);
    auto failed = [&](const QString &text) {
        QFile::remove(partPath);
        r.error = text.arg(QDir::toNativeSeparators(finalPath));
        return false;
    };
    const QFileInfo earlier(finalPath);
    if (!earlier.exists()) {
        // Refuses to replace a file that appeared meanwhile.
        if (!QFile::rename(partPath, finalPath))
            return failed(QStringLiteral("백업 파일을 저장하지 못했습니다.\r\r%1"));
        return true;
    }
    // The earlier archive keeps its contents under its name with the time it
    // was made. A second link to it comes first, so the day's name never
    // stands empty: the new archive then replaces the name in one step.
    const QString dir = earlier.absolutePath();
    const QString name = earlier.fileName();
    const bool zip = name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
    const QString stem = zip ? name.chopped(4) : name;
    const QString ext = zip ? name.right(4) : QString();
    // Example: an earlier 2004-03-07.zip last written at 09:30:12 becomes 2004-03-07_093012.zip,
    // or _093012-2.zip if that name is taken. These are forms ParseArchiveName accepts, with
    // suffixes up to 999.
    const QString stamp = QStringLiteral("_") + earlier.lastModified().toString(QStringLiteral("HHmmss"));
    for (int i = 1; i < 1000; ++i) {
        const QString aside = QDir(dir).filePath(stem + stamp + (i > 1 ? QStringLiteral("-%1").arg(i) : QString()) + ext);
        const QByteArray asideName = QFile::encodeName(aside);
        // The link gives the old data a second name; the rename then replaces the final name in
        // one step, so the name always holds either the old archive or the new one.
        if (::link(target.constData(), asideName.constData()) == 0) {
            if (::rename(part.constData(), target.constData()) != 0) {
                ::unlink(asideName.constData());
                return failed(QStringLiteral("백업 파일을 저장하지 못했습니다.\r\r%1"));
            }
            r.movedAside = aside;
            return true;
        }
        // EEXIST means this aside name is already taken, so the next suffix is tried.
        if (errno == EEXIST)
            continue;
        // No hard links on this disk (a memory stick): rename it, then the new one.
        if (QFileInfo::exists(aside))
            continue;
        // In this branch the final name stands empty for a moment; if the second rename fails, the
        // earlier archive is moved back.
        if (!QFile::rename(finalPath, aside))
            return failed(QStringLiteral("같은 이름의 이전 백업 파일을 옮길 수 없습니다.\r\r%1"));
        if (!QFile::rename(partPath, finalPath)) {
            QFile::rename(aside, finalPath);
            return failed(QStringLiteral("백업 파일을 저장하지 못했습니다.\r\r%1"));
        }
        r.movedAside = aside;
        return true;
    }
    // Reached only when all 999 aside names are taken.
    return failed(QStringLiteral("같은 이름의 이전 백업 파일을 옮길 수 없습니다.\r\r%1"));
}

void DataArchiver::removeOlder(const QString &finalPath, ArchiveResult &r)
{
    // A keep count below 1 keeps every archive.
    if (m_keep < 1)
        return;
    // Canonical paths match the same file however its path is spelled.
    const QString made = QFileInfo(finalPath).canonicalFilePath();
    const QString spare = m_options.spare.isEmpty() ? QString() : QFileInfo(m_options.spare).canonicalFilePath();
    // Example: with keep 3 and the own archives, newest first, being made, B, C, D and E, the
    // archives B and C stay while D and E are deleted. Other .zip files and the spare neither
    // count nor get deleted.
    int kept = 1; // the archive just made
    for (const BackupArchiveInfo &a : ListBackupArchives(m_backupDir)) {
        if (!a.own)
            continue;
        const QString path = QFileInfo(a.path).canonicalFilePath();
        if (path == made || (!spare.isEmpty() && path == spare))
            continue;
        if (kept < m_keep) {
            ++kept;
            continue;
        }
        // Only deletions that succeed are reported.
        if (QFile::remove(a.path))
            r.removed << a.path;
    }
    if (!r.removed.isEmpty())
        SyncFolder(m_backupDir);
}


ArchiveName ParseArchiveName(const QString &fileName)
{
    // Group 1 is the Auto_ prefix, groups 2 to 4 are year, month and day, and groups 5 to 7 are
    // hour, minute and second. The -N suffix is matched but not captured.
    static const QRegularExpression pattern(
        QStringLiteral("^(Auto_)?(\\d{4})-(\\d{2})-(\\d{2})(?:_(\\d{2})(\\d{2})(\\d{2})(?:-\\d{1,3})?)?\\.zip$"),
        QRegularExpression::CaseInsensitiveOption);
    ArchiveName n;
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return n;
    const QDate day(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    // A name such as 2004-02-30.zip fits the pattern but names no real day, so it does not count
    // as own.
    if (!day.isValid())
        return n;
    QTime time;
    if (m.hasCaptured(5)) {
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
        // A time such as 250000 fits the digits but is no valid time, so the name is rejected as
        // well.
        if (!time.isValid())
            return n;
    }
    n.own = true;
    n.safety = m.hasCaptured(1);
    n.day = day;
    n.time = time;
    return n;
}

QList<BackupArchiveInfo> ListBackupArchives(const QString &folder)
{
    QList<BackupArchiveInfo> out;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files);
    for (const QFileInfo &f : files) {
        // Part files and snapshots of a run in progress are never offered as archives.
        if (f.fileName().startsWith(DataArchiver::temporaryPrefix()))
            continue;
        BackupArchiveInfo a;
        a.path = f.absoluteFilePath();
        a.size = f.size();
        const ArchiveName n = ParseArchiveName(f.fileName());
        a.own = n.own;
        a.safety = n.safety;
        const QDateTime written = f.lastModified();
        // Foreign files use their write time. A time-stamped name uses its own time. A plain dated
        // name uses its write time only when that falls on its day.
        if (!n.own) {
            a.made = written;
        } else if (n.time.isValid()) {
            a.made = QDateTime(n.day, n.time);
        } else if (written.date() == n.day) {
            a.made = written;
        } else {
            // Copied or touched later: the plain name is the day's last archive.
            a.made = QDateTime(n.day, QTime(23, 59, 59, 999));
            a.timeKnown = false;
        }
        out.append(a);
    }
    // Equal times fall back to the file name, descending, so the order never depends on the order
    // of the folder listing.
    std::stable_sort(out.begin(), out.end(), [](const BackupArchiveInfo &x, const BackupArchiveInfo &y) {
        if (x.made != y.made)
            return x.made > y.made;
        return QFileInfo(x.path).fileName() > QFileInfo(y.path).fileName();
    });
    return out;
}
