// The customer screen over 100,000 customers and 1,000,000 transactions:
// opening it, moving to a customer by number (with the transactions shown),
// and the name and phone searches.
//   bench_customers [customers] [transactions]
#include "common/AppPaths.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerService.h"
#include "customers/TFrmGoFind.h"
#include "customers/TFrmSales.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Stats
{
    double median, p95, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

QString gono(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Bulk rows through the engine: generated values only, nothing typed.
void fill(Database &db, int customers, int transactions)
{
    Transaction tx(db);
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO \"Gomast\" (\"Gono\",\"gName\",\"gLevel\",\"YbirthDay\",\"Sex\",\"Nai\",\"Tel1\",\"HandPhone\","
        "\"Juso11\",\"Outpay\",\"MiPay\",\"BonusJanPay\",\"Incount\",\"FirstDate\",\"LastDate\",\"Email\") "
        "SELECT printf('%06d', (x * 7919) % ? + 1), "
        "substr('김이박최정강조윤장임', x % 10 + 1, 1) || substr('민서지하현수영준예도', (x / 10) % 10 + 1, 1) || "
        "substr('호연우진아은원희빈규', (x / 100) % 10 + 1, 1), "
        "CASE x % 3 WHEN 0 THEN 'VIP' WHEN 1 THEN '골드' ELSE '실버' END, "
        "printf('2005-%02d-%02d', x % 12 + 1, x % 28 + 1), CASE x % 2 WHEN 0 THEN '남' ELSE '여' END, x % 70 + 18, "
        "printf('02-%03d-%04d', x % 900 + 100, x % 10000), printf('010-%04d-%04d', (x * 31) % 10000, x % 10000), "
        "'서울시 중구 ' || (x % 500) || '번지', x * 1370 % 990000, x * 70 % 50000, x % 5000, x % 40 + 1, "
        "'2004-01-01', '2005-05-01', 'c' || x || '@mail.kr' FROM n"),
        {customers, customers});
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
        "INSERT INTO \"Pay\" (\"Gjong\",\"Gono\",\"GDate\",\"GMonth\",\"GWeek\",\"GTime\",\"SalesCode\",\"InSumPay\","
        "\"SumPay\",\"DcPay\",\"CashPay\",\"CreditPay\",\"MiPay\",\"UsePoint\",\"BonusPoint\",\"NetPay\",\"Bigo\") "
        "SELECT CASE x % 7 WHEN 0 THEN '입금' ELSE '판매' END, printf('%06d', x % ? + 1), "
        "printf('2005-%02d-%02d', x % 12 + 1, x % 28 + 1), printf('2005-%02d', x % 12 + 1), '월', '10:30', "
        "printf('2005%02d%02d%05d', x % 12 + 1, x % 28 + 1, x % 100000), 6000, 10000, 0, 10000, 0, 0, 0, 500, 10000, "
        "'내용' FROM n"),
        {transactions, customers});
    // One sold line per sale.
    db.exec(QStringLiteral(
        "INSERT INTO \"Sales\" (\"SalesCode\",\"Gjong\",\"Gono\",\"GDate\",\"GMonth\",\"GWeek\",\"GTime\","
        "\"SangCode\",\"Barcode\",\"SangName\",\"InPay\",\"Danga\",\"Su\",\"DcPay\",\"SumPay\") "
        "SELECT \"SalesCode\", \"Gjong\", \"Gono\", \"GDate\", \"GMonth\", \"GWeek\", \"GTime\", 'P001', "
        "'8801234567890', '샴푸', 6000, 10000, 1, 0, 10000 FROM \"Pay\" WHERE \"Gjong\" = '판매'"));
    tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int transactions = argc > 2 ? std::atoi(argv[2]) : 1000000;

    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    AliasConfig::setConfigFile(QDir(dir.path()).filePath(QStringLiteral("aliases.ini")));
    CreateDB();
    QElapsedTimer t;
    {
        Database db(QStringLiteral("fill"));
        db.open(Database::fileNameIn(AliasPath(QStringLiteral("Tamvo"))));
        db.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        t.start();
        fill(db, customers, transactions);
        db.exec(QStringLiteral("ANALYZE"));
        std::printf("data: %d customers, %d transactions (and their sold lines), filled in %.1f s, file %.0f MB\n", customers, transactions,
                    t.nsecsElapsed() / 1e9,
                    QFileInfo(Database::fileNameIn(AliasPath(QStringLiteral("Tamvo")))).size() / 1048576.0);
    }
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
        for (int i = 0; i < 7; ++i) {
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
        std::printf("search %-8s '%s': median %.1f ms, max %.1f ms, %d rows on the first fetch (target < 100 ms)\n",
                    criterion == 2 ? "name" : criterion == 1 ? "mobile" : criterion == 0 ? "home" : "number",
                    qPrintable(text), s.median, s.max, rows);
    };
    search(2, QStringLiteral("김민호"));
    search(2, QStringLiteral("김"));
    search(2, QStringLiteral("없는이름"));
    search(1, QStringLiteral("1234"));
    search(0, QStringLiteral("555-0"));
    search(3, QStringLiteral("54321"));

    // The sold lines of one transaction (the detail view's query).
    {
        std::vector<double> v;
        for (int i = 0; i < 5; ++i) {
            QueryModel lines(dm.db());
            t.start();
            lines.open(QStringLiteral("SELECT * FROM \"Sales\" WHERE \"SalesCode\" = ? ORDER BY \"Num\""),
                       {QStringLiteral("20050506%1").arg(i * 1000 + 5, 5, 10, QLatin1Char('0'))});
            v.push_back(ms(t));
        }
        std::printf("sold lines of one transaction (Sales by SalesCode): median %.1f ms\n", stats(v).median);
    }

    // Renumbering carries the number through Pay, Sales and Yeyak.
    {
        const QString from = gono(4321);
        const qint64 key = dm.db().scalar(QStringLiteral("SELECT \"Num\" FROM \"Gomast\" WHERE \"Gono\" = ?"), {from}).toLongLong();
        t.start();
        CustomerService::renumber(dm.db(), key, from, QStringLiteral("R04321"));
        std::printf("renumber one customer: %.1f ms\n", ms(t));
    }
    Dm = nullptr;
    return 0;
}
