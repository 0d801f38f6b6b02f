#include "Snapshot.h"
#include "CreateDB.h"
#include "Database.h"
#include "SqliteFile.h"
#include "TableCopy.h"

#include <QFile>
#include <QUuid>

namespace {

QString connectionName(const char *what)
{
    return QString::fromLatin1(what) + QUuid::createUuid().toString(QUuid::Id128);
}

void copyFromServer(const DataSource &source, Database &target, const std::function<void(int)> &progress)
{
    Database live(connectionName("SnapshotSource_"));
    live.open(source);
    // One snapshot of every table; nothing is written through it.
    live.exec(live.dialect().beginSnapshot());
    try {
        CopySource from(live);
        CopyAllTables(from, target, progress);
        live.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            live.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
        }
        throw;
    }
}

} // namespace

bool TakeSnapshot(const DataSource &source, const QString &target, const QString &backupDate,
                  const std::function<void(int)> &progress, QString *error)
{
    if (!source.isServer()) {
        if (!SqliteFileCopy(source.sqliteFile(), target, progress, error))
            return false;
    } else {
        QFile::remove(target); // the scratch name may exist, empty
    }
    try {
        Database copy(connectionName("Snapshot_"));
        copy.open(target);
        if (source.isServer()) {
            CreateTablesIn(copy);
            copyFromServer(source, copy, progress);
        }
        // The archive says when it was made; the live data keeps its own date
        // until the archive is complete.
        if (!backupDate.isEmpty())
            copy.update(QStringLiteral("Setup"), {{QStringLiteral("BackupDate"), backupDate}}, QString());
        copy.close();
    } catch (const DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}
