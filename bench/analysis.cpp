// "고객 분석" and "결산 분석" on a shop with 100,000 customers and
// 1,000,000 transactions: every period kind over one month and over all
// time, each beside the same query written by hand in raw SQL on the same
// connection in the same run. The analysis grid is timed as the screen
// runs it (the engine's count, then the first rows the grid shows); the
// hand-off and the settlement read every row. Medians of five runs each (three over all time), taken in turns.
// Targets: analysis / raw <= 1.2 and one month under 200 ms.
//   bench_analysis [--server] [customers] [transactions]
#include "BenchData.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/Settlement.h"
#include "data/AnalysisQueries.h"
#include "data/QueryModel.h"

#include <QCoreApplication>
#include <QSqlQuery>

using namespace bench;

namespace {

struct Range
{
    const char *name;
    QString from, to;
    int runs;
};

// Rows the grid asks for when it first shows a result.
constexpr int kFirstRows = 256;

// Both forms once to warm the cache, then in turns, so neither gains from
// running second; the medians of five runs each (three over all time,
// where one run takes seconds).
std::pair<double, double> timeBoth(const std::function<void()> &ours, const std::function<void()> &raw, int runs = 5)
{
    std::vector<double> a, b;
    QElapsedTimer t;
    ours();
    raw();
    for (int i = 0; i < runs; ++i) {
        t.start();
        raw();
        b.push_back(ms(t));
        t.start();
        ours();
        a.push_back(ms(t));
    }
    return {stats(a).median, stats(b).median};
}

// The hand-written statement: read `rows` rows (all when negative).
int rawRead(Database &db, const QString &sql, const QVariantList &params, int rows)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(db.dialect().prepare(sql));
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    int n = 0;
    const int columns = q.record().count();
    while ((rows < 0 || n < rows) && q.next()) {
        for (int i = 0; i < columns; ++i)
            q.value(i);
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    const bool server = takeFlag(argc, argv, "--server");
    QCoreApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int transactions = argc > 2 ? std::atoi(argv[2]) : 1000000;
    BenchData data(server);
    data.fill(customers, transactions);
    Database db(QStringLiteral("analysis"));
    db.open(AliasSource(QStringLiteral("Tamvo")));
    const bool pg = db.isServer();
    // Half the customers allow mailings, so the hand-off has work to do.
    db.exec(QStringLiteral("UPDATE \"Gomast\" SET \"Dmyn\" = CASE WHEN \"Num\" % 2 = 0 THEN '허용' ELSE '거부' END"));
    // Stock movements (one per ten transactions, half of a supplier deleted
    // since) and reservations (one per twenty), so every period kind reads rows.
    db.exec(QStringLiteral("INSERT INTO \"Company\" (\"Code\", \"Sangho\") VALUES ('0001', '가나상사')"));
    db.exec(QStringLiteral("INSERT INTO \"SangInOut\" (\"GJong\", \"ComCode\", \"GDate\", \"GWeek\", \"GTime\", \"SangCode\", "
                           "\"Barcode\", \"SangName\", \"Danga\", \"Su\", \"OutPay\") "
                           "SELECT '매입', CASE WHEN \"Num\" % 20 = 0 THEN '0001' ELSE '0009' END, \"GDate\", \"GWeek\", "
                           "\"GTime\", 'P001', '8801234567890', '샴푸', 6000, 10, 60000 FROM \"Pay\" WHERE \"Num\" % 10 = 0"));
    db.exec(QStringLiteral("INSERT INTO \"Yeyak\" (\"Gono\", \"GDate\", \"Damdang\", \"YDate\", \"Bigo\") "
                           "SELECT \"Gono\", \"GDate\", '홍길동', \"GDate\", '상담' FROM \"Pay\" WHERE \"Num\" % 20 = 0"));
    db.exec(QStringLiteral("ANALYZE"));
    // The hand-written form of a caseless column.
    auto ci = [pg](const char *column) {
        return pg ? QStringLiteral("lower(%1)").arg(QLatin1String(column)) : QStringLiteral("%1 COLLATE NOCASE").arg(QLatin1String(column));
    };
    const QString customerCols = QStringLiteral(
        "G.gName, G.Tel1, G.HandPhone, G.Email, G.Post1, G.Juso11, G.Juso12, G.Post2, G.Juso21, G.Juso22, G.Dmyn, G.Dmto");
    const QString gonoJoin = QStringLiteral("JOIN Gomast G ON %1 = %2");

    const Range ranges[] = {{"one month", QStringLiteral("2005-03-01"), QStringLiteral("2005-03-28"), 5},
                            {"all time", QStringLiteral("2000-01-01"), QStringLiteral("2099-12-31"), 3}};
    AnalysisQueries queries(db);
    QueryModel model(db);
    double worst = 0, worstMonth = 0;
    std::printf("%-34s %-10s %10s %10s %7s\n", "query", "range", "analysis", "raw", "ratio");
    auto report = [&](const QString &name, const Range &r, double ours, double raw) {
        const double ratio = ours / std::max(raw, 0.001);
        worst = std::max(worst, ratio);
        if (QLatin1String(r.name) == QLatin1String("one month"))
            worstMonth = std::max(worstMonth, ours);
        std::printf("%-34s %-10s %8.1f ms %7.1f ms %7.2f\n", qPrintable(name), r.name, ours, raw, ratio);
        std::fflush(stdout);
    };

    // ---- 고객 분석: the period kinds as the screen runs them.
    struct RawKind
    {
        int kind;
        QString select, count;
    };
    const QString payCols = QStringLiteral(
        "P.Gono, P.Gjong, P.GDate, P.GWeek, P.GTime, P.InSumPay, P.SumPay, P.DcPay, P.CashPay, P.CreditPay, P.MiPay, "
        "P.UsePoint, P.BonusPoint, P.NetPay, P.Bigo, P.CardSa, ");
    const QString salesCols = QStringLiteral(
        "S.Gono, S.GDate, S.GWeek, S.GTime, S.Gjong, S.Barcode, S.SangName, S.InPay, S.Danga, S.Su, S.DcPay, S.SumPay, ");
    const QString payFrom = QStringLiteral(" FROM Pay P ") + gonoJoin.arg(ci("P.Gono"), ci("G.Gono")) +
                            QStringLiteral(" WHERE P.GDate >= ? AND P.GDate <= ?");
    const QString salesFrom = QStringLiteral(" FROM Sales S ") + gonoJoin.arg(ci("S.Gono"), ci("G.Gono")) +
                              QStringLiteral(" WHERE S.GDate >= ? AND S.GDate <= ?");
    const QString stockFrom = QStringLiteral(" FROM SangInOut S LEFT JOIN Company C ON %1 = %2 WHERE S.GDate >= ? AND S.GDate <= ?")
                                  .arg(ci("S.ComCode"), ci("C.Code"));
    const QString yeyakFrom = QStringLiteral(" FROM Yeyak Y ") + gonoJoin.arg(ci("Y.Gono"), ci("G.Gono")) +
                              QStringLiteral(" WHERE Y.YDate >= ? AND Y.YDate <= ?");
    const RawKind raws[] = {
        {1, QStringLiteral("SELECT ") + payCols + customerCols + payFrom, QStringLiteral("SELECT count(*)") + payFrom},
        {2, QStringLiteral("SELECT ") + salesCols + customerCols + salesFrom, QStringLiteral("SELECT count(*)") + salesFrom},
        {4, QStringLiteral("SELECT S.GJong, S.GDate, S.GWeek, S.GTime, S.Barcode, S.SangName, S.Danga, S.Su, S.OutPay, C.Sangho") + stockFrom,
         QStringLiteral("SELECT count(*)") + stockFrom},
        {7, QStringLiteral("SELECT Y.Gono, Y.GDate, Y.YDate, Y.Damdang, Y.Bigo, ") + customerCols + yeyakFrom,
         QStringLiteral("SELECT count(*)") + yeyakFrom},
    };
    for (const Range &range : ranges) {
        for (const RawKind &k : raws) {
            AnalysisQueries::Request req;
            req.kind = k.kind;
            req.from = range.from;
            req.to = range.to;
            qint64 n = 0;
            const auto [ours, raw] = timeBoth(
                [&] {
                    n = queries.count(req);
                    queries.open(model, req);
                    model.rowCount();
                },
                [&] {
                    db.scalar(k.count, {range.from, range.to});
                    rawRead(db, k.select, {range.from, range.to}, kFirstRows);
                },
                range.runs);
            report(QStringLiteral("%1 (%2 rows)").arg(AnalysisQueries::caption(k.kind)).arg(n), range, ours, raw);
        }
    }

    // ---- the hand-off of customers who allow mailings (every row read).
    for (const Range &range : ranges) {
        for (int kind : {1, 2}) {
            AnalysisQueries::Request req;
            req.kind = kind;
            req.from = range.from;
            req.to = range.to;
            int n = 0;
            auto ourRun = [&] {
                queries.openRecipients(model, req);
                model.fetchAllRows();
                n = model.rowCount();
            };
            const QString t = kind == 1 ? QStringLiteral("Pay P") : QStringLiteral("Sales S");
            const char *g = kind == 1 ? "P.Gono" : "S.Gono";
            const char *d = kind == 1 ? "P.GDate" : "S.GDate";
            const QString raw = QStringLiteral(
                                    "SELECT G.Gono, G.gName, G.Post1, G.Juso11, G.Juso12, G.Post2, G.Juso21, G.Juso22, G.Tel1, "
                                    "G.HandPhone, G.Email, G.Dmto FROM Gomast G WHERE G.Dmyn = ? AND EXISTS (SELECT 1 FROM %1 "
                                    "WHERE %2 = %3 AND %4 >= ? AND %4 <= ?) ORDER BY %3")
                                    .arg(t, ci(g), ci("G.Gono"), QLatin1String(d));
            const auto [ours, r] =
                timeBoth(ourRun, [&] { rawRead(db, raw, {QStringLiteral("허용"), range.from, range.to}, -1); }, range.runs);
            report(QStringLiteral("hand-off %1 (%2 customers)").arg(AnalysisQueries::caption(kind)).arg(n), range, ours, r);
        }
    }

    // ---- 결산 분석: kinds 0..4 (kind 5 has no period).
    const QString sums = QStringLiteral("SUM(%1InSumPay) AS S0, SUM(%1SumPay) AS S1, SUM(%1DcPay) AS S2, SUM(%1CashPay) AS S3, "
                                        "SUM(%1CreditPay) AS S4, SUM(%1MiPay) AS S5, SUM(%1UsePoint) AS S6, SUM(%1NetPay) AS S7");
    const QString settleRaw[] = {
        QStringLiteral("SELECT GDate, %1 FROM Pay WHERE GDate >= ? AND GDate <= ? GROUP BY GDate ORDER BY GDate").arg(sums.arg(QString())),
        QStringLiteral("SELECT GMonth, %1 FROM Pay WHERE GDate >= ? AND GDate <= ? GROUP BY GMonth ORDER BY GMonth").arg(sums.arg(QString())),
        QStringLiteral("SELECT GWeek, %1 FROM Pay WHERE GDate >= ? AND GDate <= ? GROUP BY GWeek ORDER BY GWeek").arg(sums.arg(QString())),
        QStringLiteral("SELECT P.Gono, G.gName, P.S0, P.S1, P.S2, P.S3, P.S4, P.S5, P.S6, P.S7 FROM (SELECT Gono, %1 FROM Pay "
                       "WHERE GDate >= ? AND GDate <= ? GROUP BY Gono) P JOIN Gomast G ON %2 = %3 ORDER BY P.S1, P.Gono")
            .arg(sums.arg(QString()), ci("P.Gono"), ci("G.Gono")),
        QStringLiteral("SELECT SangCode, Barcode, SangName, SUM(Su) AS S1, SUM(InPay * Su) AS S2, SUM(SumPay) AS S3, SUM(DcPay) AS S4 "
                       "FROM Sales WHERE GDate >= ? AND GDate <= ? AND Gjong IN ('판매', '반품') "
                       "GROUP BY SangCode, Barcode, SangName ORDER BY SangCode, Barcode, SangName"),
    };
    for (const Range &range : ranges) {
        for (int kind = 0; kind < 5; ++kind) {
            int n = 0;
            const auto [ours, raw] = timeBoth([&] { n = Settlement::run(db, kind, range.from, range.to).rowCount() - 1; },
                                              [&] { rawRead(db, settleRaw[kind], {range.from, range.to}, -1); }, range.runs);
            report(QStringLiteral("%1 (%2 rows)").arg(AnalysisQueries::settlementCaption(kind)).arg(n), range, ours, raw);
        }
    }
    std::printf("slowest one-month analysis: %.1f ms (target 200 ms)\n", worstMonth);
    std::printf("analysis / raw = %.2f\n", worst);
    return 0;
}
