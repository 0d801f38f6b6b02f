#pragma once
#include <QString>

// Pushes a file's or a folder's contents to the disk, so a rename that
// follows cannot outlive the data it names after a power cut.
bool SyncFile(const QString &path);
bool SyncFolder(const QString &path);
// Sets a file's modification time (seconds since the epoch).
void SetFileTime(const QString &path, qint64 secsSinceEpoch);

// For tests: a disk that fails to sync is not to be had on demand, so a
// test names the paths whose sync reports an I/O error. Null: none.
void SetSyncFaultForTest(bool (*fails)(const QString &path));
