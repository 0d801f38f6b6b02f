#include "ExitBackup.h"
#include "BackupCheck.h"
#include "TFrmAutoBackup.h"
#include "common/Clock.h"
#include "data/Dm.h"
#include "users/Session.h"
#include "widgets/Prompt.h"

bool RunExitBackupCheck(QWidget *parent)
{
    if (!Session::LoggedIn || !Dm || !Dm->isOpen())
        return false;
    const QDate today = Clock::today();
    QString backupDate;
    double backupChk = 0;
    try {
        const QSqlRecord setup = Dm->setup();
        backupDate = setup.value(QStringLiteral("BackupDate")).toString();
        backupChk = setup.value(QStringLiteral("BackupChk")).toDouble();
    } catch (const DbError &) {
        // Unreadable settings: back up rather than skip.
    }
    if (!IsBackupDue(today, backupDate, backupChk))
        return false;
    // The window records the date itself, and only after a complete archive.
    TFrmAutoBackup form(parent);
    Prompt::execDialog(&form);
    return true;
}
