#include "ExitBackup.h"
#include "BackupCheck.h"
#include "TFrmAutoBackup.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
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
    try {
        Dm->updateSetup({{QStringLiteral("BackupDate"), DateText(today)}});
    } catch (const DbError &e) {
        // The backup still runs; only the date could not be kept.
        Prompt::error(parent, e.message());
    }
    TFrmAutoBackup form(parent);
    Prompt::execDialog(&form);
    return true;
}
