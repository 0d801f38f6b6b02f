// Backup and restore of a data folder with 1,000,000 transactions, side by
// side with the system's zip -6 / unzip on the same files.
//   bench_backup [rows] [runs]
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double runTool(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return s;
}

void fill(Database &db, int customers, int rows)
{
    Transaction tx(db);
    QSqlQuery c(db.sql());
    c.prepare(QStringLiteral("INSERT INTO \"Gomast\" (\"Gono\",\"gName\",\"gLevel\",\"HandPhone\",\"Juso11\",\"Outpay\",\"MiPay\") "
                             "VALUES (?,?,?,?,?,?,?)"));
    for (int i = 1; i <= customers; ++i) {
        c.addBindValue(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        c.addBindValue(QStringLiteral("고객%1").arg(i));
        c.addBindValue(i % 3 == 0 ? QStringLiteral("VIP") : QStringLiteral("실버"));
        c.addBindValue(QStringLiteral("010-%1-%2").arg(1000 + i % 9000).arg(i % 10000, 4, 10, QLatin1Char('0')));
        c.addBindValue(QStringLiteral("서울시 중구 %1번지").arg(i % 500));
        c.addBindValue(double(i * 1370 % 990000));
        c.addBindValue(double(i * 70 % 50000));
        c.exec();
    }
    static const char *kinds[] = {"판매", "판매", "판매", "반품", "입금", "사은"};
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO \"Pay\" (\"Gjong\",\"Gono\",\"GDate\",\"GMonth\",\"GWeek\",\"GTime\",\"SalesCode\","
                             "\"InSumPay\",\"SumPay\",\"DcPay\",\"CashPay\",\"CreditPay\",\"MiPay\",\"UsePoint\",\"BonusPoint\","
                             "\"NetPay\",\"Bigo\",\"CardSa\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDate start(2000, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const QDate d = start.addDays(i / 300);
        const double sum = 1000.0 * (1 + (i * 7919) % 300);
        q.addBindValue(QString::fromUtf8(kinds[i % 6]));
        q.addBindValue(QStringLiteral("%1").arg(1 + (i * 31) % customers, 5, 10, QLatin1Char('0')));
        q.addBindValue(d.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(d.toString(QStringLiteral("yyyy-MM")));
        q.addBindValue(QStringLiteral("월"));
        q.addBindValue(QStringLiteral("%1:%2").arg(9 + i % 12, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        q.addBindValue(d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(i % 300 + 1, 5, 10, QLatin1Char('0')));
        q.addBindValue(sum * 0.6);
        q.addBindValue(sum);
        q.addBindValue(double(i % 5 == 0 ? 500 : 0));
        q.addBindValue(i % 2 ? sum : 0.0);
        q.addBindValue(i % 2 ? 0.0 : sum);
        q.addBindValue(0.0);
        q.addBindValue(0.0);
        q.addBindValue(sum * 0.05);
        q.addBindValue(sum);
        q.addBindValue(i % 4 == 0 ? QStringLiteral("정기 구매 고객") : QString());
        q.addBindValue(i % 2 ? QString() : QStringLiteral("비씨"));
        q.exec();
    }
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 3;

    QTemporaryDir root;
    AppPaths::setProgramDir(root.path());
    AliasConfig::setConfigFile(QDir(root.path()).filePath(QStringLiteral("config/aliases.ini")));
    CreateDB();
    const QString dataDir = AliasPath(QStringLiteral("Tamvo"));
    auto dm = std::make_unique<TDm>(dataDir);
    Dm = dm.get();

    QElapsedTimer t;
    t.start();
    fill(Dm->db(), 20000, rows);
    Dm->OpenTables();
    const QString dbFile = Database::fileNameIn(dataDir);
    std::printf("data: %d Pay rows, 20000 customers, %s %.1f MB (generated in %.1f s)\n", rows,
                qPrintable(QFileInfo(dbFile).fileName()), QFileInfo(dbFile).size() / 1048576.0, t.nsecsElapsed() / 1e9);

    const QString backupDir = BackupFolder();
    QDir().mkpath(backupDir);
    const QStringList files = QDir(dataDir).entryList(QDir::Files);
    std::vector<double> ours, snapshot, zip6, restore, unzip;
    qint64 ourSize = 0, zipSize = 0;
    for (int run = 0; run < runs; ++run) {
        // Ours: snapshot through the backup API, deflate level 6, flushed, renamed.
        QElapsedTimer phase;
        double snap = 0;
        ArchiveObserver o;
        o.preparing = [&](const QString &) { phase.start(); };
        o.fileStarted = [&](const QString &n) {
            if (n == QFileInfo(dbFile).fileName())
                snap = phase.nsecsElapsed() / 1e9;
        };
        t.restart();
        const ArchiveResult r = ArchiveDataFolder(QStringLiteral("bench-%1.zip").arg(run), o);
        ours.push_back(t.nsecsElapsed() / 1e9);
        snapshot.push_back(snap);
        if (!r.ok) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(r.error));
            return 1;
        }
        ourSize = QFileInfo(r.archivePath).size();

        // The system zip on the same files.
        const QString sysZip = QDir(root.path()).filePath(QStringLiteral("sys.zip"));
        QFile::remove(sysZip);
        QStringList args{QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-X"), sysZip};
        for (const QString &f : files)
            args << QDir(dataDir).filePath(f);
        zip6.push_back(runTool(QStringLiteral("zip"), args, root.path()));
        zipSize = QFileInfo(sysZip).size();

        // Ours: check, unpack beside, integrity check, move in, reopen.
        t.restart();
        DataRestore rs(dataDir);
        if (!rs.prepare(r.archivePath) || !rs.installFiles(Dm) || !rs.reopen(Dm)) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(rs.error()));
            return 1;
        }
        restore.push_back(t.nsecsElapsed() / 1e9);

        const QString out = QDir(root.path()).filePath(QStringLiteral("unzipped"));
        QDir(out).removeRecursively();
        unzip.push_back(runTool(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), sysZip,
                                                          QStringLiteral("-d"), out},
                                root.path()));
    }

    const double b = median(ours), z = median(zip6), rr = median(restore), u = median(unzip);
    std::printf("median of %d runs         seconds   archive MB\n", runs);
    std::printf("backup (ours)             %7.2f   %8.1f   (snapshot %.2f s of it)\n", b, ourSize / 1048576.0,
                median(snapshot));
    std::printf("zip -6                    %7.2f   %8.1f\n", z, zipSize / 1048576.0);
    std::printf("restore (ours)            %7.2f\n", rr);
    std::printf("unzip                     %7.2f\n", u);
    std::printf("backup / zip -6           %7.2f   (target <= 1.50)\n", b / z);
    std::printf("restore / unzip           %7.2f\n", rr / u);
    Dm = nullptr;
    return 0;
}
