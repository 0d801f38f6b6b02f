#pragma once
#include "DataArchive.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class Database;
class TDm;

// True for a name that can only land directly in the data folder: no folder
// part, no "..", no drive or absolute path, no control or invisible
// characters, no blank at either end and no dot at the end.
bool IsPlainEntryName(const QString &name);

// Puts an archive's files into the data folder without ever leaving it
// half-replaced:
//  1. prepare() checks the archive and unpacks it into a work folder beside
//     the data folder. Entry names must be plain file names, none twice
//     (letter case and composed letters aside), none over a folder of the
//     data folder; every entry must read back whole (CRC, declared size).
//     The archive's database must pass SQLite's integrity check and hold
//     every table its program version had; its schema is never taken over:
//     a new database is made and the archived rows copied in, each value
//     checked, then its keys (unique, not empty) and its transactions
//     (lines, customers) are checked. Nothing of the current data is mixed
//     in: a table newer than the archive starts empty, a field newer than
//     it at its default; only this computer's backup folder is kept.
//     Nothing in the data folder changes here.
//  2. installFiles() closes the data module and moves the unpacked files
//     in, each replaced file moved aside (not deleted) first. On a server
//     the checked rows replace every table's rows in one transaction, held
//     open until reopen(), so a failure leaves both as they were.
//  3. reopen() opens the data module again; if that fails the files moved
//     aside are put back and the previous data is reopened. On a server the
//     new rows are committed here, once the data has opened: until then the
//     other counters see the rows of before, and a restore left without
//     reopen() changes nothing on the server.
class DataRestore
{
public:
    // A data folder (its SQLite file) or a server with its data folder.
    explicit DataRestore(const DataSource &source);
    ~DataRestore();

    void setObserver(const ArchiveObserver &observer) { m_observer = observer; }

    bool prepare(const QString &archivePath);
    QStringList preparedFiles() const { return m_files; }

    bool installFiles(TDm *dm);
    int installedCount() const { return m_installed.size(); }

    // reopenTables defaults to dm->OpenTables(); a test may stand in.
    bool reopen(TDm *dm, const std::function<bool()> &reopenTables = {});
    bool putBack() const { return m_putBack; }

    QString error() const { return m_error; } // Korean, ready to show
    // After prepare(): what the archive holds that the rules now refuse
    // but a restore installs as it is (fractions of a won); empty if none.
    QString notice() const { return m_notice; }

private:
    bool fail(const QString &text);

    // --- checking and unpacking (DataRestore.cpp) ---
    // Checks the archive's database, unpacked privately at path, and builds
    // <work>/new/Tamvo.sqlite from its rows.
    bool checkDatabase(const QString &path);

    // --- installing and putting back (DataRestoreInstall.cpp) ---
public:
    // Called before each step of installFiles() and of a put-back with the
    // step's name (see RestoreRecovery.h); a test stops a process there.
    void setStepHook(std::function<void(const QString &step)> hook) { m_stepHook = std::move(hook); }

private:
    bool rollBack(); // false: the journal stays for the next start to finish
    void step(const QString &name) const;

    std::function<void(const QString &)> m_stepHook;
    QStringList m_placing; // archive names in swap order, the database first
    QStringList m_existed; // of those, the ones the data folder held before
    // On a server: the checked rows into every table, uncommitted until the
    // files are in; false with m_error set when refused.
    bool copyToServer(Database &server);

    std::unique_ptr<Database> m_server;      // the restore's own connection
    std::unique_ptr<class Transaction> m_serverTx; // the new rows, not yet committed
    DataSource m_source;
    QString m_dataDir;
    ArchiveObserver m_observer;
    std::unique_ptr<QTemporaryDir> m_work;
    QStringList m_files;     // names unpacked into the work folder
    QStringList m_installed; // names now in the data folder from the archive
    QStringList m_aside;     // journal files of the old database taken away with it
    QString m_error;
    QString m_notice;
    bool m_putBack = false;
    QString m_archiveName; // the file restored from, for the deletion log
};
