/*
 * Counts whole days since the last backup and decides from them whether leaving the program must
 * make a new one.
 */
#include "BackupCheck.h"
#include "common/TextUtil.h"

#include <cmath>

int BackupDayCount(const QDate &today, const QString &backupDate)
{
    if (backupDate.trimmed().isEmpty())
        return 0;
    const QDate last = ParseDateText(backupDate);
    if (!last.isValid())
        return -1;
    // Absolute, so a stored date that lies after today counts too.
    return int(std::llabs(last.daysTo(today)));
}

bool IsBackupDue(const QDate &today, const QString &backupDate, double backupChk)
{
    const int days = BackupDayCount(today, backupDate);
    if (days < 0)
        return true;
    // A NaN or infinite setting becomes 0, which makes every readable date due. Rounding to
    // nearest even maps 2.5 to 2 and 3.5 to 4.
    const double chk = std::isfinite(backupChk) ? std::nearbyint(backupChk) : 0.0;
    return double(days) >= chk;
}
