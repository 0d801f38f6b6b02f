#pragma once

class QWidget;

// The automatic-backup check of the main window's FormClose. Does nothing
// unless a user is logged in (Session::LoggedIn) and Dm is open. When
// IsBackupDue(today, BackupDate, BackupChk) holds, shows TFrmAutoBackup
// modally (through Prompt::execDialog), which stores today's date in
// Setup.BackupDate once its archive is complete. Returns true when the
// backup window was shown.
bool RunExitBackupCheck(QWidget *parent);
