/*
 * Checks and compacts the data table by table and reports progress as whole tables done. run()
 * picks the server path or the file path and hands both a fraction callback that turns a share of
 * the job into table counts. On a server each table is compacted in turn over a new connection. On
 * a file every table is checked first, then the whole file is compacted into a work file beside
 * it, which is checked, flushed and renamed over the original. Any failure sets m_error and leaves
 * the original file in place.
 */
#include "DataRebuild.h"
#include "DataArchive.h"
#include "FileSync.h"
#include "data/Database.h"
#include "data/SqliteFile.h"
#include "data/TableQueries.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace {
const QString kProblem = QStringLiteral("자료 검사에서 문제가 발견되어 정리하지 않았습니다.");
}

QStringList DataRebuild::tableOrder()
{
    return {QStringLiteral("Gomast"),   QStringLiteral("Pay"),       QStringLiteral("Sangpum"),
            QStringLiteral("Setup"),    QStringLiteral("User"),      QStringLiteral("Damdang"),
            QStringLiteral("Account"),  QStringLiteral("GaeJung"),   QStringLiteral("DmList"),
            QStringLiteral("Sales"),    QStringLiteral("Saunpum"),   QStringLiteral("Company"),
            QStringLiteral("SalesTmp"), QStringLiteral("SangInOut"), QStringLiteral("SalesCode"),
            QStringLiteral("Scedule"),  QStringLiteral("Barcode")};
}

bool DataRebuild::run(const DataSource &source, const std::function<void(int, int)> &step)
{
    m_error.clear();
    const int total = int(tableOrder().size());
    int shown = 0;
    if (step)
        step(0, total);
    // The whole job as a fraction, shown in whole tables: every number once.
    const auto fraction = [&](double f) {
        // With 17 tables, f = 0.55 gives int(9.35) = 9, so steps 1 to 9 are each reported once; a
        // smaller later f reports nothing.
        const int target = qBound(0, int(f * total), total);
        while (shown < target) {
            ++shown;
            if (step)
                step(shown, total);
        }
    };
    const bool ok = source.isServer() ? compactServer(source, fraction) : compactFile(source, fraction);
    // The file path stops at 0.85, which is int(14.45) = 14, so this reports 15 to 17 only after
    // success.
    if (ok)
        fraction(1.0);
    return ok;
}

bool DataRebuild::compactServer(const DataSource &source, const std::function<void(double)> &fraction)
{
    const QStringList tables = tableOrder();
    try {
        // A new connection name for each run keeps it apart from any other open connection.
        Database db(QStringLiteral("Rebuild_") + QUuid::createUuid().toString(QUuid::Id128));
        db.open(source);
        TableQueries queries(db);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            queries.compactOnServer(tables.at(i));
            fraction(double(i + 1) / double(tables.size()));
        }
    } catch (const DbError &e) {
        m_error = QStringLiteral("자료를 정리하지 못했습니다.\r\r%1").arg(e.message());
        return false;
    }
    return true;
}

bool DataRebuild::compactFile(const DataSource &source, const std::function<void(double)> &fraction)
{
    // Shares of the whole as measured on a year of data: checking, copying,
    // checking the copy.
    constexpr double checkShare = 0.55, copyShare = 0.30;
    const QString file = source.sqliteFile();
    const QStringList tables = tableOrder();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QStringList found = SqliteFileTableProblems(file, tables.at(i));
        // The first table with problems stops the job before anything is copied, so the file stays
        // untouched.
        if (!found.isEmpty()) {
            m_error = kProblem + QStringLiteral("\r\r%1\r\r최근 백업 파일로 복구하거나 구입처에 문의하세요.")
                                     .arg(found.join(QLatin1Char('\r')));
            return false;
        }
        // The check phase alone fills the first 55% of the job, one table's share at a time.
        fraction(checkShare * double(i + 1) / double(tables.size()));
    }

    const QString work = QDir(source.dataDir).filePath(DataArchiver::temporaryPrefix() + QStringLiteral("rebuild.sqlite"));
    QFile::remove(work); // left by an earlier run that stopped
    // The floor of 1 keeps the division in tick from being by zero when no bytes are reported as
    // used.
    const qint64 expected = qMax<qint64>(SqliteFileUsedBytes(file), 1);
    QElapsedTimer since;
    since.start();
    const auto tick = [&] {
        // Looking up the work file's size at most every 50 ms keeps the copy from being slowed by
        // progress.
        if (since.elapsed() < 50)
            return;
        since.restart();
        // The copy can outgrow the estimate, so the share is capped at the full copy part.
        const double copied = qMin(1.0, double(QFileInfo(work).size()) / double(expected));
        fraction(checkShare + copyShare * copied);
    };
    QString why;
    if (!SqliteFileCompactInto(file, work, tick, &why)) {
        QFile::remove(work);
        m_error = QStringLiteral("자료를 정리하지 못했습니다.\r\r%1").arg(why);
        return false;
    }
    // The copy must be sound and on the disk before it takes the file's place.
    fraction(checkShare + copyShare);
    QString detail;
    if (SqliteFileLooksDamaged(work, &detail) || !SyncFile(work)) {
        QFile::remove(work);
        m_error = QStringLiteral("정리한 자료를 확인하지 못해 원래 자료를 그대로 두었습니다.\r\r%1").arg(detail);
        return false;
    }
    // The original is replaced in one rename only after the copy has been checked and synced; on
    // failure the work file is removed.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(work);
        m_error = QStringLiteral("정리한 자료를 제자리에 두지 못해 원래 자료를 그대로 두었습니다.\r\r%1")
                      .arg(QDir::toNativeSeparators(file));
        return false;
    }
    // Syncing the folder makes the rename itself reach the disk.
    SyncFolder(source.dataDir);
    return true;
}
