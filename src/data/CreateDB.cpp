#include "CreateDB.h"
#include "Alias.h"
#include "Database.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/TextUtil.h"

#include <QDir>

namespace {
QString columnSql(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Autoinc:
        return QStringLiteral("\"%1\" INTEGER PRIMARY KEY AUTOINCREMENT").arg(f.name);
    case FieldType::Text:
        return QStringLiteral("\"%1\" TEXT").arg(f.name);
    case FieldType::Integer:
    case FieldType::Boolean:
        return QStringLiteral("\"%1\" INTEGER").arg(f.name);
    case FieldType::Float:
        return QStringLiteral("\"%1\" REAL").arg(f.name);
    case FieldType::Memo:
    case FieldType::Blob:
        return QStringLiteral("\"%1\" TEXT").arg(f.name);
    case FieldType::Graphic:
        return QStringLiteral("\"%1\" BLOB").arg(f.name);
    }
    return QString();
}

void createIndexes(Database &db, const TableDef &t)
{
    for (const IndexDef &i : t.indexes) {
        QStringList cols;
        for (const IndexField &f : i.fields)
            cols << QStringLiteral("\"%1\" COLLATE NOCASE%2").arg(f.field, f.descending ? QStringLiteral(" DESC") : QString());
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
                    .arg(t.sqlIndexName(i), t.name, cols.join(QStringLiteral(", "))));
    }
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

QString CreateTableSql(const QString &table)
{
    const TableDef *t = FindTable(table);
    if (!t)
        return QString();
    QStringList cols;
    for (const FieldDef &f : t->fields) {
        QString c = columnSql(f);
        if (f.name == t->primaryKey && f.type != FieldType::Autoinc)
            c += QStringLiteral(" PRIMARY KEY NOT NULL");
        cols << c;
    }
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t->name, cols.join(QStringLiteral(", ")));
}

QStringList CreateDBIn(const QString &dataDir)
{
    if (!QDir().mkpath(dataDir))
        throw DbError(QStringLiteral("자료 폴더를 만들 수 없습니다: %1").arg(dataDir));
    Database db(QStringLiteral("CreateDB"));
    db.open(Database::fileNameIn(dataDir));
    QStringList created;
    for (const TableDef &t : AllTables()) {
        Transaction tx(db);
        const bool exists = db.tableExists(t.name);
        if (!exists) {
            db.exec(CreateTableSql(t.name));
            created << t.fileName;
        }
        createIndexes(db, t);
        if (!exists && t.name == QLatin1String("Setup"))
            writeSetupDefaults(db);
        tx.commit();
    }
    return created;
}

QStringList CreateDB()
{
    EnsureAlias(QStringLiteral("Tamvo"));
    return CreateDBIn(AliasPath(QStringLiteral("Tamvo")));
}
