#include "SqliteFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {

struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close(db); }
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

} // namespace

bool SqliteFileLooksDamaged(const QString &file, QString *detail)
{
    if (!QFileInfo(file).isFile())
        return false;
    auto isDamage = [](int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; };
    Connection c;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        *detail = c.message();
        return isDamage(rc);
    }
    sqlite3_busy_timeout(c.db, 2000);
    sqlite3_stmt *st = nullptr;
    rc = sqlite3_prepare_v2(c.db, "PRAGMA quick_check", -1, &st, nullptr);
    QStringList rows;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            rows << QString::fromUtf8(t ? t : "");
        }
    }
    if (rc != SQLITE_DONE)
        *detail = c.message();
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return isDamage(rc);
    *detail = rows.mid(0, 5).join(QLatin1Char('\r'));
    return rows != QStringList{QStringLiteral("ok")};
}

QString SqliteFileBackupPath(const QString &file)
{
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return QString();
    sqlite3_stmt *st = nullptr;
    QString path;
    if (sqlite3_prepare_v2(c.db, "SELECT \"BackupPath\" FROM \"Setup\" ORDER BY \"No\" LIMIT 1", -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        path = QString::fromUtf8(t ? t : "");
    }
    sqlite3_finalize(st);
    return path;
}

bool SqliteFileCopy(const QString &source, const QString &target, const std::function<void(int)> &progress,
                    QString *error)
{
    Connection src, dst;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = src.message();
        return false;
    }
    sqlite3_busy_timeout(src.db, 10000);
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        *error = dst.message();
        return false;
    }
    // The copy is a scratch file read once right after; the archive is what
    // gets flushed to disk.
    sqlite3_exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b) {
        *error = dst.message();
        return false;
    }
    int rc = SQLITE_OK;
    int lastPercent = -1;
    int busyTries = 0;
    while (true) {
        rc = sqlite3_backup_step(b, 2048);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busyTries > 500)
                break;
            sqlite3_sleep(20);
            continue;
        }
        if (rc != SQLITE_OK)
            break;
        const int pages = sqlite3_backup_pagecount(b);
        const int percent = pages > 0 ? int(qint64(pages - sqlite3_backup_remaining(b)) * 100 / pages) : 100;
        if (percent != lastPercent && progress)
            progress(percent);
        lastPercent = percent;
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    if (sqlite3_errcode(dst.db) != SQLITE_OK) {
        *error = dst.message();
        return false;
    }
    return true;
}

QStringList SqliteFileTableProblems(const QString &file, const QString &table, int max)
{
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {c.message()};
    sqlite3_busy_timeout(c.db, 5000);
    sqlite3_stmt *st = nullptr;
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QByteArray sql = QStringLiteral("PRAGMA integrity_check(\"%1\")").arg(quoted).toUtf8();
    int rc = sqlite3_prepare_v2(c.db, sql.constData(), int(sql.size()), &st, nullptr);
    QStringList rows;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW && rows.size() < max) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            rows << QString::fromUtf8(t ? t : "");
        }
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        rows << c.message();
    sqlite3_finalize(st);
    if (rows == QStringList{QStringLiteral("ok")})
        return {};
    if (rows.isEmpty())
        rows << QStringLiteral("integrity_check");
    return rows;
}

namespace {
int tickHandler(void *p)
{
    (*static_cast<const std::function<void()> *>(p))();
    return 0;
}
} // namespace

bool SqliteFileCompactInto(const QString &file, const QString &target, const std::function<void()> &tick,
                           QString *error)
{
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = c.message();
        return false;
    }
    sqlite3_busy_timeout(c.db, 5000);
    if (tick)
        sqlite3_progress_handler(c.db, 20000, tickHandler, const_cast<std::function<void()> *>(&tick));
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(c.db, "VACUUM INTO ?", -1, &st, nullptr);
    const QByteArray name = target.toUtf8();
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc != SQLITE_DONE)
        *error = c.message();
    sqlite3_finalize(st);
    sqlite3_progress_handler(c.db, 0, nullptr, nullptr);
    return rc == SQLITE_DONE;
}

qint64 SqliteFileUsedBytes(const QString &file)
{
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    auto number = [&](const char *pragma) {
        sqlite3_stmt *st = nullptr;
        qint64 n = 0;
        if (sqlite3_prepare_v2(c.db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    return (number("PRAGMA page_count") - number("PRAGMA freelist_count")) * number("PRAGMA page_size");
}
