#include "BackupLocation.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The absolute path with every existing part's links resolved; the parts
// that do not exist yet are appended as written.
QString resolved(const QString &path)
{
    QString head = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList tail;
    while (true) {
        const QString canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty()) {
            head = canonical;
            break;
        }
        const QString parent = QFileInfo(head).path();
        if (parent == head)
            break;
        tail.prepend(QFileInfo(head).fileName());
        head = parent;
    }
    for (const QString &part : std::as_const(tail))
        head = QDir(head).filePath(part);
    return QDir::cleanPath(head);
}

} // namespace

QString BackupFolderFor(const QString &backupPath)
{
    const QString path = backupPath.trimmed();
    if (path.isEmpty())
        return AppPaths::file(QStringLiteral("Backup"));
    if (QDir::isRelativePath(path))
        return QDir::cleanPath(AppPaths::file(path));
    return QDir::cleanPath(path);
}

bool IsSameOrInsideFolder(const QString &path, const QString &folder)
{
    const QString p = resolved(path);
    QString f = resolved(folder);
    if (p == f)
        return true;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return p.startsWith(f);
}

QString BackupFolderRefusal(const QString &backupFolder, const QString &dataFolder)
{
    if (!IsSameOrInsideFolder(backupFolder, dataFolder))
        return QString();
    return QStringLiteral("백업 폴더가 자료 폴더 안에 있어 사용할 수 없습니다.\r\r"
                          "자료 폴더 안에 백업하면 백업할 때마다 이전 백업 파일이 모두 다시 들어갑니다. "
                          "자료 폴더 밖의 폴더를 백업경로로 지정하세요.\r\r자료 폴더: %1\r백업 폴더: %2")
        .arg(QDir::toNativeSeparators(dataFolder), QDir::toNativeSeparators(backupFolder));
}

int BackupKeepCount(const QString &programDir)
{
    const int n = TamvoIni(programDir).readInteger(IniKeys::Backup, IniKeys::BackupKeep, IniKeys::BackupKeepDefault);
    if (n < 1)
        return IniKeys::BackupKeepDefault;
    return qMin(n, kMaxBackupKeep);
}
