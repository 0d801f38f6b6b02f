#pragma once
#include "maintenance/DataArchive.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class DataFolderLock;
class TDm;

// What start-up does with the data before the login:
//  - one program per data folder (DataFolderLock); a second is told who
//    holds it and ends;
//  - a restore cut off half-way is finished or undone (RecoverRestore);
//  - a database that is missing, empty or damaged where data existed
//    before is never replaced silently by an empty one: the user is told
//    and offered the newest backup, then, declining, asked outright
//    whether to start empty; declining that too ends the program with the
//    data folder as it was. A damaged file is kept in the data folder
//    under a dated name before anything takes its place.
// Damage is looked for only when opening fails, so a normal start stays fast.
class StartupData
{
public:
    explicit StartupData(const QString &programDir);
    ~StartupData(); // lets go of the data folder
    StartupData(const StartupData &) = delete;
    StartupData &operator=(const StartupData &) = delete;

    // Runs before the first message (hides the splash).
    void setBeforePrompt(std::function<void()> fn) { m_beforePrompt = std::move(fn); }

    // Up to every table being there (CreateDB). False: the program ends
    // with exitCode(); the reason has been shown.
    bool prepare();
    // After the data module opened the data: damage found only now is
    // handled as in prepare(); any other open error is shown and start-up
    // goes on. Opened, stored rows that break a rule enforced since they
    // were written (keys, whole won) are listed for the master, unchanged.
    // False: the program ends.
    bool afterOpen(TDm &dm);

    int exitCode() const { return m_exitCode; }
    QString dataDir() const { return m_dataDir; }

    // An earlier start left its version mark in Tamvo.ini, or backups exist.
    bool dataExistedBefore() const;
    // Backup archives, newest first: of the settings' BackupPath when the
    // database can tell it, and of the default folder.
    QList<BackupArchiveInfo> backups(const QString &databaseFile) const;

private:
    enum class Loss { FolderMissing, Missing, Empty, Damaged };
    enum class Choice { Restored, StartEmpty, Quit };

    bool prepareSteps();
    Choice offerBackup(Loss loss, const QString &detail);
    bool restoreFrom(const BackupArchiveInfo &archive);
    bool lockFolder();
    bool createTables();
    void reportStoredData(TDm &dm);
    QString setAsideDamaged(); // the dated name it now has; empty on failure
    void beforePrompt();
    bool stop(int code);

    QString m_programDir;
    QString m_dataDir;
    std::unique_ptr<DataFolderLock> m_lock;
    std::function<void()> m_beforePrompt;
    int m_exitCode = 0;
};
