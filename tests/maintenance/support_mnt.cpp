#include "MntFixture.h"
#include "data/Database.h"
#include "data/TableDefs.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace mnt {

QString dumpTable(Database &db, const QString &table)
{
    QString out;
    if (!db.tableExists(table))
        return QStringLiteral("[%1 missing]\n").arg(table);
    // The defined fields by key: the same text from either engine.
    const TableDef *t = FindTable(table);
    QStringList cols;
    for (const FieldDef &f : t->fields)
        cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"%3\", %1")
                              .arg(cols.join(QLatin1Char(',')), t->name, t->primaryKey));
    out += QStringLiteral("[%1]").arg(table);
    for (const FieldDef &f : t->fields)
        out += f.name + QLatin1Char('|');
    out += QLatin1Char('\n');
    while (q.next()) {
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant v = q.value(i);
            out += v.isNull() ? QStringLiteral("<null>") : v.toString();
            out += QLatin1Char('|');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString dumpTables(Database &db)
{
    QString out;
    // The deletion log is no copy of the archive: a restore keeps the lines
    // written since and adds its own (tst_deletionlog holds that).
    for (const TableDef &t : AllTables())
        if (t.name != QLatin1String("DeleteLog"))
            out += dumpTable(db, t.name);
    return out;
}

QString dumpTables(const QString &sqliteFile)
{
    Database db(QStringLiteral("dump"));
    db.open(sqliteFile);
    return dumpTables(db);
}

QMap<QString, QByteArray> folderState(const QString &dir)
{
    QMap<QString, QByteArray> state;
    const QDir base(dir);
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            state.insert(rel + QLatin1Char('/'), QByteArray());
            continue;
        }
        state.insert(rel, QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256));
    }
    return state;
}

QMap<QString, QByteArray> readZip(const QString &path, bool *ok)
{
    QMap<QString, QByteArray> out;
    if (ok)
        *ok = false;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za)
        return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!zf) {
            zip_discard(za);
            return {};
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(zf, data.data(), st.size);
        const int closeErr = zip_fclose(zf);
        if (got != zip_int64_t(st.size) || closeErr != 0) {
            zip_discard(za);
            return {};
        }
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(za);
    if (ok)
        *ok = true;
    return out;
}

bool opensAsZip(const QString &path)
{
    bool ok = false;
    readZip(path, &ok);
    return ok;
}

void writeZip(const QString &path, const QList<ZipItem> &items)
{
    QFile::remove(path);
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY2(za, "zip_open");
    for (const ZipItem &it : items) {
        const QByteArray name = it.name.toUtf8();
        if (it.folder) {
            QVERIFY(zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) >= 0);
            continue;
        }
        // libzip reads the buffer at close and frees it then.
        void *copy = malloc(size_t(qMax<qsizetype>(it.data.size(), 1)));
        memcpy(copy, it.data.constData(), size_t(it.data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(it.data.size()), 1);
        QVERIFY(src);
        if (!it.rawName.isEmpty())
            QVERIFY2(zip_file_add(za, it.rawName.constData(), src, ZIP_FL_ENC_CP437 | ZIP_FL_OVERWRITE) >= 0, zip_strerror(za));
        else
            QVERIFY2(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) >= 0, zip_strerror(za));
    }
    QVERIFY2(zip_close(za) == 0, "zip_close");
}

void fillSample(Database &db, int customers, int payRows, const QString &tag, int firstNumber)
{
    Transaction tx(db);
    if (firstNumber < 1) // after the numbers already there: a number is one customer's
        firstNumber = db.scalar(QStringLiteral("SELECT COALESCE(MAX(CAST(\"Gono\" AS INTEGER)), 0) FROM \"Gomast\"")).toInt() + 1;
    for (int i = 1; i <= customers; ++i)
        db.insert(QStringLiteral("Gomast"),
                  {{QStringLiteral("Gono"), QStringLiteral("%1").arg(firstNumber + i - 1, 5, 10, QLatin1Char('0'))},
                   {QStringLiteral("gName"), QStringLiteral("홍길동%1%2").arg(tag).arg(i)},
                   {QStringLiteral("gLevel"), QStringLiteral("VIP")},
                   {QStringLiteral("MiPay"), 1000.0 * i}});
    const qint64 before = db.scalar(QStringLiteral("SELECT COALESCE(MAX(\"Num\"), 0) FROM \"Pay\"")).toLongLong();
    QSqlQuery q = db.prepared(QStringLiteral("INSERT INTO \"Pay\" (\"Gjong\",\"Gono\",\"GDate\",\"SalesCode\",\"SumPay\",\"CashPay\",\"Bigo\") "
                             "VALUES (?,?,?,?,?,?,?)"));
    for (int i = 0; i < payRows; ++i) {
        q.addBindValue(QStringLiteral("판매"));
        q.addBindValue(QStringLiteral("%1").arg(firstNumber + i % qMax(customers, 1), 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("2004-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')));
        // Transaction numbers are unique: a day holds 100,000 of them.
        const qint64 n = before + i;
        q.addBindValue(QDate(2004, 3, 7).addDays(n / 100000).toString(QStringLiteral("yyyyMMdd"))
                       + QStringLiteral("%1").arg(n % 100000, 5, 10, QLatin1Char('0')));
        q.addBindValue(double(1000 + i % 977 * 10));
        q.addBindValue(double(1000 + i % 977 * 10));
        q.addBindValue(QStringLiteral("%1 상품 %2").arg(tag).arg(i));
        QVERIFY(q.exec());
    }
    // Each sale has its line, as a restore checks.
    QSqlQuery line = db.prepared(QStringLiteral("INSERT INTO \"Sales\" (\"SalesCode\",\"Gjong\",\"Gono\",\"GDate\",\"SangName\",\"Danga\",\"Su\",\"SumPay\") "
                                                "SELECT \"SalesCode\", \"Gjong\", \"Gono\", \"GDate\", \"Bigo\", \"SumPay\", 1, \"SumPay\" FROM \"Pay\" "
                                                "WHERE \"Num\" > ?"));
    line.addBindValue(before);
    QVERIFY(line.exec());
    tx.commit();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

void setFileTime(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadWrite), qPrintable(path));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QString archivedSetup(const QString &zipPath, const QString &field)
{
    bool ok = false;
    const auto entries = readZip(zipPath, &ok);
    if (!ok || !entries.contains(QStringLiteral("Tamvo.sqlite")))
        return QString();
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("archived.sqlite"));
    writeFile(file, entries.value(QStringLiteral("Tamvo.sqlite")));
    Database db(QStringLiteral("archivedSetup"));
    db.open(file);
    return db.scalar(QStringLiteral("SELECT \"%1\" FROM \"Setup\"").arg(field)).toString();
}

void privateHome(const QString &dir)
{
    QDir().mkpath(dir + QStringLiteral("/share"));
    qputenv("HOME", QFile::encodeName(dir));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir + QStringLiteral("/share")));
}

} // namespace mnt

#include <QWidget>

namespace mnt {
void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAMVO_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
} // namespace mnt
