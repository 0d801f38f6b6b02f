#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Called before each step of a swap with the step's name ("journal",
// "keep Tamvo.sqlite", "place Tamvo.sqlite", "back memo.txt", ...), so a
// test can stop a real process exactly there.
using RestoreStepHook = std::function<void(const QString &step)>;

// The record of a restore's swap, kept in the data folder while its files
// are being replaced. Each file goes in by one atomic rename of a complete,
// synced file over the old one, the old one kept first in <work>/old, so
// the data folder never lacks a database. The journal names the work
// folder and the files: a swap cut off by a crash or a power cut is
// finished (forward) or undone (back) at the next start, before the data
// is opened. Every step can be repeated any number of times.
struct RestoreJournal
{
    enum class Direction { Forward, Back };
    struct Entry
    {
        QString name;
        bool existed = false; // in the data folder when the swap began
        bool remove = false;  // only taken away: a journal file of the old database
    };
    enum class ReadResult { None, Ok, Unreadable };

    Direction direction = Direction::Forward;
    QString workDir;      // absolute; beside or inside the data folder
    QList<Entry> entries; // in swap order

    static QString fileName(); // ".tamvo-restore.journal"; ".tamvo-" names are never backed up
    static QString pathIn(const QString &dataDir);
    // True for a work folder name a restore makes (".tamvo-restore-XXXXXX").
    static bool isWorkFolderName(const QString &name);

    // Temporary name, synced, renamed into place, folder synced.
    bool write(const QString &dataDir, QString *error) const;
    ReadResult read(const QString &dataDir);
    static bool remove(const QString &dataDir);
};

// Carries out a journal's swap in the data folder: forward puts the new
// files in, back puts the kept old ones again. Steps already done are
// skipped, so running it again after a crash finishes the job. On failure
// *failed names the file (with the system's reason).
bool RunRestoreSwap(const QString &dataDir, const RestoreJournal &journal, const RestoreStepHook &hook,
                    QString *failed);

struct RestoreRecovery
{
    enum class Outcome {
        Nothing,    // no swap was left half-done
        Finished,   // finished forward: the restored data is in place
        PutBack,    // undone: the data from before the restore is in place
        Abandoned,  // a journal without its work folder: removed, nothing touched
        Failed,     // a step failed; the journal stays for the next start
        Unreadable, // a journal that cannot be read; nothing touched
    };
    Outcome outcome = Outcome::Nothing;
    QString message; // Korean, ready to show; empty for Nothing
    QStringList removedFolders; // leftover work folders taken away
    // The program must not open the data: Failed or Unreadable.
    bool mustStop() const { return outcome == Outcome::Failed || outcome == Outcome::Unreadable; }
};

// The lock file a running program keeps in its data folder.
QString DataFolderLockName(); // ".tamvo-data.lock"

// At start-up, before the data is opened and with the data folder locked:
// finishes or undoes a swap left half-done, then removes the work folders
// (".tamvo-restore-XXXXXX", beside or inside the data folder) that no
// journal refers to. Those beside it stay while another data folder of the
// same parent is in use, as they might be that one's. No other folder is
// ever touched.
RestoreRecovery RecoverRestore(const QString &dataDir, const RestoreStepHook &hook = {});
