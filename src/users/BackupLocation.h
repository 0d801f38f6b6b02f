#pragma once
#include <QString>

// Where backup archives go, and which folders may take them. Kept below the
// screens so the settings dialog and the archiver judge a folder alike.

// The folder for a BackupPath value: "Backup" beside the program when it is
// empty, a relative path taken beside the program, else the path itself.
QString BackupFolderFor(const QString &backupPath);

// True when path is folder itself or lies anywhere below it. Links are
// resolved as far as the folders exist, so a link into the folder counts.
bool IsSameOrInsideFolder(const QString &path, const QString &folder);

// A Korean refusal when backupFolder is the data folder or lies inside it
// (each archive would then hold every earlier one); empty when it may be used.
QString BackupFolderRefusal(const QString &backupFolder, const QString &dataFolder);

// How many of the program's own archives the backup folder keeps: Tamvo.ini
// beside the program, [Backup] Keep; the default when missing or below 1.
int BackupKeepCount(const QString &programDir);
constexpr int kMaxBackupKeep = 9999;
