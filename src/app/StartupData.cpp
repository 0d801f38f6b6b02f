#include "StartupData.h"
#include "DataFolderLock.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/DataRules.h"
#include "data/Database.h"
#include "data/Dm.h"
#include "data/SqliteFile.h"
#include "maintenance/DataRestore.h"
#include "maintenance/FileSync.h"
#include "maintenance/RestoreRecovery.h"
#include "widgets/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>


namespace {

const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

StartupData::StartupData(const QString &programDir) : m_programDir(programDir) {}

StartupData::~StartupData() = default;

void StartupData::beforePrompt()
{
    if (m_beforePrompt)
        m_beforePrompt();
}

bool StartupData::stop(int code)
{
    m_exitCode = code;
    return false;
}

bool StartupData::dataExistedBefore() const
{
    return !TamvoIni(m_programDir).readString(IniKeys::VerInfo, IniKeys::Ver).isEmpty()
           || !ListBackupArchives(BackupFolderFor(QString())).isEmpty();
}

QList<BackupArchiveInfo> StartupData::backups(const QString &databaseFile) const
{
    QStringList folders;
    if (!databaseFile.isEmpty()) {
        const QString configured = SqliteFileBackupPath(databaseFile);
        if (!configured.trimmed().isEmpty())
            folders << BackupFolderFor(configured);
    }
    folders << BackupFolderFor(QString());
    QList<BackupArchiveInfo> all;
    QSet<QString> seen;
    for (const QString &f : std::as_const(folders)) {
        const QString canonical = QFileInfo(f).canonicalFilePath();
        const QString key = canonical.isEmpty() ? QDir::cleanPath(f) : canonical;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        all += ListBackupArchives(f);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const BackupArchiveInfo &a, const BackupArchiveInfo &b) { return a.made > b.made; });
    return all;
}

bool StartupData::lockFolder()
{
    if (m_lock && m_lock->isLocked())
        return true;
    if (!QDir().mkpath(m_dataDir)) {
        beforePrompt();
        Prompt::error(nullptr, QStringLiteral("자료 폴더를 만들 수 없습니다: %1").arg(shown(m_dataDir)));
        return stop(1);
    }
    m_lock = std::make_unique<DataFolderLock>(m_dataDir);
    if (m_lock->tryLock())
        return true;
    beforePrompt();
    Prompt::error(nullptr, m_lock->refusal());
    m_lock.reset();
    return stop(0);
}

bool StartupData::prepare()
{
    if (prepareSteps())
        return true;
    m_lock.reset(); // the program ends: the folder is free at once
    return false;
}

bool StartupData::prepareSteps()
{
    try {
        EnsureAlias(QStringLiteral("Tamvo"));
    } catch (const DbError &e) {
        beforePrompt();
        Prompt::error(nullptr, e.message());
        return stop(1);
    }
    m_dataDir = QDir(AliasPath(QStringLiteral("Tamvo"))).absolutePath();
    // On a server the data is the server's; several counters share it, so
    // neither the folder lock nor the file checks apply.
    const DataSource source = AliasSource(QStringLiteral("Tamvo"));
    if (source.isServer()) {
        try {
            QDir().mkpath(m_dataDir);
            CreateDBIn(source);
            return true;
        } catch (const DbError &e) {
            beforePrompt();
            Prompt::error(nullptr, e.message());
            return stop(1);
        }
    }
    const bool existed = dataExistedBefore();

    // A folder that is gone (a shared folder not connected) is not made
    // anew behind the user's back.
    bool answered = false;
    if (!QFileInfo(m_dataDir).isDir() && existed) {
        if (offerBackup(Loss::FolderMissing, QString()) == Choice::Quit)
            return false;
        answered = true;
    }
    if (!lockFolder())
        return false;

    const RestoreRecovery recovered = RecoverRestore(m_dataDir);
    if (!recovered.message.isEmpty()) {
        beforePrompt();
        if (recovered.mustStop()) {
            Prompt::error(nullptr, recovered.message);
            return stop(1);
        }
        Prompt::info(nullptr, recovered.message);
    }

    const QFileInfo db(Database::fileNameIn(m_dataDir));
    if (existed && !answered && (!db.exists() || db.size() == 0)) {
        if (offerBackup(db.exists() ? Loss::Empty : Loss::Missing, QString()) == Choice::Quit)
            return false;
    }
    return createTables();
}

bool StartupData::createTables()
{
    const QString file = Database::fileNameIn(m_dataDir);
    for (int attempt = 0;; ++attempt) {
        try {
            CreateDBIn(m_dataDir);
            return true;
        } catch (const DbError &e) {
            QString detail;
            if (attempt == 0 && SqliteFileLooksDamaged(file, &detail)) {
                if (offerBackup(Loss::Damaged, detail) == Choice::Quit)
                    return false;
                continue;
            }
            beforePrompt();
            Prompt::error(nullptr, e.message());
            return stop(1);
        }
    }
}

bool StartupData::afterOpen(TDm &dm)
{
    if (dm.lastOpenError().isEmpty()) {
        reportStoredData(dm);
        return true;
    }
    if (dm.source().isServer()) {
        beforePrompt();
        Prompt::error(nullptr, dm.lastOpenError());
        return stop(1);
    }
    QString detail;
    if (!SqliteFileLooksDamaged(Database::fileNameIn(m_dataDir), &detail)) {
        // Not the file itself (a table of another version, say): start-up goes on.
        beforePrompt();
        Prompt::error(nullptr, dm.lastOpenError());
        return true;
    }
    dm.CloseTables();
    if (offerBackup(Loss::Damaged, detail) == Choice::Quit || !createTables()) {
        m_lock.reset();
        return false;
    }
    if (!dm.OpenTables()) {
        beforePrompt();
        Prompt::error(nullptr, dm.lastOpenError());
    }
    return true;
}

void StartupData::reportStoredData(TDm &dm)
{
    // Rows stored before a rule was enforced stay as they are: the master
    // is told which, and mends them on the screens.
    QString report;
    try {
        report = StoredDataReport(dm.db());
    } catch (const DbError &) {
        return; // a read failing now shows at the first screen that reads it
    }
    if (report.isEmpty())
        return;
    beforePrompt();
    Prompt::info(nullptr, report);
}

QString StartupData::setAsideDamaged()
{
    const QString file = Database::fileNameIn(m_dataDir);
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = file + QStringLiteral(".damaged-") + stamp;
    for (int i = 2; QFileInfo::exists(kept); ++i)
        kept = file + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(i);
    if (!QFile::rename(file, kept))
        return QString();
    // Its journal files stay with it: together they are what was on disk.
    for (const char *suffix : kCompanions)
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            QFile::rename(file + QLatin1String(suffix), kept + QLatin1String(suffix));
    SyncFolder(m_dataDir);
    return kept;
}

bool StartupData::restoreFrom(const BackupArchiveInfo &archive)
{
    DataRestore restore(m_dataDir);
    if (!restore.prepare(archive.path)) {
        Prompt::error(nullptr, restore.error());
        return false;
    }
    if (!restore.installFiles(nullptr)) {
        Prompt::error(nullptr, restore.error());
        return false;
    }
    return true;
}

StartupData::Choice StartupData::offerBackup(Loss loss, const QString &detail)
{
    beforePrompt();
    const QString file = Database::fileNameIn(m_dataDir);
    QString reason;
    switch (loss) {
    case Loss::FolderMissing:
        reason = QStringLiteral("자료 폴더를 찾을 수 없습니다.\r%1\r\r"
                                "공유 폴더나 외장 디스크에 있다면 연결을 확인한 뒤 프로그램을 다시 시작하세요.")
                     .arg(shown(m_dataDir));
        break;
    case Loss::Missing:
        reason = QStringLiteral("자료 파일이 없습니다.\r%1\r\r"
                                "전에 쓰던 자료가 있었으므로 빈 자료를 새로 만들지 않았습니다.")
                     .arg(shown(file));
        break;
    case Loss::Empty:
        reason = QStringLiteral("자료 파일이 비어 있습니다(0 바이트).\r%1\r\r"
                                "전에 쓰던 자료가 있었으므로 빈 자료로 바꾸지 않았습니다.")
                     .arg(shown(file));
        break;
    case Loss::Damaged:
        reason = QStringLiteral("자료 파일이 손상되어 열 수 없습니다.\r%1\r\r%2").arg(shown(file), detail);
        break;
    }
    const bool damaged = loss == Loss::Damaged;
    const QList<BackupArchiveInfo> found = backups(damaged ? file : QString());

    bool offered = false;
    for (const BackupArchiveInfo &a : found) {
        const QString which = QStringLiteral("백업 파일: %1\r만든 때: %2")
                                  .arg(shown(a.path), a.made.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        const QString question = offered ? QStringLiteral("그다음으로 최근인 백업으로 복구할까요?\r\r") + which
                                         : reason + QStringLiteral("\r\r가장 최근 백업으로 복구할까요?\r\r") + which;
        offered = true;
        if (!Prompt::confirm(nullptr, question))
            break;
        if (!lockFolder())
            return Choice::Quit;
        // The damaged file steps aside for the archive's checks and stays
        // in the folder; if the archive is refused it goes back.
        QString kept;
        if (damaged && QFileInfo::exists(file) && (kept = setAsideDamaged()).isEmpty()) {
            Prompt::error(nullptr, QStringLiteral("손상된 자료 파일의 이름을 바꿀 수 없어 복구하지 않았습니다.\r\r%1").arg(shown(file)));
            return Choice::Quit;
        }
        if (restoreFrom(a)) {
            QString done = QStringLiteral("백업 파일로 자료를 복구했습니다.\r\r%1").arg(shown(a.path));
            if (!kept.isEmpty())
                done += QStringLiteral("\r\r손상된 자료 파일은 자료 폴더에 다음 이름으로 남겨 두었습니다.\r%1").arg(shown(kept));
            Prompt::info(nullptr, done);
            return Choice::Restored;
        }
        if (!kept.isEmpty() && !QFileInfo::exists(file)) {
            QFile::rename(kept, file);
            for (const char *suffix : kCompanions)
                if (QFileInfo::exists(kept + QLatin1String(suffix)))
                    QFile::rename(kept + QLatin1String(suffix), file + QLatin1String(suffix));
            SyncFolder(m_dataDir);
        }
    }

    QString question = QStringLiteral("빈 자료로 새로 시작할까요?\r\r"
                                      "지금까지의 자료 없이 처음 상태로 시작하며, 첫 로그인은 초기 비밀번호로 합니다.\r"
                                      "'아니요'를 누르면 아무것도 바꾸지 않고 프로그램을 끝냅니다.");
    if (!offered)
        question = reason + QStringLiteral("\r\r백업 파일이 없습니다.\r%1\r\r").arg(shown(BackupFolderFor(QString())))
                   + question;
    if (!Prompt::confirm(nullptr, question))
        return Choice::Quit;
    if (!lockFolder())
        return Choice::Quit;
    if (damaged && QFileInfo::exists(file)) {
        const QString kept = setAsideDamaged();
        if (kept.isEmpty()) {
            Prompt::error(nullptr, QStringLiteral("손상된 자료 파일의 이름을 바꿀 수 없어 새로 시작하지 않았습니다.\r\r%1").arg(shown(file)));
            return Choice::Quit;
        }
        Prompt::info(nullptr, QStringLiteral("손상된 자료 파일은 자료 폴더에 다음 이름으로 남겨 두었습니다.\r%1").arg(shown(kept)));
    }
    return Choice::StartEmpty;
}
