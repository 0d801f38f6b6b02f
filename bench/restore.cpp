// The checking and unpacking step of a restore (DataRestore::prepare):
//  1. an archive of many small files beside the database, once with a tenth
//     of them, so the two times show whether the cost grows in step;
//  2. a large database (customers and transactions): unpacking, the
//     engine's integrity check, and the copy of every row into a new
//     database with every value checked.
//   bench_restore [entries] [customers] [transactions]
#include "common/AppPaths.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Database.h"
#include "maintenance/DataRestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace {

double secs(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

// The database file and n small files, as a backup of such a folder would hold them.
bool writeArchive(const QString &path, const QString &dbFile, int n)
{
    QFile::remove(path);
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    zip_source_t *db = zip_source_file(za, QFile::encodeName(dbFile).constData(), 0, -1);
    if (!db || zip_file_add(za, "Tamvo.sqlite", db, ZIP_FL_ENC_UTF_8) < 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = QStringLiteral("메모%1.txt").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray body = QStringLiteral("%1번 메모: 납품 일정과 연락처를 적어 둔 파일입니다.\n").arg(i).toUtf8().repeated(3);
        void *copy = std::malloc(size_t(body.size()));
        std::memcpy(copy, body.constData(), size_t(body.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(body.size()), 1);
        if (!src || zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    return zip_close(za) == 0;
}

struct Timing
{
    double total = 0, unpack = 0, check = 0, copy = 0;
    bool ok = false;
};

Timing timePrepare(const QString &dataDir, const QString &archive)
{
    Timing r;
    QElapsedTimer t, phase;
    double checkStart = -1, copyStart = -1;
    ArchiveObserver o;
    o.preparing = [&](const QString &) { checkStart = secs(t); };
    o.fileStarted = [&](const QString &name) {
        if (copyStart < 0 && checkStart >= 0 && name.contains(QLatin1Char('.')) && name != QLatin1String("Tamvo.sqlite"))
            copyStart = secs(t);
    };
    t.start();
    {
        DataRestore restore(dataDir);
        restore.setObserver(o);
        r.ok = restore.prepare(archive);
        if (!r.ok)
            std::fprintf(stderr, "prepare failed: %s\n", qPrintable(restore.error()));
        r.total = secs(t);
    }
    r.unpack = checkStart >= 0 ? checkStart : r.total;
    r.check = copyStart >= 0 ? copyStart - checkStart : 0;
    r.copy = copyStart >= 0 ? r.total - copyStart : 0;
    return r;
}

void fill(Database &db, int customers, int transactions)
{
    Transaction tx(db);
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO \"Gomast\" (\"Gono\",\"gName\",\"gLevel\",\"YbirthDay\",\"Sex\",\"Nai\",\"Tel1\",\"HandPhone\","
        "\"Juso11\",\"Outpay\",\"MiPay\",\"BonusJanPay\",\"Incount\",\"FirstDate\",\"LastDate\",\"Email\") "
        "SELECT printf('%06d', x), "
        "substr('김이박최정강조윤장임', x % 10 + 1, 1) || substr('민서지하현수영준예도', (x / 10) % 10 + 1, 1) || "
        "substr('호연우진아은원희빈규', (x / 100) % 10 + 1, 1), "
        "CASE x % 3 WHEN 0 THEN 'VIP' WHEN 1 THEN '골드' ELSE '실버' END, "
        "printf('2005-%02d-%02d', x % 12 + 1, x % 28 + 1), CASE x % 2 WHEN 0 THEN '남' ELSE '여' END, x % 70 + 18, "
        "printf('02-%03d-%04d', x % 900 + 100, x % 10000), printf('010-%04d-%04d', (x * 31) % 10000, x % 10000), "
        "'서울시 중구 ' || (x % 500) || '번지', x * 1370 % 990000, x * 70 % 50000, x % 5000, x % 40 + 1, "
        "'2004-01-01', '2005-05-01', 'c' || x || '@mail.kr' FROM n"),
        {customers});
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO \"Pay\" (\"Gjong\",\"Gono\",\"GDate\",\"GMonth\",\"GWeek\",\"GTime\",\"SalesCode\",\"InSumPay\","
        "\"SumPay\",\"DcPay\",\"CashPay\",\"CreditPay\",\"MiPay\",\"UsePoint\",\"BonusPoint\",\"NetPay\",\"Bigo\") "
        "SELECT CASE x % 7 WHEN 0 THEN '입금' ELSE '판매' END, printf('%06d', x % ? + 1), "
        "printf('2005-%02d-%02d', x % 12 + 1, x % 28 + 1), printf('2005-%02d', x % 12 + 1), '월', '10:30', "
        "printf('2005%02d%02d%05d', x % 12 + 1, x % 28 + 1, x % 100000), 6000, 10000, 0, 10000, 0, 0, 0, 500, 10000, "
        "'정기 구매 고객' FROM n"),
        {transactions, customers});
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int customers = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int transactions = argc > 3 ? std::atoi(argv[3]) : 1000000;

    QTemporaryDir root;
    AppPaths::setProgramDir(root.path());
    AliasConfig::setConfigFile(QDir(root.path()).filePath(QStringLiteral("config/aliases.ini")));
    CreateDB();
    const QString dataDir = AliasPath(QStringLiteral("Tamvo"));
    const QString liveDb = Database::fileNameIn(dataDir);

    // 1. Many entries beside a small database.
    {
        QTemporaryDir src;
        CreateDBIn(src.path());
        const QString archive = QDir(root.path()).filePath(QStringLiteral("many.zip"));
        for (int n : {entries / 10, entries}) {
            if (!writeArchive(archive, Database::fileNameIn(src.path()), n))
                return 1;
            const Timing t = timePrepare(dataDir, archive);
            if (!t.ok)
                return 1;
            std::printf("%6d entries (%.1f MB archive): prepare %.2f s (%.0f us per entry)\n", n + 1,
                        QFileInfo(archive).size() / 1048576.0, t.total, t.total * 1e6 / (n + 1));
        }
    }

    // 2. A large database.
    QElapsedTimer t;
    t.start();
    {
        Database db(QStringLiteral("fill"));
        db.open(liveDb);
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        fill(db, customers, transactions);
    }
    std::printf("data: %d customers, %d transactions, %.0f MB, filled in %.1f s\n", customers, transactions,
                QFileInfo(liveDb).size() / 1048576.0, secs(t));
    const QString archive = QDir(root.path()).filePath(QStringLiteral("large.zip"));
    if (!writeArchive(archive, liveDb, 0))
        return 1;
    const Timing r = timePrepare(dataDir, archive);
    if (!r.ok)
        return 1;
    std::printf("prepare %.1f s: unpack %.1f s, integrity check %.1f s, row copy %.1f s (%.0f rows/s)\n", r.total, r.unpack,
                r.check, r.copy, (customers + transactions) / qMax(r.copy, 1e-9));
    std::printf("engine SQLite (archives have one format), %d rows: prepare / unpack = %.1f (target under 5)\n",
                customers + transactions, r.total / qMax(r.unpack, 1e-9));
    return 0;
}
