// The customer screen over 100,000 customers and 1,000,000 transactions
// (engine and sizes printed first, ratios against raw statements where one
// stands beside the program's work):
// opening it, moving to a customer by number (with the transactions shown),
// and the name and phone searches. On SQLite, or with --server on the
// PostgreSQL server named by TAMVO_TEST_PGHOST (a fresh schema, dropped
// afterwards unless --keep).
//   bench_customers [--server] [--keep] [customers] [transactions]
#include "BenchData.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerService.h"
#include "customers/TFrmGoFind.h"
#include "customers/TFrmSales.h"
#include "data/Dm.h"
#include "data/TransactionQueries.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>

using namespace bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool server = takeFlag(argc, argv, "--server");
    const bool keep = takeFlag(argc, argv, "--keep");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int transactions = argc > 2 ? std::atoi(argv[2]) : 1000000;

    BenchData data(server);
    if (keep)
        data.keepSchema();
    data.fill(customers, transactions);
    // A message box would wait for a click: record them instead.
    ScriptedPrompt *prompt = ScriptedPrompt::install();
    QElapsedTimer t;
    TDm dm(AliasSource(QStringLiteral("Tamvo")));
    Dm = &dm;
    dm.updateSetup({{QStringLiteral("ReadEnd"), 6.0}});

    // Opening the screen: construction, first page, current customer, first paint.
    std::vector<double> opens;
    for (int i = 0; i < 6; ++i) {
        dm.clearCurrentCustomer();
        t.start();
        TFrmSales s;
        s.resize(1280, 900);
        s.show();
        QCoreApplication::processEvents();
        opens.push_back(ms(t));
        s.hide();
    }
    std::printf("open customer screen: first %.1f ms, median of next 5 %.1f ms (target < 300 ms)\n", opens[0],
                stats(std::vector<double>(opens.begin() + 1, opens.end())).median);

    {
        // Parts of a move, measured alone: the current customer with its
        // details, and the list row of the number with the rows around it.
        std::vector<double> cur, row;
        QRandomGenerator r(11);
        CustomerListModel m(dm.db());
        m.rowOf(gono(1)); // reads the middle number once, as the screen's first move does
        for (int i = 0; i < 200; ++i) {
            const QString g = gono(int(r.bounded(customers)) + 1);
            t.start();
            dm.setCurrentGono(g);
            cur.push_back(ms(t));
            m.refresh();
            m.rowOf(gono(1));
            t.start();
            m.rowOf(g);
            row.push_back(ms(t));
        }
        std::printf("  parts: current customer %.2f/%.2f ms, list row and rows around it %.2f/%.2f ms (median/p95)\n",
                    stats(cur).median, stats(cur).p95, stats(row).median, stats(row).p95);
    }

    TFrmSales screen;
    screen.resize(1280, 900);
    screen.show();
    QCoreApplication::processEvents();

    // Moving to a customer by number: current customer, list row, summary,
    // its transactions and consultations, repainted.
    std::vector<double> moves;
    QRandomGenerator rng(7);
    int payRows = 0;
    for (int i = 0; i < 300; ++i) {
        const QString g = gono(int(rng.bounded(customers)) + 1);
        t.start();
        screen.locateCustomer(g);
        QCoreApplication::processEvents();
        moves.push_back(ms(t));
        payRows += Dm->DbPay->rowCount();
        if (screen.customerModel()->gonoAt(screen.DBGrid->currentIndex().row()) != g)
            std::printf("  list not on %s\n", qPrintable(g));
    }
    const Stats mv = stats(moves);
    std::printf("move to customer by number: median %.2f ms, p95 %.2f ms, max %.2f ms (target < 20 ms); "
                "%.1f transactions shown on average\n",
                mv.median, mv.p95, mv.max, double(payRows) / moves.size());

    // Scrolling the list one row at a time with the arrow key.
    std::vector<double> steps;
    for (int i = 0; i < 200; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        t.start();
        QApplication::sendEvent(screen.DBGrid, &down);
        QCoreApplication::processEvents();
        steps.push_back(ms(t));
    }
    const Stats st = stats(steps);
    std::printf("list Down arrow (next customer shown): median %.2f ms, p95 %.2f ms\n", st.median, st.p95);

    // Searches: the query and the first screen of the result list.
    auto search = [&](int criterion, const QString &text) {
        std::vector<double> v;
        int rows = 0;
        for (int i = 0; i < 21; ++i) {
            TFrmGoFind f(&screen);
            f.show();
            f.setCriterion(criterion);
            f.edFind->setText(text);
            t.start();
            f.btnFindClick();
            QCoreApplication::processEvents();
            v.push_back(ms(t));
            rows = f.resultModel()->rowCount();
            f.reject();
        }
        const Stats s = stats(v);
        std::printf("search %-8s '%s': median %.1f ms, p95 %.1f ms, max %.1f ms, %d rows on the first fetch "
                    "(target < 100 ms)\n",
                    criterion == 2 ? "name" : criterion == 1 ? "mobile" : criterion == 0 ? "home" : "number",
                    qPrintable(text), s.median, s.p95, s.max, rows);
    };
    search(2, QStringLiteral("김민호"));
    search(2, QStringLiteral("김"));
    search(2, QStringLiteral("없는이름"));
    search(1, QStringLiteral("1234"));
    search(0, QStringLiteral("555-0"));
    // An existing number as the fill writes it (six digits).
    search(3, gono(std::min(54321, customers)));

    // The sold lines of one transaction (the detail view's query).
    {
        std::vector<double> v;
        for (int i = 0; i < 5; ++i) {
            QueryModel lines(dm.db());
            t.start();
            TransactionQueries(dm.db()).openLinesOf(lines, salesCodeOf(std::min(transactions, 1000) - 1 - i * 7, transactions));
            v.push_back(ms(t));
            if (lines.rowCount() != 1)
                std::printf("  %d lines instead of one\n", lines.rowCount());
        }
        std::printf("sold lines of one transaction (Sales by SalesCode): median %.1f ms\n", stats(v).median);
    }

    // Renumbering carries the number through Pay, Sales and Yeyak. The
    // anchor: the same three raw UPDATEs by number.
    {
        const QString from = gono(std::min(4321, customers));
        const QString to = QStringLiteral("9%1").arg(from); // digits only, not in use
        dm.setCurrentGono(from);
        const qint64 key = dm.currentCustomer().value(QStringLiteral("Num")).toLongLong();
        const int moved = dm.db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"Pay\" WHERE \"Gono\" = ?"), {from}).toInt();
        t.start();
        const CustomerService::Renumber r = CustomerService::renumber(dm.db(), key, from, to);
        const double renumber = ms(t);
        if (r != CustomerService::Renumber::Done || dm.db().scalar(QStringLiteral("SELECT COUNT(*) FROM \"Pay\" WHERE \"Gono\" = ?"), {to}).toInt() != moved)
            std::printf("  renumbering did not move the customer's %d transactions\n", moved);
        t.start();
        {
            Transaction tx(dm.db());
            for (const char *table : {"Pay", "Sales", "Yeyak"})
                dm.db().exec(QStringLiteral("UPDATE \"%1\" SET \"Gono\" = ? WHERE \"Gono\" = ?").arg(QLatin1String(table)), {from, to});
            dm.db().exec(QStringLiteral("UPDATE \"Gomast\" SET \"Gono\" = ? WHERE \"Num\" = ?"), {from, key});
            tx.commit();
        }
        const double raw = ms(t);
        std::printf("renumber one customer (%d transactions): %.1f ms; raw UPDATEs back %.1f ms; ratio %.2f\n", moved,
                    renumber, raw, renumber / raw);
    }
    for (const ScriptedPrompt::Shown &m : prompt->shown)
        std::printf("shown (%s): %s\n", qPrintable(m.kind), qPrintable(m.text));
    Dm = nullptr;
    return 0;
}
