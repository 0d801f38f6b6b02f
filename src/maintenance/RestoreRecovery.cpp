#include "RestoreRecovery.h"
#include "DataRestore.h"
#include "FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const QByteArray kMagic = QByteArrayLiteral("TAMVO-RESTORE-JOURNAL 1");

fs::path native(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Present in any form, a dangling link included.
bool present(const QString &path)
{
    std::error_code ec;
    const fs::file_type t = fs::symlink_status(native(path), ec).type();
    return t != fs::file_type::not_found && t != fs::file_type::none;
}

QString systemText(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}

// One atomic rename; an existing target is replaced in the same step.
bool renameOver(const QString &from, const QString &to, QString *why)
{
    std::error_code ec;
    fs::rename(native(from), native(to), ec);
    if (ec && why)
        *why = systemText(ec);
    return !ec;
}

// Keeps the file as it is under a second name: a hard link (the same data,
// nothing copied); on a file system without links, a synced copy renamed
// into place.
bool keepAside(const QString &from, const QString &to, QString *why)
{
    std::error_code ec;
    fs::create_hard_link(native(from), native(to), ec);
    if (!ec)
        return true;
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part) || !SyncFile(part)) {
        QFile::remove(part);
        if (why)
            *why = systemText(ec);
        return false;
    }
    return renameOver(part, to, why);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString DataFolderLockName()
{
    return QStringLiteral(".tamvo-data.lock");
}

QString RestoreJournal::fileName()
{
    return QStringLiteral(".tamvo-restore.journal");
}

QString RestoreJournal::pathIn(const QString &dataDir)
{
    return QDir(dataDir).filePath(fileName());
}

bool RestoreJournal::isWorkFolderName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^\\.tamvo-restore-[A-Za-z0-9_-]{6}$"));
    return re.match(name).hasMatch();
}

bool RestoreJournal::write(const QString &dataDir, QString *error) const
{
    QByteArray text = kMagic + '\n';
    text += "direction\t" + QByteArray(direction == Direction::Forward ? "forward" : "back") + '\n';
    text += "work\t" + QDir(dataDir).relativeFilePath(workDir).toUtf8() + '\n';
    for (const Entry &e : entries)
        text += "file\t" + QByteArray(e.remove ? "remove" : "replace") + '\t' + (e.existed ? '1' : '0') + '\t'
                + e.name.toUtf8() + '\n';
    text += "end\n";

    const QString path = pathIn(dataDir);
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    auto fail = [&](const QString &why) {
        f.close();
        QFile::remove(part);
        if (error)
            *error = why;
        return false;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(f.errorString());
    if (f.write(text) != text.size() || !f.flush())
        return fail(f.errorString());
    f.close();
    if (!SyncFile(part))
        return fail(QStringLiteral("fsync"));
    QString why;
    if (!renameOver(part, path, &why))
        return fail(why);
    // A journal the disk may lose guards nothing.
    if (!SyncFolder(dataDir)) {
        if (error)
            *error = QStringLiteral("fsync %1").arg(QDir::toNativeSeparators(dataDir));
        return false;
    }
    return true;
}

RestoreJournal::ReadResult RestoreJournal::read(const QString &dataDir)
{
    entries.clear();
    workDir.clear();
    QFile f(pathIn(dataDir));
    if (!f.exists())
        return ReadResult::None;
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult::Unreadable;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Magic, direction, work, files..., "end", and the empty rest after the last newline.
    if (lines.size() < 5 || lines.first() != kMagic || lines.at(lines.size() - 2) != "end" || !lines.last().isEmpty())
        return ReadResult::Unreadable;
    bool haveDirection = false;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> parts = lines.at(i).split('\t');
        if (parts.first() == "direction" && parts.size() == 2 && !haveDirection) {
            if (parts.at(1) == "forward")
                direction = Direction::Forward;
            else if (parts.at(1) == "back")
                direction = Direction::Back;
            else
                return ReadResult::Unreadable;
            haveDirection = true;
        } else if (parts.first() == "work" && parts.size() == 2 && workDir.isEmpty()) {
            workDir = QDir::cleanPath(QDir(dataDir).absoluteFilePath(QString::fromUtf8(parts.at(1))));
        } else if (parts.first() == "file" && parts.size() == 4) {
            Entry e;
            e.name = QString::fromUtf8(parts.at(3));
            if ((parts.at(1) != "remove" && parts.at(1) != "replace") || (parts.at(2) != "0" && parts.at(2) != "1")
                || !IsPlainEntryName(e.name))
                return ReadResult::Unreadable;
            e.remove = parts.at(1) == "remove";
            e.existed = parts.at(2) == "1";
            entries.append(e);
        } else {
            return ReadResult::Unreadable;
        }
    }
    // Only a restore's own work folder, beside or inside this data folder.
    const QString data = QDir::cleanPath(QDir(dataDir).absolutePath());
    const QFileInfo work(workDir);
    const QString workParent = QDir::cleanPath(work.absolutePath());
    if (!haveDirection || !isWorkFolderName(work.fileName())
        || (workParent != data && workParent != QDir::cleanPath(QFileInfo(data).absolutePath())))
        return ReadResult::Unreadable;
    return ReadResult::Ok;
}

bool RestoreJournal::remove(const QString &dataDir)
{
    const QString path = pathIn(dataDir);
    const bool ok = !QFileInfo::exists(path) || QFile::remove(path);
    SyncFolder(dataDir);
    return ok;
}

bool RunRestoreSwap(const QString &dataDir, const RestoreJournal &journal, const RestoreStepHook &hook,
                    QString *failed)
{
    const QDir data(dataDir);
    const QDir newDir(QDir(journal.workDir).filePath(QStringLiteral("new")));
    const QDir oldDir(QDir(journal.workDir).filePath(QStringLiteral("old")));
    auto step = [&](const QString &name) {
        if (hook)
            hook(name);
    };
    QString why;
    auto fail = [&](const QString &name) {
        if (failed)
            *failed = why.isEmpty() ? name : QStringLiteral("%1: %2").arg(name, why);
        return false;
    };
    if (!QDir().mkpath(oldDir.path()))
        return fail(shown(oldDir.path()));

    if (journal.direction == RestoreJournal::Direction::Forward) {
        for (const RestoreJournal::Entry &e : journal.entries) {
            const QString d = data.filePath(e.name);
            const QString n = newDir.filePath(e.name);
            const QString o = oldDir.filePath(e.name);
            if (e.remove) {
                if (!present(d))
                    continue;
                step(QStringLiteral("take ") + e.name);
                if (!renameOver(d, o, &why))
                    return fail(e.name);
                if (!SyncFolder(oldDir.path()))
                    return fail(shown(oldDir.path()));
                continue;
            }
            if (!present(n))
                continue; // in place already
            if (present(d) && !present(o)) {
                step(QStringLiteral("keep ") + e.name);
                if (!keepAside(d, o, &why))
                    return fail(e.name);
                // The kept file must outlast a power cut before the old name is taken.
                if (!SyncFolder(oldDir.path()))
                    return fail(shown(oldDir.path()));
            }
            step(QStringLiteral("place ") + e.name);
            if (!renameOver(n, d, &why))
                return fail(e.name);
        }
    } else {
        // Last in, first out: the old database gets its own journal back
        // only once it is in place again.
        for (auto it = journal.entries.crbegin(); it != journal.entries.crend(); ++it) {
            const RestoreJournal::Entry &e = *it;
            const QString d = data.filePath(e.name);
            const QString n = newDir.filePath(e.name);
            const QString o = oldDir.filePath(e.name);
            if (present(o)) {
                step(QStringLiteral("back ") + e.name);
                if (!renameOver(o, d, &why))
                    return fail(e.name);
            } else if (!e.remove && !e.existed && !present(n) && present(d)) {
                // Came with the archive and had no earlier version.
                step(QStringLiteral("back ") + e.name);
                if (!QFile::remove(d))
                    return fail(e.name);
            }
        }
    }
    if (!SyncFolder(dataDir))
        return fail(shown(dataDir));
    return true;
}

RestoreRecovery RecoverRestore(const QString &dataDir, const RestoreStepHook &hook)
{
    RestoreRecovery r;
    const QString data = QDir::cleanPath(QDir(dataDir).absolutePath());
    const QString stopped = QStringLiteral("지난번 자료 복구가 끝나기 전에 프로그램이 멈췄습니다.\r\r");

    // A journal never finished writing: nothing was changed under it.
    QFile::remove(RestoreJournal::pathIn(data) + QStringLiteral(".part"));
    RestoreJournal j;
    switch (j.read(data)) {
    case RestoreJournal::ReadResult::None:
        break;
    case RestoreJournal::ReadResult::Unreadable:
        r.outcome = RestoreRecovery::Outcome::Unreadable;
        r.message = QStringLiteral("자료 폴더에 읽을 수 없는 복구 기록이 있어 프로그램을 시작하지 않았습니다.\r\r%1\r\r"
                                   "자료가 반쯤 바뀌어 있을 수 있으니 구입처에 문의하세요.")
                        .arg(shown(RestoreJournal::pathIn(data)));
        return r;
    case RestoreJournal::ReadResult::Ok:
        if (!QFileInfo(j.workDir).isDir()) {
            RestoreJournal::remove(data);
            r.outcome = RestoreRecovery::Outcome::Abandoned;
            r.message = stopped
                        + QStringLiteral("복구 작업 폴더를 찾을 수 없어 마무리하지 못했습니다.\r%1\r\r"
                                         "자료가 맞는지 확인하고, 필요하면 자료관리의 자료 복구로 백업 파일에서 복구하세요.")
                              .arg(shown(j.workDir));
            break;
        }
        QString failed;
        if (!RunRestoreSwap(data, j, hook, &failed)) {
            r.outcome = RestoreRecovery::Outcome::Failed;
            r.message = stopped
                        + QStringLiteral("남은 복구 작업을 마무리하지 못했습니다.\r\r%1\r\r"
                                         "자료 폴더에 쓸 수 있는지, 디스크 공간이 있는지 확인한 뒤 프로그램을 다시 시작하세요.")
                              .arg(failed);
            return r;
        }
        if (hook)
            hook(QStringLiteral("finish"));
        RestoreJournal::remove(data);
        if (j.direction == RestoreJournal::Direction::Forward) {
            r.outcome = RestoreRecovery::Outcome::Finished;
            r.message = stopped + QStringLiteral("복구하던 백업 파일의 자료로 마저 바꾸어 놓았습니다.");
        } else {
            r.outcome = RestoreRecovery::Outcome::PutBack;
            r.message = stopped + QStringLiteral("복구하기 전의 자료로 되돌려 놓았습니다.");
        }
        break;
    }

    // Work folders no journal refers to: a restore stopped while unpacking,
    // or one finished but not yet cleared away.
    auto sweep = [&](const QString &folder, const QSet<QString> &referenced) {
        const QFileInfoList found = QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &fi : found) {
            if (!RestoreJournal::isWorkFolderName(fi.fileName()))
                continue;
            const QString path = QDir::cleanPath(fi.absoluteFilePath());
            if (referenced.contains(path))
                continue;
            if (QDir(path).removeRecursively())
                r.removedFolders << path;
        }
    };
    sweep(data, {});
    const QString parent = QDir::cleanPath(QFileInfo(data).absolutePath());
    if (parent == data)
        return r;
    // Beside it, another data folder of the same parent may be mid-swap, or
    // unpacking an archive with no journal yet.
    QSet<QString> referenced;
    const QFileInfoList siblings = QDir(parent).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &s : siblings) {
        const QString path = QDir::cleanPath(s.absoluteFilePath());
        if (path == data || RestoreJournal::isWorkFolderName(s.fileName()))
            continue;
        if (QFileInfo::exists(QDir(path).filePath(DataFolderLockName())))
            return r;
        if (!QFileInfo::exists(RestoreJournal::pathIn(path)))
            continue;
        RestoreJournal other;
        if (other.read(path) != RestoreJournal::ReadResult::Ok)
            return r; // cannot tell which folder is its own: leave them all
        referenced.insert(other.workDir);
    }
    sweep(parent, referenced);
    return r;
}
