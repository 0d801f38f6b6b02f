#pragma once
#include <QDateTime>
#include <QLockFile>
#include <QString>

// One program per data folder, whichever computer it runs on: a lock file
// inside the data folder and, beside it, a note of who holds it. Both
// names start with ".tamvo-", which backups and restores leave alone.
// A lock left by a process of this computer that no longer runs is taken
// over; any other lock is refused, naming its holder.
class DataFolderLock
{
public:
    explicit DataFolderLock(const QString &dataDir);
    ~DataFolderLock(); // lets go: the note first, then the lock
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    bool tryLock();
    bool isLocked() const { return m_held; }

    struct Holder
    {
        QString computer;
        QString user;
        QDateTime since;
        qint64 pid = 0;
    };
    // Who holds the lock (after tryLock() failed).
    Holder holder() const;
    // Korean: the folder is in use, by whom and since when, what to do.
    QString refusal() const;

    static QString lockName();  // ".tamvo-data.lock"
    static QString ownerName(); // ".tamvo-data.owner"
    // The note's text for this process, as holder() reads it back.
    static QByteArray ownerNote(const Holder &h);

private:
    QString m_dir;
    QLockFile m_lock;
    bool m_held = false;
};
