#pragma once
#include <QDate>
#include <QString>

// The exit rule for the automatic backup, free of the database and the
// screens so every case can be checked on its own.

// Whole days between today and the stored backup date, as an absolute
// value. An empty date counts as today; -1 when the text is not a date.
int BackupDayCount(const QDate &today, const QString &backupDate);

// True when leaving the program now must make a backup: at least
// backupChk (rounded to a whole number, halves to even) days lie between today and
// backupDate in either direction. A date that cannot be read counts as
// due, so a damaged setting never stops the backups.
bool IsBackupDue(const QDate &today, const QString &backupDate, double backupChk);
