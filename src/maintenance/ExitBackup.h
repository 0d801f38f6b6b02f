#pragma once

class QWidget;

// The automatic-backup check of the main window's FormClose. Does nothing
// unless a user is logged in (Session::LoggedIn) and Dm is open. When
// IsBackupDue(today, BackupDate, BackupChk) holds, stores today's date in
// Setup.BackupDate first, then shows TFrmAutoBackup modally (through
// Prompt::execDialog). Returns true when the backup window was shown.
bool RunExitBackupCheck(QWidget *parent);
