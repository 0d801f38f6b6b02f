// Importing 100,000 customers from a generated .xlsx and CSV file: reading
// the file, the plan (every row checked, numbers handed out), and the
// import itself in one transaction, against a raw prepared INSERT of the
// same rows in one transaction. On SQLite, or with --server on the
// PostgreSQL server named by TAMVO_TEST_PGHOST (a fresh schema, dropped
// afterwards unless --keep). Target: the whole import under 30 s.
//   bench_import [--server] [--keep] [customers]
#include "BenchData.h"
#include "data/Database.h"
#include "import/DataImport.h"
#include "widgets/GridExport.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

using namespace bench;

namespace {

const QStringList kHeader{"성명", "휴대폰", "생일", "양음", "등급", "주소", "이메일", "메모"};

QString cellOf(int r, int c)
{
    switch (c) {
    case 0:
        return QStringLiteral("손님%1").arg(r);
    case 1:
        return QStringLiteral("010%1").arg(20000000 + r);
    case 2:
        return QStringLiteral("%1.%2.%3").arg(1950 + r % 60).arg(1 + r % 12).arg(1 + r % 28);
    case 3:
        return r % 5 ? QStringLiteral("양") : QStringLiteral("음");
    case 4:
        return r % 10 ? QStringLiteral("실버") : QStringLiteral("VIP");
    case 5:
        return QStringLiteral("서울 중구 세종대로 %1").arg(r % 300);
    case 6:
        return QStringLiteral("c%1@example.com").arg(r);
    default:
        return r % 3 ? QString() : QStringLiteral("가져온 손님");
    }
}

double seconds(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    const bool server = takeFlag(argc, argv, "--server");
    const bool keep = takeFlag(argc, argv, "--keep");
    QCoreApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;

    BenchData data(server);
    if (keep)
        data.keepSchema();
    QTemporaryDir dir;
    GridTable t;
    for (const QString &h : kHeader)
        t.columns << GridTable::Column{h, false};
    t.rows = customers;
    t.text = [](int r, int c) { return cellOf(r, c); };
    t.number = [](int, int) { return QVariant(); };
    const QString csv = dir.filePath(QStringLiteral("customers.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("customers.xlsx"));
    if (!GridExport::write(t, csv, GridExport::Format::Csv).ok || !GridExport::write(t, xlsx, GridExport::Format::Xlsx).ok) {
        std::fprintf(stderr, "could not write the files\n");
        return 1;
    }
    std::printf("%s: %d customers, %d columns; CSV %.1f MB, xlsx %.1f MB\n", qPrintable(data.engineName()), customers,
                int(kHeader.size()), QFileInfo(csv).size() / 1e6, QFileInfo(xlsx).size() / 1e6);

    Database db(QStringLiteral("bench"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    auto clear = [&db] { db.exec(QStringLiteral("DELETE FROM \"Gomast\"")); };

    double raw = 0;
    for (const QString &file : {csv, xlsx}) {
        QElapsedTimer timer;
        timer.start();
        const Sheet sheet = SheetReader::read(file);
        const double read = seconds(timer);
        DataImport job(db, ImportKind::Customers);
        const QStringList mapping = ImportRules::autoMapping(ImportKind::Customers, sheet.header);
        timer.start();
        const ImportPlan plan = job.plan(sheet, mapping);
        const double planned = seconds(timer);
        if (plan.rows.size() != customers) {
            std::fprintf(stderr, "planned %d rows, refused %d: %s\n", int(plan.rows.size()), int(plan.refused.size()),
                         qPrintable(plan.refused.value(0).reason));
            return 1;
        }
        if (raw == 0) {
            // The same rows, as stored, by one prepared INSERT run per row in
            // one transaction: what the engine needs at the least.
            QStringList fields = plan.rows.first().values.keys();
            QStringList cols, marks;
            for (const QString &f : fields) {
                cols << QLatin1Char('"') + f + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            timer.start();
            db.exec(QStringLiteral("BEGIN"));
            // Through the dialect, which folds the names as the server keeps them.
            QSqlQuery q = db.prepared(QStringLiteral("INSERT INTO \"Gomast\" (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')));
            for (const ImportRow &r : plan.rows) {
                for (int i = 0; i < fields.size(); ++i)
                    q.bindValue(i, r.values.value(fields[i]));
                if (!q.exec()) {
                    std::fprintf(stderr, "raw insert failed: %s\n", qPrintable(q.lastError().text()));
                    return 1;
                }
            }
            db.exec(QStringLiteral("COMMIT"));
            raw = seconds(timer);
            std::printf("raw prepared INSERT of the same rows, one transaction: %.2f s\n", raw);
            clear();
        }
        timer.start();
        const ImportResult r = job.run(sheet, mapping);
        const double ran = seconds(timer);
        if (!r.ok) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.message));
            return 1;
        }
        std::printf("%s: read %.2f s, preview plan %.2f s, import (plans again, writes) %.2f s = %.2f s in all "
                    "(target < 30 s); import / raw INSERT = %.2f\n",
                    qPrintable(QFileInfo(file).suffix()), read, planned, ran, read + planned + ran, ran / raw);
        clear();
    }
    return 0;
}
