#include "DataRestore.h"
#include "FileSync.h"
#include "data/CreateDB.h"
#include "data/Database.h"
#include "data/Dm.h"
#include "data/TableDefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <sqlite3.h>
#include <zip.h>

namespace {

const QString kKept = QStringLiteral("\r\r지금 사용 중인 자료는 그대로입니다.");

// A small RAII handle for a raw SQLite connection.
struct Sqlite
{
    sqlite3 *db = nullptr;
    ~Sqlite() { sqlite3_close(db); }
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

    // Runs one statement and returns its first column, row by row.
    bool column(const char *sql, QStringList *rows, const QString &bind = QString())
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        const QByteArray b = bind.toUtf8();
        if (!bind.isNull())
            sqlite3_bind_text(st, 1, b.constData(), b.size(), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            if (rows)
                *rows << QString::fromUtf8(t ? t : "");
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
    bool exec(const QString &sql) { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
};

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString zipText(zip_t *za)
{
    return QString::fromLocal8Bit(zip_strerror(za));
}

QString zipFileText(zip_file_t *zf)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(zf)));
}

} // namespace

bool IsPlainEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

DataRestore::DataRestore(const QString &dataDir) : m_dataDir(QDir(dataDir).absolutePath()) {}

DataRestore::~DataRestore() = default;

bool DataRestore::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool DataRestore::prepare(const QString &archivePath)
{
    m_files.clear();
    m_error.clear();
    struct Finish
    {
        const ArchiveObserver &o;
        ~Finish()
        {
            if (o.finished)
                o.finished();
        }
    } finish{m_observer};

    const QString shownName = QDir::toNativeSeparators(archivePath);
    if (!QFileInfo(archivePath).isFile())
        return fail(QStringLiteral("백업 파일을 찾을 수 없습니다.\r\r%1").arg(shownName));

    int zerr = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zerr);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(QStringLiteral("선택한 파일은 올바른 백업 파일이 아니거나 손상되었습니다.\r\r%1\r%2")
                        .arg(shownName, why) + kKept);
    }
    struct Closer
    {
        zip_t *za;
        ~Closer() { zip_discard(za); }
    } closer{za};

    const QString dbName = QFileInfo(Database::fileNameIn(m_dataDir)).fileName();
    struct Item
    {
        zip_uint64_t index;
        QString name;
        qint64 size;
        qint64 mtime;
    };
    QList<Item> items;
    QSet<QString> seen;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0)
            return fail(QStringLiteral("백업 파일을 읽을 수 없습니다.\r\r%1").arg(zipText(za)) + kKept);
        const QString raw = QString::fromUtf8(st.name ? st.name : "");
        if (!IsPlainEntryName(raw))
            return fail(QStringLiteral("백업 파일에 허용되지 않는 항목이 있어 복구하지 않았습니다.\r\r항목: %1\r\r"
                                       "백업 파일에는 폴더 없이 파일 이름만 들어 있어야 합니다.")
                            .arg(raw) + kKept);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fail(QStringLiteral("암호가 걸린 백업 파일은 복구할 수 없습니다.\r\r항목: %1").arg(raw) + kKept);
        // The database keeps the name the program opens.
        const QString name = raw.compare(dbName, Qt::CaseInsensitive) == 0 ? dbName : raw;
        if (seen.contains(name.toLower()))
            return fail(QStringLiteral("백업 파일에 같은 이름의 항목이 두 번 들어 있습니다.\r\r항목: %1").arg(raw) + kKept);
        seen.insert(name.toLower());
        // A journal belongs to the connection that wrote it, never to a restored file.
        if (DataArchiver::isTransientFile(name, dbName))
            continue;
        items.append({zip_uint64_t(i), name, qint64(st.size), (st.valid & ZIP_STAT_MTIME) ? qint64(st.mtime) : 0});
        total += qint64(st.size);
    }

    // Work folder beside the data folder (same disk, so the files can be
    // renamed in); inside it when the parent cannot be written.
    const QString parent = QFileInfo(m_dataDir).absolutePath();
    if (QFileInfo(parent).isWritable()
        && QStorageInfo(parent).rootPath() == QStorageInfo(QFileInfo::exists(m_dataDir) ? m_dataDir : parent).rootPath())
        m_work = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral(".tamvo-restore-XXXXXX")));
    if (!m_work || !m_work->isValid()) {
        QDir().mkpath(m_dataDir);
        m_work = std::make_unique<QTemporaryDir>(QDir(m_dataDir).filePath(QStringLiteral(".tamvo-restore-XXXXXX")));
    }
    if (!m_work->isValid() || !QDir(m_work->path()).mkpath(QStringLiteral("new"))
        || !QDir(m_work->path()).mkpath(QStringLiteral("old")))
        return fail(QStringLiteral("복구 작업 폴더를 만들 수 없습니다.\r\r%1").arg(QDir::toNativeSeparators(parent)) + kKept);
    const QStorageInfo disk(m_work->path());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < total + 16 * 1024 * 1024)
        return fail(QStringLiteral("디스크 공간이 부족하여 복구할 수 없습니다.\r\r필요한 공간: %1 MB")
                        .arg((total >> 20) + 16) + kKept);
    const QDir newDir(m_work->filePath(QStringLiteral("new")));

    qint64 done = 0;
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    for (const Item &it : items) {
        if (m_observer.fileStarted)
            m_observer.fileStarted(it.name);
        zip_file_t *zf = zip_fopen_index(za, it.index, 0);
        if (!zf)
            return fail(QStringLiteral("백업 파일이 손상되어 복구하지 않았습니다.\r\r%1: %2").arg(it.name, zipText(za)) + kKept);
        QFile out(newDir.filePath(it.name));
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            return fail(QStringLiteral("파일을 풀 수 없습니다.\r\r%1: %2").arg(it.name, out.errorString()) + kKept);
        }
        qint64 written = 0;
        int lastFile = -1, lastTotal = -1;
        while (true) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                const QString why = zipFileText(zf);
                zip_fclose(zf);
                return fail(QStringLiteral("백업 파일이 손상되어 복구하지 않았습니다.\r\r%1: %2").arg(it.name, why) + kKept);
            }
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n) {
                zip_fclose(zf);
                return fail(QStringLiteral("파일을 풀 수 없습니다.\r\r%1: %2").arg(it.name, out.errorString()) + kKept);
            }
            written += n;
            done += n;
            const int f = it.size > 0 ? int(written * 100 / it.size) : 100;
            const int t = total > 0 ? int(done * 100 / total) : 100;
            if ((f != lastFile || t != lastTotal) && m_observer.progress)
                m_observer.progress(qMin(f, 100), qMin(t, 100));
            lastFile = f;
            lastTotal = t;
        }
        const int closeError = zip_fclose(zf);
        out.close();
        if (closeError != 0 || written != it.size)
            return fail(QStringLiteral("백업 파일이 손상되어 복구하지 않았습니다.\r\r%1: 크기가 맞지 않습니다.").arg(it.name) + kKept);
        if (m_observer.progress)
            m_observer.progress(100, total > 0 ? int(done * 100 / total) : 100);
        if (it.mtime > 0)
            SetFileTime(out.fileName(), it.mtime);
        m_files << it.name;
    }

    if (m_files.contains(dbName) && !checkDatabase(newDir.filePath(dbName)))
        return false;
    for (const QString &n : std::as_const(m_files))
        if (!SyncFile(newDir.filePath(n)))
            return fail(QStringLiteral("풀어 놓은 파일을 디스크에 기록하지 못했습니다.\r\r%1").arg(n) + kKept);
    return true;
}

bool DataRestore::checkDatabase(const QString &path)
{
    const QString damaged = QStringLiteral("백업 파일 안의 자료가 손상되어 복구하지 않았습니다.\r\r%1");
    {
        Sqlite s;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &s.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return fail(damaged.arg(s.message()) + kKept);
        // The check visits every index entry against its table; with the
        // whole file in cache it runs several times faster.
        s.exec(QStringLiteral("PRAGMA cache_size=-262144"));
        s.exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
        QStringList found;
        if (!s.column("PRAGMA integrity_check", &found))
            return fail(damaged.arg(s.message()) + kKept);
        if (found != QStringList{QStringLiteral("ok")})
            return fail(damaged.arg(found.mid(0, 10).join(QLatin1Char('\r'))) + kKept);

        QStringList tables;
        if (!s.column("SELECT name FROM sqlite_master WHERE type='table'", &tables))
            return fail(damaged.arg(s.message()) + kKept);
        QStringList present, missing;
        for (const TableDef &t : AllTables()) {
            bool has = false;
            for (const QString &n : std::as_const(tables))
                has = has || n.compare(t.name, Qt::CaseInsensitive) == 0;
            (has ? present : missing) << t.name;
        }
        if (present.isEmpty())
            return fail(QStringLiteral("선택한 백업 파일에는 이 프로그램의 자료가 없습니다.") + kKept);
        for (const QString &table : std::as_const(present)) {
            QStringList columns;
            if (!s.column("SELECT name FROM pragma_table_info(?)", &columns, table))
                return fail(damaged.arg(s.message()) + kKept);
            for (const FieldDef &f : FindTable(table)->fields) {
                bool has = false;
                for (const QString &c : std::as_const(columns))
                    has = has || c.compare(f.name, Qt::CaseInsensitive) == 0;
                if (!has)
                    return fail(QStringLiteral("백업 파일의 자료가 프로그램 버전과 맞지 않아 복구하지 않았습니다.\r\r"
                                               "%1 자료에 %2 항목이 없습니다.")
                                    .arg(FindTable(table)->fileName, f.name) + kKept);
            }
        }

        // A table the archive lacks keeps its current contents.
        const QString current = Database::fileNameIn(m_dataDir);
        if (!missing.isEmpty() && QFileInfo::exists(current)) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(s.db, "ATTACH DATABASE ? AS cur", -1, &st, nullptr);
            const QByteArray file = QFile::encodeName(current);
            sqlite3_bind_text(st, 1, file.constData(), file.size(), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                return fail(QStringLiteral("지금 자료를 읽을 수 없습니다.\r\r%1").arg(s.message()) + kKept);
            if (!s.exec(QStringLiteral("BEGIN")))
                return fail(QStringLiteral("자료를 옮기지 못했습니다.\r\r%1").arg(s.message()) + kKept);
            for (const QString &table : std::as_const(missing)) {
                QStringList create, indexes;
                s.column("SELECT sql FROM cur.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", &create, table);
                if (create.isEmpty())
                    continue;
                s.column("SELECT sql FROM cur.sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE "
                         "AND sql IS NOT NULL",
                         &indexes, table);
                bool ok = s.exec(create.first());
                for (const QString &i : std::as_const(indexes))
                    ok = ok && s.exec(i);
                ok = ok && s.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM cur.%1").arg(quoted(table)));
                if (!ok) {
                    const QString why = s.message();
                    s.exec(QStringLiteral("ROLLBACK"));
                    return fail(QStringLiteral("자료를 옮기지 못했습니다.\r\r%1: %2").arg(table, why) + kKept);
                }
            }
            if (!s.exec(QStringLiteral("COMMIT")))
                return fail(QStringLiteral("자료를 옮기지 못했습니다.\r\r%1").arg(s.message()) + kKept);
            s.exec(QStringLiteral("DETACH DATABASE cur"));
        }
    }
    // Whatever is still missing is created empty, as at start-up.
    try {
        CreateDBIn(QFileInfo(path).absolutePath());
    } catch (const DbError &e) {
        return fail(e.message() + kKept);
    }
    return true;
}
