/*
 * Builds ZIP archives whose entry names, sizes or databases are hostile, and checks that the data
 * restore refuses each one with a fitting message while the data folder, its neighbours and the
 * database rows stay as they were, or, for sound archives, restores the archived rows under this
 * program's own schema. writeRawZip writes archives byte by byte so names and sizes can lie, while
 * archiveOf uses the fixture's writer for well-formed ones. makeDb builds a sample database: once
 * as the sound reference captured in initTestCase, and again per data row with hostile statements
 * applied. restore and expectRefused drive one DataRestore through prepare, installFiles and
 * reopen. init and cleanup fix the clock and the login around every test.
 */
#include "MntFixture.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/Clock.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/DataRestore.h"
#include "users/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Archives made to harm: names that pass for others, sizes that lie,
// databases that bring their own schema or values that do not fit. Each
// is refused with the data folder left byte for byte as it was, or, where
// the archive is sound, restored as this program's own data.
namespace {

// Messages the restore reports; every refusal checked by expectRefused must begin with one of the
// others and end with this one.
const QString kKept = QStringLiteral("지금 사용 중인 자료는 그대로입니다.");
const QString kBadName = QStringLiteral("백업 파일에 허용되지 않는 항목이 있어 복구하지 않았습니다.");
const QString kTwice = QStringLiteral("백업 파일에 같은 이름의 항목이 두 번 들어 있습니다.");
const QString kNoData = QStringLiteral("선택한 백업 파일에는 이 프로그램의 자료가 없습니다.");
const QString kDamaged = QStringLiteral("백업 파일이 손상되어 복구하지 않았습니다.");
const QString kFolder = QStringLiteral("자료 폴더 안의 폴더와 이름이 같은 항목이 있어 복구하지 않았습니다.");
const QString kBomb = QStringLiteral("백업 파일의 항목이 비정상적으로 많이 압축되어 있어 복구하지 않았습니다.");
const QString kMisfit = QStringLiteral("백업 파일의 자료를 받아들일 수 없어 복구하지 않았습니다.");
// Expected when a table of the program arrives as something else, such as a view.
const QString kMismatch = QStringLiteral("백업 파일의 자료가 프로그램 버전과 맞지 않아 복구하지 않았습니다.");

// One entry of an archive written byte by byte.
struct RawItem
{
    // Raw name bytes written as they are; built with an explicit length, a QByteArray keeps an
    // embedded NUL and whatever follows it.
    QByteArray name;
    QByteArray data;
    qint64 declared = -1; // the size the headers claim; -1: the true one
};

// The standard CRC-32 carried in ZIP headers, from a 256-entry table built once on the first call;
// it is always taken over the true data, so a lying declared size leaves the checksum correct.
quint32 crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (const char b : data)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put16(QByteArray &b, quint32 v)
{
    char x[2];
    qToLittleEndian<quint16>(quint16(v), x);
    b.append(x, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian<quint32>(v, x);
    b.append(x, 4);
}

// A deflated ZIP archive with names and sizes exactly as given: libzip
// itself would never write a NUL into a name or a size that lies.
void writeRawZip(const QString &path, const QList<RawItem> &items)
{
    QByteArray out, cd;
    for (const RawItem &it : items) {
        // qCompress returns a 4-byte length prefix, a 2-byte zlib header, the deflate stream and a
        // 4-byte Adler-32, so dropping the first 6 and last 4 bytes leaves bare deflate: a 30-byte
        // result gives a 20-byte body.
        const QByteArray z = qCompress(it.data, 9);
        const QByteArray body = z.mid(6, z.size() - 10); // bare deflate: no length, zlib header or checksum
        // Only the uncompressed size can lie; the compressed size in both headers is always the
        // true body length, so a reader finds the data where it expects it.
        const quint32 size = quint32(it.declared >= 0 ? it.declared : it.data.size());
        // Where this entry's local header starts, which its central-directory entry must point
        // back to.
        const quint32 offset = quint32(out.size());
        // The UTF-8 flag is set only when some name byte is 0x80 or above, so plain ASCII names
        // carry no flags.
        bool ascii = true;
        for (const char c : it.name)
            ascii = ascii && quint8(c) < 0x80;
        // Writes the shared fields into either the local header or the central-directory entry, so
        // both always agree on checksum, sizes and name; the central one adds a version-made-by
        // field before and comment, disk, attributes and offset after.
        auto header = [&](QByteArray &b, bool central) {
            // The ZIP signatures of a central-directory entry and of a local header.
            put32(b, central ? 0x02014b50u : 0x04034b50u);
            if (central)
                put16(b, 20);
            put16(b, 20);     // version needed
            put16(b, ascii ? 0 : 0x0800); // names in UTF-8, flagged as such when not plain ASCII
            put16(b, 8);      // deflate
            put16(b, 0);
            put16(b, 0x2867); // 2000-03-07
            put32(b, crc32(it.data));
            put32(b, quint32(body.size()));
            put32(b, size);
            put16(b, quint32(it.name.size()));
            put16(b, 0);
            if (central) {
                put16(b, 0); // comment
                put16(b, 0); // disk
                put16(b, 0); // internal attributes
                put32(b, 0); // external attributes
                put32(b, offset);
            }
            b += it.name;
        };
        // Each entry's local header and body go into out at once, while its central entry collects
        // in cd to follow all bodies.
        header(out, false);
        out += body;
        header(cd, true);
    }
    // The end-of-central-directory record: disk numbers zero, the entry count twice, the
    // directory's size and offset, and an empty comment; the counts fit 16 bits only for fewer
    // than 65536 items.
    const quint32 cdOffset = quint32(out.size());
    out += cd;
    put32(out, 0x06054b50u);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(items.size()));
    put16(out, quint32(items.size()));
    put32(out, quint32(cd.size()));
    put32(out, cdOffset);
    put16(out, 0);
    mnt::writeFile(path, out);
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// Everything a restore may touch: the data folder and, beside it, where
// work folders are made.
QMap<QString, QByteArray> dataState(const QString &dataDir)
{
    // Neighbours whose names start with .tamvo are stored with empty contents, so comparing two
    // states checks only that the same work folders exist, not what they hold.
    auto s = mnt::folderState(dataDir);
    for (const QString &n : QDir(QFileInfo(dataDir).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (n.startsWith(QLatin1String(".tamvo")))
            s.insert(QStringLiteral("../") + n, QByteArray());
    return s;
}

// The schema as the engine keeps it, to compare two databases by.
QString schemaOf(const QString &file)
{
    // Ordered by type and name so two databases with the same objects give the same text however
    // they were created.
    Database db(QStringLiteral("schema"));
    db.open(file);
    QString out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    while (q.next())
        out += QStringLiteral("%1|%2|%3|%4\n").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString());
    return out;
}

// The table's definition under another name, with more text inside the parentheses.
QString rebuiltTable(const QString &table, const QString &as, const QString &extra = QString())
{
    // Expects CreateTableSql to name the table as CREATE TABLE "name" and to end with the closing
    // parenthesis, since extra goes in just before the last character; if the quoting differs, the
    // replace does nothing and the old name stays.
    QString sql = CreateTableSql(table);
    sql.replace(QStringLiteral("CREATE TABLE \"%1\"").arg(table), QStringLiteral("CREATE TABLE \"%1\"").arg(as));
    if (!extra.isEmpty())
        sql.insert(sql.size() - 1, QStringLiteral(", ") + extra);
    return sql;
}

} // namespace

// Lets QTest data columns hold a list of raw items.
Q_DECLARE_METATYPE(QList<RawItem>)

class TstRestoreHostile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Holds the folders makeDb builds, one per name, reused across data rows.
    QTemporaryDir m_samples;
    QByteArray m_db;      // a sound database of this program
    // The reference every successful restore is compared with.
    QString m_soundRows;  // its rows but the settings, as dumpTable shows them

    // Dumps every table but Setup and DeleteLog in AllTables order, so the sound reference and a
    // restored database compare as one string.
    static QString rowsBesideSetup(Database &db)
    {
        QString out;
        for (const TableDef &t : AllTables())
            // The deletion log keeps its newer lines and gains the restore's own.
            if (t.name != QLatin1String("Setup") && t.name != QLatin1String("DeleteLog"))
                out += mnt::dumpTable(db, t.name);
        return out;
    }

    // A database of this program with rows in every kind of field, the
    // statements applied afterwards; returns the file.
    QString makeDb(const QString &name, const QStringList &statements = {})
    {
        // Rows of one data test reuse the same name, so any earlier folder is removed before a
        // fresh database is made there.
        const QString dir = m_samples.filePath(name);
        QDir(dir).removeRecursively();
        CreateDBIn(dir);
        const QString file = Database::fileNameIn(dir);
        Database db(QStringLiteral("sample"));
        db.open(file);
        mnt::fillSample(db, 12, 40, QStringLiteral("그때"));
        // A schedule, a barcode whose picture bytes hold a NUL, and a product with yes/no and
        // whole-number fields give each kind of field a row for the misfit cases to spoil.
        db.insert(QStringLiteral("Scedule"), {{QStringLiteral("SDate"), QStringLiteral("2004-03-05")},
                                              {QStringLiteral("Memo"), QStringLiteral("납품 메모")}});
        db.insert(QStringLiteral("Barcode"), {{QStringLiteral("Barcode"), QStringLiteral("8801234567890")},
                                              {QStringLiteral("pic"), QByteArray("\x89PNG\r\n\0\x01", 9)}});
        db.insert(QStringLiteral("Sangpum"), {{QStringLiteral("SangCode"), QStringLiteral("A001")},
                                              {QStringLiteral("BarCode"), QStringLiteral("A001")},
                                              {QStringLiteral("Prnstatus"), 1},
                                              {QStringLiteral("Jaego"), 7}});
        // The last customer is gone: numbering must go on past it.
        db.remove(QStringLiteral("Gomast"), QStringLiteral("\"Num\" = 12"));
        for (const char *t : {"Pay", "Sales"}) // its sales go with it, as a deletion does
            db.remove(QString::fromLatin1(t), QStringLiteral("\"Gono\" = '00012'"));
        // The archived title must arrive on restore while the archived backup path must not, as
        // keepsThisComputersBackupPath and schemaNeverAdopted check.
        db.update(QStringLiteral("Setup"), {{QStringLiteral("Title"), QStringLiteral("그때 설정")},
                                            {QStringLiteral("BackupPath"), QStringLiteral("/그곳/백업")}},
                  QString());
        // Applied after the sample rows exist, so statements can rebuild tables that already hold
        // data; their results are not checked.
        for (const QString &s : statements)
            db.exec(s);
        return file;
    }

    // The database entry is always named Tamvo.sqlite and comes first, with extra items after; the
    // archive has a fixed name in tmp, so a second call in the same folder overwrites the first.
    static QString archiveOf(QTemporaryDir &tmp, const QByteArray &db, const QList<mnt::ZipItem> &more = {})
    {
        const QString path = tmp.filePath(QStringLiteral("archive.zip"));
        QList<mnt::ZipItem> items{{QStringLiteral("Tamvo.sqlite"), db}};
        mnt::writeZip(path, items + more);
        return path;
    }

    // Chained with && so installFiles runs only after prepare succeeds and reopen only after both;
    // the error is read whichever step failed.
    static bool restore(TestEnv &env, const QString &archive, QString *error = nullptr)
    {
        DataRestore r(Dm->source());
        const bool ok = r.prepare(archive) && r.installFiles(Dm) && r.reopen(Dm);
        if (error)
            *error = r.error();
        return ok;
    }

    // Refused before anything changed: message, data and neighbours as they were.
    static void expectRefused(TestEnv &env, const QString &archive, const QString &start, const QStringList &mentions)
    {
        // Three snapshots before the attempt: the rows, the data folder with its neighbours, and
        // the data folder alone.
        const QString rowsBefore = mnt::dumpTables(env.db());
        const auto before = dataState(env.dataDir());
        const auto folderBefore = mnt::folderState(env.dataDir());
        {
            DataRestore r(Dm->source());
            QVERIFY(!r.prepare(archive));
            QVERIFY2(r.error().startsWith(start), qPrintable(r.error()));
            QVERIFY2(r.error().endsWith(kKept), qPrintable(r.error()));
            for (const QString &m : mentions)
                QVERIFY2(r.error().contains(m), qPrintable(m + QStringLiteral(" / ") + r.error()));
            // A refused prepare must leave nothing staged for installFiles.
            QVERIFY(r.preparedFiles().isEmpty());
            QCOMPARE(mnt::folderState(env.dataDir()), folderBefore);
            QCOMPARE(mnt::dumpTables(env.db()), rowsBefore);
        }
        // The work folder went with the restore object.
        QCOMPARE(dataState(env.dataDir()), before);
    }

private slots:
    // The sound database's bytes are read once and shared by every data row; the private home is
    // set before anything is created.
    void initTestCase()
    {
        mnt::privateHome(m_home.path());
        const QString file = makeDb(QStringLiteral("sound"));
        m_db = mnt::readFile(file);
        Database db(QStringLiteral("sound"));
        db.open(file);
        m_soundRows = rowsBesideSetup(db);
    }
    void init()
    {
        // Every test sees the same time and a logged-in session; cleanup undoes both so no state
        // carries into the next test.
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(9, 0)));
        Session::LoggedIn = true;
    }
    void cleanup()
    {
        Clock::clearFixed();
        Session::LoggedIn = false;
    }

    // Entry names and sizes that must never reach the data folder.
    void refusedEntries_data()
    {
        QTest::addColumn<QList<RawItem>>("items");
        QTest::addColumn<QString>("folder"); // made in the data folder first, with two pictures
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QStringList>("mentions");
        // Each case pairs its entries with the folder to create first, the message start and words
        // the message must contain; an empty folder creates none.
        const QByteArray db = m_db;
        const QByteArray memo = "memo";
        const QString nfc = QStringLiteral("메모.txt");
        const QString nfd = nfc.normalized(QString::NormalizationForm_D);
        // Guards that the two forms really differ in code points, or the duplicate and folder rows
        // in decomposed form would test nothing.
        QVERIFY(nfc != nfd);
        QByteArray noise;
        // 50000 bytes cycling through 251 values; declared as 1000 or 60000 below, so the real
        // data exceeds or falls short of the claim.
        for (int i = 0; i < 50000; ++i)
            noise += char((i * 7919) % 251);

        // The explicit lengths 21 and 13 keep the NUL and the text after it in the name; the
        // message must show the NUL as a backslash and zero.
        QTest::newRow("NUL hiding junk behind the database name")
            << QList<RawItem>{{QByteArray("Tamvo.sqlite\0evil.txt", 21), db}} << QString() << kBadName
            << QStringList{QStringLiteral("Tamvo.sqlite\\0evil.txt")};
        QTest::newRow("NUL in a name beside the database")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {QByteArray("memo.txt\0.exe", 13), memo}} << QString() << kBadName
            << QStringList{QStringLiteral("memo.txt\\0.exe")};
        // The name is expected in quotes so the trailing blank shows in the message.
        QTest::newRow("database name with a trailing blank")
            << QList<RawItem>{{"Tamvo.sqlite ", db}} << QString() << kBadName << QStringList{QStringLiteral("\"Tamvo.sqlite \"")};
        // Blanks are refused at either end of a name, including the ideographic space.
        QTest::newRow("leading blank") << QList<RawItem>{{"Tamvo.sqlite", db}, {" memo.txt", memo}} << QString() << kBadName
                                       << QStringList();
        QTest::newRow("trailing wide blank")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {utf8(QStringLiteral("memo.txt\u3000")), memo}} << QString() << kBadName
            << QStringList();
        QTest::newRow("trailing dot") << QList<RawItem>{{"Tamvo.sqlite.", db}} << QString() << kBadName << QStringList();
        QTest::newRow("control character")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"memo\x07.txt", memo}} << QString() << kBadName
            << QStringList{QStringLiteral("memo\\u0007.txt")};
        QTest::newRow("C1 control character")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {utf8(QStringLiteral("memo\u0085.txt")), memo}} << QString() << kBadName
            << QStringList();
        QTest::newRow("direction override")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {utf8(QStringLiteral("\u202Etxt.exe")), memo}} << QString() << kBadName
            << QStringList();
        // The database name is matched exactly, so an upper-case copy counts as no database; the
        // duplicate check, by contrast, ignores letter case.
        QTest::newRow("database only in other letter case")
            << QList<RawItem>{{"TAMVO.SQLITE", db}, {"memo.txt", memo}} << QString() << kNoData << QStringList();
        QTest::newRow("no database") << QList<RawItem>{{"memo.txt", memo}} << QString() << kNoData << QStringList();
        QTest::newRow("only a journal") << QList<RawItem>{{"Tamvo.sqlite-journal", db}} << QString() << kNoData
                                        << QStringList();
        QTest::newRow("database twice by letter case")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"tamvo.SQLITE", db}} << QString() << kTwice
            << QStringList{QStringLiteral("tamvo.SQLITE")};
        QTest::newRow("one name composed and decomposed")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {utf8(nfc), memo}, {utf8(nfd), memo}} << QString() << kTwice
            << QStringList();
        // The folder column makes Photos with two pictures first; an entry of that name is refused
        // even in other letter case or, for a Hangul name, in decomposed form.
        QTest::newRow("file over a folder")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"Photos", "fifteen bytes.."}} << QStringLiteral("Photos") << kFolder
            << QStringList{QStringLiteral("Photos")};
        QTest::newRow("file over a folder in other letter case")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"photos", memo}} << QStringLiteral("Photos") << kFolder << QStringList();
        QTest::newRow("file over a folder decomposed")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {utf8(QStringLiteral("사진").normalized(QString::NormalizationForm_D)), memo}}
            << QStringLiteral("사진") << kFolder << QStringList();
        QTest::newRow("more data than declared")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"memo.txt", noise, 1000}} << QString() << kDamaged
            << QStringList{QStringLiteral("memo.txt")};
        QTest::newRow("less data than declared")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"memo.txt", noise, 60000}} << QString() << kDamaged << QStringList();
        // 8 << 20 is 8,388,608 zero bytes, which deflate down to a body a tiny fraction of that
        // size.
        QTest::newRow("zeros inflating a thousandfold")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"zeros.bin", QByteArray(8 << 20, '\0')}} << QString() << kBomb
            << QStringList{QStringLiteral("zeros.bin")};
        // Four bytes claimed as 1 << 30, that is 1,073,741,824; the expected message is the one
        // for an excessive ratio, not for damage.
        QTest::newRow("a few bytes declared as a gigabyte")
            << QList<RawItem>{{"Tamvo.sqlite", db}, {"big.bin", memo, qint64(1) << 30}} << QString() << kBomb << QStringList();
    }
    void refusedEntries()
    {
        QFETCH(QList<RawItem>, items);
        QFETCH(QString, folder);
        QFETCH(QString, expect);
        QFETCH(QStringList, mentions);
        TestEnv env;
        // Current rows that differ from the archive, so any change a refused restore made would
        // show.
        mnt::fillSample(env.db(), 5, 20, QStringLiteral("지금"));
        const QDir data(env.dataDir());
        if (!folder.isEmpty()) {
            QVERIFY(data.mkpath(folder));
            mnt::writeFile(data.filePath(folder + QStringLiteral("/a.jpg")), "picture one");
            mnt::writeFile(data.filePath(folder + QStringLiteral("/b.jpg")), "picture two");
        }
        // A memo.txt already in the data folder, so an entry of that name let through would
        // overwrite it.
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), "current memo");
        QTemporaryDir tmp;
        const QString archive = tmp.filePath(QStringLiteral("hostile.zip"));
        writeRawZip(archive, items);
        expectRefused(env, archive, expect, mentions);
    }

    // The writer above makes archives a restore accepts when nothing lies.
    void rawArchiveOfSoundEntriesRestores()
    {
        TestEnv env;
        QTemporaryDir tmp;
        const QString archive = tmp.filePath(QStringLiteral("raw.zip"));
        // A blank inside a name and non-ASCII letters are accepted; only blanks at either end are
        // refused.
        writeRawZip(archive, {{"Tamvo.sqlite", m_db}, {utf8(QStringLiteral("메모 2004.txt")), "memo"}});
        QString error;
        QVERIFY2(restore(env, archive, &error), qPrintable(error));
        QCOMPARE(mnt::readFile(QDir(env.dataDir()).filePath(QStringLiteral("메모 2004.txt"))), QByteArray("memo"));
        QCOMPARE(rowsBesideSetup(env.db()), m_soundRows);
    }

    // A restored settings row never moves later backups elsewhere: where
    // they go stays this computer's choice, empty when it has none.
    void keepsThisComputersBackupPath_data()
    {
        QTest::addColumn<QString>("here"); // null: no settings row here
        QTest::newRow("a folder of this computer") << QStringLiteral("/이 컴퓨터/백업");
        QTest::newRow("empty here") << QStringLiteral("");
        QTest::newRow("no settings row here") << QString();
    }
    void keepsThisComputersBackupPath()
    {
        QFETCH(QString, here);
        TestEnv env;
        // A null value removes the settings row entirely; an empty string or a path is written
        // into the existing row.
        if (here.isNull())
            env.db().remove(QStringLiteral("Setup"), QString());
        else
            env.db().update(QStringLiteral("Setup"), {{QStringLiteral("BackupPath"), here}}, QString());
        QTemporaryDir tmp;
        QString error;
        QVERIFY2(restore(env, archiveOf(tmp, m_db), &error), qPrintable(error));
        // Exactly one settings row afterwards even when there was none; the title comes from the
        // archive, the backup path from this computer, a missing row giving an empty path.
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Setup\"")).toInt(), 1);
        QCOMPARE(Dm->setupValue(QStringLiteral("Title")).toString(), QStringLiteral("그때 설정"));
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupPath")).toString(), here.isNull() ? QStringLiteral("") : here);
    }

    // Whatever schema the archive's database brings, the restored database
    // is this program's own, holding exactly the archived rows, and it
    // behaves as one: new customers stay, transactions are not wiped.
    void schemaNeverAdopted_data()
    {
        // Each row's statements plant something in the archived database that would misbehave if
        // adopted: triggers, a CHECK, a unique index, or extra columns, views and tables.
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("trigger swallowing new customers")
            << QStringList{QStringLiteral("CREATE TRIGGER swallow BEFORE INSERT ON \"Gomast\" BEGIN SELECT RAISE(IGNORE); END")};
        QTest::newRow("trigger wiping transactions")
            << QStringList{QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON \"Gomast\" BEGIN DELETE FROM \"Pay\"; "
                                          "DELETE FROM \"Sales\"; END")};
        QTest::newRow("CHECK refusing a name")
            << QStringList{rebuiltTable(QStringLiteral("Gomast"), QStringLiteral("G2"), QStringLiteral("CHECK (\"gName\" <> '새 고객')")),
                           QStringLiteral("INSERT INTO \"G2\" SELECT * FROM \"Gomast\""), QStringLiteral("DROP TABLE \"Gomast\""),
                           QStringLiteral("ALTER TABLE \"G2\" RENAME TO \"Gomast\"")};
        QTest::newRow("unique index on the name")
            << QStringList{QStringLiteral("CREATE UNIQUE INDEX one_name ON \"Gomast\" (\"gName\")")};
        QTest::newRow("extra column, view and other table")
            << QStringList{QStringLiteral("ALTER TABLE \"Gomast\" ADD COLUMN \"Spy\" TEXT DEFAULT 'x'"),
                           QStringLiteral("CREATE VIEW everyone AS SELECT * FROM \"Gomast\""),
                           QStringLiteral("CREATE TABLE notes (body TEXT)"), QStringLiteral("INSERT INTO notes VALUES ('hi')")};
    }
    void schemaNeverAdopted()
    {
        QFETCH(QStringList, statements);
        TestEnv env;
        mnt::fillSample(env.db(), 3, 5, QStringLiteral("지금"));
        // The name schema is reused by every row; makeDb clears its folder first.
        const QString file = makeDb(QStringLiteral("schema"), statements);
        QTemporaryDir tmp;
        const QString archive = archiveOf(tmp, mnt::readFile(file));

        // Read before the restore; the archive's path must not replace it.
        const QString backupPath = Dm->setupValue(QStringLiteral("BackupPath")).toString();
        QString error;
        QVERIFY2(restore(env, archive, &error), qPrintable(error));
        // Rows exactly as archived; the settings too, but where backups go.
        QCOMPARE(rowsBesideSetup(env.db()), m_soundRows);
        QCOMPARE(Dm->setupValue(QStringLiteral("Title")).toString(), QStringLiteral("그때 설정"));
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupPath")).toString(), backupPath);
        // The schema of a database made here, nothing more.
        if (!TestServer::active()) { // a server's schema is made by the program alone
            QTemporaryDir fresh;
            CreateDBIn(fresh.path());
            QCOMPARE(schemaOf(Database::fileNameIn(env.dataDir())), schemaOf(Database::fileNameIn(fresh.path())));
        }

        // The two inserted customers share one name: the unique index or CHECK would refuse one or
        // both, the swallow trigger would drop them and the wipe trigger would empty Pay; pays > 0
        // ensures the last check is not met by an empty table.
        const int customers = env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\"")).toInt();
        const int pays = env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Pay\"")).toInt();
        env.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00099")},
                                                   {QStringLiteral("gName"), QStringLiteral("새 고객")}});
        env.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00100")},
                                                   {QStringLiteral("gName"), QStringLiteral("새 고객")}});
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\"")).toInt(), customers + 2);
        QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Pay\"")).toInt(), pays);
        QVERIFY(pays > 0);
    }

    // A value that is not what its field holds refuses the whole archive,
    // naming the table and the field; nothing is converted to fit.
    void misfitValuesRefused_data()
    {
        // Each row spoils one field or table and lists what the message must name: the table's
        // file name as given, the field, and where shown the row number or the byte limit.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QStringList>("mentions");
        // Retyping Gono as INTEGER turns the copied customer numbers into numbers, and the first
        // row is reported.
        QTest::newRow("customer number kept as a number")
            << QStringList{rebuiltTable(QStringLiteral("Gomast"), QStringLiteral("G2")).replace(QStringLiteral("\"Gono\" TEXT"), QStringLiteral("\"Gono\" INTEGER")),
                           QStringLiteral("INSERT INTO \"G2\" SELECT * FROM \"Gomast\""), QStringLiteral("DROP TABLE \"Gomast\""),
                           QStringLiteral("ALTER TABLE \"G2\" RENAME TO \"Gomast\"")}
            << kMisfit << QStringList{QStringLiteral("Gomast.DB"), QStringLiteral("Gono"), QStringLiteral("1번째 줄")};
        // The row number in the message follows the Num the update targets, here 3.
        QTest::newRow("text in a money field")
            << QStringList{QStringLiteral("UPDATE \"Pay\" SET \"SumPay\" = 'abc' WHERE \"Num\" = 3")} << kMisfit
            << QStringList{QStringLiteral("Pay.DB"), QStringLiteral("SumPay"), QStringLiteral("3번째 줄")};
        QTest::newRow("name too long for its field")
            << QStringList{QStringLiteral("UPDATE \"Gomast\" SET \"gName\" = '가나다라마바사아자차카' WHERE \"Num\" = 2")} << kMisfit
            << QStringList{QStringLiteral("Gomast.DB"), QStringLiteral("gName"), QStringLiteral("20바이트")};
        QTest::newRow("bytes in a text field")
            << QStringList{QStringLiteral("UPDATE \"Gomast\" SET \"gLevel\" = X'00FF' WHERE \"Num\" = 1")} << kMisfit
            << QStringList{QStringLiteral("Gomast.DB"), QStringLiteral("gLevel")};
        QTest::newRow("text in a picture field")
            << QStringList{QStringLiteral("UPDATE \"Barcode\" SET \"pic\" = 'not a picture'")} << kMisfit
            << QStringList{QStringLiteral("Barcode.Db"), QStringLiteral("pic")};
        // A yes/no field takes only its two values, so 2 is refused rather than read as yes.
        QTest::newRow("yes/no field holding 2")
            << QStringList{QStringLiteral("UPDATE \"Sangpum\" SET \"Prnstatus\" = 2")} << kMisfit
            << QStringList{QStringLiteral("Sangpum.DB"), QStringLiteral("Prnstatus")};
        QTest::newRow("fraction in a whole-number field")
            << QStringList{QStringLiteral("UPDATE \"Sangpum\" SET \"Jaego\" = 2.5")} << kMisfit
            << QStringList{QStringLiteral("Sangpum.DB"), QStringLiteral("Jaego")};
        // The rebuilt table keeps its rows' shape but gives Num a text value.
        QTest::newRow("key that is no number")
            << QStringList{QStringLiteral("DROP TABLE \"Emoticon\""),
                           QStringLiteral("CREATE TABLE \"Emoticon\" (\"Num\" TEXT, \"Gubun\" INTEGER, \"aText\" TEXT)"),
                           QStringLiteral("INSERT INTO \"Emoticon\" VALUES ('x', 1, '안녕')")}
            << kMisfit << QStringList{QStringLiteral("Emoticon.DB"), QStringLiteral("Num")};
        // Both rows carry key 4, and the second is the one named.
        QTest::newRow("two rows with one key")
            << QStringList{QStringLiteral("DROP TABLE \"Emoticon\""),
                           QStringLiteral("CREATE TABLE \"Emoticon\" (\"Num\" INTEGER, \"Gubun\" INTEGER, \"aText\" TEXT)"),
                           QStringLiteral("INSERT INTO \"Emoticon\" VALUES (4, 1, 'a'), (4, 2, 'b')")}
            << kMisfit << QStringList{QStringLiteral("Emoticon.DB"), QStringLiteral("2번째 줄")};
        // A view in a table's place is a version mismatch, not a misfit value.
        QTest::newRow("table replaced by a view")
            << QStringList{QStringLiteral("DROP TABLE \"Zipcode\""), QStringLiteral("CREATE VIEW \"Zipcode\" AS SELECT * FROM \"Gomast\"")}
            << kMismatch << QStringList{QStringLiteral("Zipcode.db")};
        // A field missing is one added since the archive was made: it gets
        // its default (tst_integrity), not refused.
    }
    // Current rows fill the database so the refusal is checked against non-empty data; makeDb
    // reuses the misfit folder for each row.
    void misfitValuesRefused()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, expect);
        QFETCH(QStringList, mentions);
        TestEnv env;
        mnt::fillSample(env.db(), 4, 9, QStringLiteral("지금"));
        const QString file = makeDb(QStringLiteral("misfit"), statements);
        QTemporaryDir tmp;
        expectRefused(env, archiveOf(tmp, mnt::readFile(file)), expect, mentions);
    }
};

// QTEST_MAIN supplies main, running the private slots; including the moc file is needed because
// the Q_OBJECT class lives in this source file.
QTEST_MAIN(TstRestoreHostile)
#include "tst_restorehostile.moc"
