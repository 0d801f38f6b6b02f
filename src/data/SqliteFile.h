#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// An SQLite database file handled from outside the program's own
// connection: the start-up checks of a file that would not open, and the
// page-by-page copy a backup makes of the file in use.

// Asks SQLite itself: "file is not a database" or "database disk image is
// malformed" (or a quick check that finds broken pages) is damage; being
// locked, unreadable or read-only is not. Reads the whole file.
bool SqliteFileLooksDamaged(const QString &file, QString *detail);

// Setup.BackupPath straight from the file; empty when it cannot be read.
QString SqliteFileBackupPath(const QString &file);

// Copies the file through a connection of its own with SQLite's online
// backup; a write from elsewhere in the middle makes it start over, so the
// copy is always one committed state. progress(percent) as pages go.
bool SqliteFileCopy(const QString &source, const QString &target, const std::function<void(int percent)> &progress,
                    QString *error);

// The engine's consistency check of one table and its indexes; empty when
// sound, else its first complaints (or the error that stopped it).
QStringList SqliteFileTableProblems(const QString &file, const QString &table, int max = 10);

// Writes a compacted copy of the file to target (VACUUM INTO): the rows
// as they are, none of the space of deleted rows, every index built anew.
// tick() is called now and then while it works, on this thread.
bool SqliteFileCompactInto(const QString &file, const QString &target, const std::function<void()> &tick,
                           QString *error);

// Bytes the file's pages hold, the free ones left out: about the size of
// a compacted copy.
qint64 SqliteFileUsedBytes(const QString &file);
