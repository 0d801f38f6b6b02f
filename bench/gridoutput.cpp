// A long list written out: 100,000 stock movements read through the list
// grid and exported to .xlsx and .csv, and the printed pages of 10,000 of
// them laid out (and one page drawn, and all of them written as a PDF).
#include "data/Database.h"
#include "data/QueryModel.h"
#include "data/StockQueries.h"
#include "support/TestEnv.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridPrint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void fill(Database &db, int rows)
{
    Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db.insertKept(QStringLiteral("SangInOut"),
                      {{QStringLiteral("GJong"), i % 5 ? QStringLiteral("매입") : QStringLiteral("반품")},
                       {QStringLiteral("ComCode"), QStringLiteral("0001")},
                       {QStringLiteral("GDate"), QStringLiteral("2004-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("GWeek"), QStringLiteral("월")},
                       {QStringLiteral("GTime"), QStringLiteral("10:30")},
                       {QStringLiteral("SangCode"), QStringLiteral("A%1").arg(i % 5000, 8, 10, QLatin1Char('0'))},
                       {QStringLiteral("Barcode"), QStringLiteral("880%1").arg(i, 10, 10, QLatin1Char('0'))},
                       {QStringLiteral("SangName"), QStringLiteral("천연 허브 샴푸 %1호").arg(i % 5000)},
                       {QStringLiteral("Danga"), 1000.0 + i % 977},
                       {QStringLiteral("Su"), double(i % 9 + 1)},
                       {QStringLiteral("OutPay"), (1000.0 + i % 977) * (i % 9 + 1)}});
    tx.commit();
}

struct Listed
{
    QueryModel model;
    DataGrid grid;
    Listed(Database &db, const QString &to) : model(db)
    {
        StockQueries(db).openList(model, QString(), QStringLiteral("2004-01-01"), to, QString());
        grid.setSource(&model);
    }
};

double ms(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnv env;
    QTemporaryDir out;
    QElapsedTimer t;

    t.start();
    fill(env.db(), 100000);
    std::printf("fill 100,000 movements: %.0f ms\n", ms(t));

    // The anchor: the same query read to its end by the model alone.
    double modelOnly = 0;
    {
        QueryModel m(env.db());
        t.restart();
        StockQueries(env.db()).openList(m, QString(), QStringLiteral("2004-01-01"), QStringLiteral("2004-12-31"), QString());
        while (m.canFetchMore())
            m.fetchMore();
        modelOnly = ms(t);
    }
    Listed all(env.db(), QStringLiteral("2004-12-31"));
    t.restart();
    const GridTable table = *GridTable::fromView(&all.grid);
    const double grid = ms(t);
    std::printf("engine %s: read %d rows into the grid: %.0f ms; the model alone %.0f ms; grid / model = %.2f\n",
                env.db().isServer() ? "PostgreSQL" : "SQLite", table.rows, grid, modelOnly, grid / qMax(modelOnly, 1e-9));

    for (auto [format, name] : {std::pair{GridExport::Format::Xlsx, "list.xlsx"}, std::pair{GridExport::Format::Csv, "list.csv"}}) {
        const QString file = out.filePath(QString::fromLatin1(name));
        t.restart();
        const GridExport::Result r = GridExport::write(table, file, format);
        std::printf("export %d rows to %s: %.0f ms, %.1f MB%s\n", table.rows, name, ms(t),
                    QFileInfo(file).size() / 1048576.0, r.ok ? "" : qPrintable(QStringLiteral(" FAILED ") + r.message));
    }

    // 10,000 rows: the movements of the first days of each month.
    Listed some(env.db(), QStringLiteral("2004-12-31"));
    GridTable first = *GridTable::fromView(&some.grid);
    first.rows = 10000;
    GridPrint print(first, QStringLiteral("한빛상사[2004-01-01~2004-12-31]"));
    t.restart();
    print.layout();
    std::printf("lay out the pages of %d rows: %.0f ms, %d pages\n", first.rows, ms(t), print.pageCount());
    t.restart();
    const QImage page = print.renderPage(0, 800);
    std::printf("draw one page for the preview: %.0f ms (%dx%d)\n", ms(t), page.width(), page.height());
    t.restart();
    const GridPrint::Result pdf = print.writePdf(out.filePath(QStringLiteral("list.pdf")));
    std::printf("write all %d pages as PDF: %.0f ms, %.1f MB%s\n", print.pageCount(), ms(t),
                QFileInfo(out.filePath(QStringLiteral("list.pdf"))).size() / 1048576.0, pdf.ok ? "" : " FAILED");
    return 0;
}
