#include "CreateDB.h"
#include "Alias.h"
#include "Database.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/TextUtil.h"

#include <QDir>

namespace {
// An index whose stored definition differs from the one made now (an
// earlier version's collation, say) is made again, so every comparison the
// queries make can use it.
void createIndexes(Database &db, const TableDef &t)
{
    for (const IndexDef &i : t.indexes) {
        const QString want = db.dialect().createIndex(t, i);
        const QString have = db.indexDefinition(t.sqlIndexName(i));
        if (i.unique) {
            if (!have.isEmpty())
                continue;
            // Stored rows that break the key keep the folder without it
            // until the master mends them (DataRules reports them at start).
            Transaction one(db);
            try {
                db.exec(want);
                one.commit();
            } catch (const DbError &) {
            }
            continue;
        }
        if (!have.isEmpty() && !db.isServer()
            && have.simplified() != QString(want).remove(QStringLiteral("IF NOT EXISTS ")).simplified())
            db.exec(db.dialect().dropIndex(t.sqlIndexName(i)));
        db.exec(want);
    }
}

bool isEmptyTable(Database &db, const TableDef &t)
{
    return !db.scalar(QStringLiteral("SELECT 1 FROM \"%1\" LIMIT 1").arg(t.name)).isValid();
}

void writeSetupDefaults(Database &db)
{
    QVariantMap v;
    v[QStringLiteral("Reader")] = QStringLiteral("KBTYPE");
    v[QStringLiteral("Port")] = QStringLiteral("NONE");
    v[QStringLiteral("ReadStart")] = 1.0;
    v[QStringLiteral("ReadEnd")] = 5.0;
    v[QStringLiteral("CashVIP")] = 10.0;
    v[QStringLiteral("CreditVIP")] = 5.0;
    v[QStringLiteral("CashGOLD")] = 10.0;
    v[QStringLiteral("CreditGOLD")] = 5.0;
    v[QStringLiteral("CashSILVER")] = 10.0;
    v[QStringLiteral("CreditSILVER")] = 5.0;
    v[QStringLiteral("EventChk")] = 1;
    v[QStringLiteral("BackupDate")] = DateText(Clock::today());
    v[QStringLiteral("BackupPath")] = QDir::toNativeSeparators(QDir(AppPaths::programDir()).filePath(QStringLiteral("Backup")));
    v[QStringLiteral("BackupChk")] = 0.0;
    v[QStringLiteral("Title")] = QString();
    db.insert(QStringLiteral("Setup"), v);
}
} // namespace

QString CreateTableSql(const QString &table, const Dialect &dialect)
{
    const TableDef *t = FindTable(table);
    return t ? dialect.createTable(*t) : QString();
}

QStringList CreateDBIn(const DataSource &source)
{
    if (!QDir().mkpath(source.dataDir))
        throw DbError(QStringLiteral("자료 폴더를 만들 수 없습니다: %1").arg(source.dataDir));
    Database db(QStringLiteral("CreateDB"));
    db.open(source);
    if (db.isServer() && !source.schema.isEmpty())
        db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(source.schema)); // name checked at open
    return CreateTablesIn(db);
}

QStringList CreateTablesIn(Database &db)
{
    QStringList created;
    for (const TableDef &t : AllTables()) {
        Transaction tx(db);
        const bool exists = db.tableExists(t.name);
        if (!exists) {
            db.exec(db.dialect().createTable(t));
            created << t.fileName;
        }
        createIndexes(db, t);
        // The one settings row and the one shop row: without them points
        // are not earned and the settings cannot be saved.
        if (t.name == QLatin1String("Setup") && isEmptyTable(db, t))
            writeSetupDefaults(db);
        if (t.name == QLatin1String("User") && isEmptyTable(db, t))
            db.insert(t.name, {});
        tx.commit();
    }
    // Which tables this version had, for a restore of an archive made now.
    if (!db.isServer() && db.scalar(QStringLiteral("PRAGMA user_version")).toInt() < SchemaTables())
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaTables()));
    return created;
}

void DropKeyIndexes(Database &db)
{
    for (const TableDef &t : AllTables())
        for (const IndexDef *i : UniqueKeys(t))
            db.exec(db.dialect().dropIndex(t.sqlIndexName(*i)));
}

QStringList CreateDB()
{
    EnsureAlias(QStringLiteral("Tamvo"));
    return CreateDBIn(AliasSource(QStringLiteral("Tamvo")));
}
