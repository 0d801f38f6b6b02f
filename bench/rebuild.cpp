// "자료 정리" over a year of data with a third of the transactions deleted:
// how long it takes and the longest wait between two moves of its gauge.
//   bench_rebuild [--server] [customers] [transactions]
#include "BenchData.h"

#include "data/Alias.h"
#include "maintenance/DataRebuild.h"

#include <QCoreApplication>

using namespace bench;

int main(int argc, char **argv)
{
    const bool server = takeFlag(argc, argv, "--server");
    QCoreApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int transactions = argc > 2 ? std::atoi(argv[2]) : 600000;
    BenchData data(server);
    data.fill(customers, transactions);
    const DataSource source = AliasSource(QStringLiteral("Tamvo"));
    {
        Database db(QStringLiteral("thin"));
        db.open(source);
        db.exec(QStringLiteral("DELETE FROM \"Pay\" WHERE \"Num\" % 3 = 0"));
        db.exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" % 3 = 0"));
    }
    const QString file = source.sqliteFile();
    if (!server)
        std::printf("file before: %.1f MB\n", QFileInfo(file).size() / 1e6);

    QElapsedTimer t;
    t.start();
    double last = 0, longest = 0;
    std::vector<int> steps;
    DataRebuild rebuild;
    const bool ok = rebuild.run(source, [&](int done, int) {
        const double now = ms(t);
        longest = std::max(longest, now - last);
        last = now;
        steps.push_back(done);
        if (qEnvironmentVariableIsSet("BENCH_STEPS"))
            std::printf("  step %2d at %6.0f ms\n", done, now);
    });
    const double total = ms(t);
    longest = std::max(longest, total - last);
    if (!ok) {
        std::printf("failed: %s\n", qPrintable(rebuild.error()));
        return 1;
    }
    std::printf("%s: %d customers, %d transactions before deleting a third\n", qPrintable(data.engineName()), customers,
                transactions);
    std::printf("rebuild: %.0f ms, %zu gauge steps, longest wait between steps %.0f ms\n", total, steps.size(), longest);
    if (!server)
        std::printf("file after: %.1f MB\n", QFileInfo(file).size() / 1e6);
    return 0;
}
