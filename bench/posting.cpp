// Posting a 3-line sale at the counter (the number, the Pay row, three
// lines, their stock and the customer's totals, committed to the disk)
// against raw SQLite writing the same rows in one fsync'd transaction with
// statements prepared once, side by side in one run over a year of data.
// Target: posting at most 1.5 times raw. With TAMVO_TEST_PGHOST set, the
// same on the PostgreSQL server (posting, and the same rows by statements
// prepared once). The last line is the SQLite ratio.
//   bench_posting [sales] [customers] [transactions]
#include "BenchData.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "sales/PostingService.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace bench;

namespace {

struct Product
{
    const char *code;
    double inPay, danga;
};
const Product kProducts[] = {{"P001", 6000, 10000}, {"P002", 3000, 5000}, {"P003", 1000, 2000}};

void addProducts(Database &db)
{
    for (const Product &p : kProducts)
        db.insert(QStringLiteral("Sangpum"), {{QStringLiteral("SangCode"), QString::fromLatin1(p.code)},
                                              {QStringLiteral("BarCode"), QStringLiteral("880") + QString::fromLatin1(p.code)},
                                              {QStringLiteral("SangName"), QStringLiteral("상품 ") + QString::fromLatin1(p.code)},
                                              {QStringLiteral("InPay"), p.inPay},
                                              {QStringLiteral("Danga"), p.danga},
                                              {QStringLiteral("Jaego"), 1000000}});
}

SaleInput threeLines(int i, int customers)
{
    SaleInput in;
    in.gono = gono(i % customers + 1);
    in.date = QStringLiteral("2006-01-02");
    double due = 0;
    for (const Product &p : kProducts) {
        SaleLine l;
        l.sangCode = QString::fromLatin1(p.code);
        l.barcode = QStringLiteral("880") + l.sangCode;
        l.sangName = QStringLiteral("상품 ") + l.sangCode;
        l.inPay = p.inPay;
        l.danga = p.danga;
        l.su = 1 + i % 3;
        due += l.amount();
        in.lines << l;
    }
    in.card = 5000.0;
    in.cash = due - 5000;
    return in;
}

// The same writes a posting makes, in one transaction: the day's counter,
// the Pay row, the customer's totals, three lines and their stock.
const char *const kRawStatements[] = {
    "SELECT \"Num\", \"Cnt\" FROM \"SalesCode\" WHERE \"GDate\" = ? ORDER BY \"Num\" LIMIT 1",
    "UPDATE \"SalesCode\" SET \"Cnt\" = ? WHERE \"Num\" = ?",
    "INSERT INTO \"SalesCode\" (\"GDate\", \"Cnt\") VALUES (?, 1)",
    "INSERT INTO \"Pay\" (\"Gjong\",\"Gono\",\"GDate\",\"GMonth\",\"GWeek\",\"GTime\",\"SalesCode\",\"InSumPay\","
    "\"SumPay\",\"DcPay\",\"CashPay\",\"CreditPay\",\"MiPay\",\"UsePoint\",\"NetPay\",\"BonusPoint\",\"Bigo\") "
    "VALUES ('판매',?,?,?,'월','10:30',?,?,?,0,?,?,0,0,?,?,?)",
    "UPDATE \"Gomast\" SET \"Outpay\" = COALESCE(\"Outpay\",0) + ?, \"BonusJanPay\" = COALESCE(\"BonusJanPay\",0) + ?, "
    "\"Incount\" = CASE WHEN COALESCE(\"LastDate\",'') < ? THEN COALESCE(\"Incount\",0) + 1 ELSE \"Incount\" END, "
    "\"LastDate\" = CASE WHEN COALESCE(\"LastDate\",'') < ? THEN ? ELSE \"LastDate\" END WHERE \"Num\" = ?",
    "INSERT INTO \"Sales\" (\"SalesCode\",\"Gjong\",\"Gono\",\"GDate\",\"GMonth\",\"GWeek\",\"GTime\",\"SangCode\","
    "\"Barcode\",\"SangName\",\"InPay\",\"Danga\",\"Su\",\"DcPay\",\"SumPay\") VALUES (?,'판매',?,?,?,'월','10:30',?,?,?,?,?,?,0,?)",
    "UPDATE \"Sangpum\" SET \"Jaego\" = COALESCE(\"Jaego\",0) - ? WHERE \"Num\" = ?",
};
enum { SelCounter, UpdCounter, InsCounter, InsPay, UpdCustomer, InsLine, UpdStock, StatementCount };

// Values for one sale's statements, engine-neutral. Raw knows the keys of
// the customer and the products beforehand; the posting looks them up.
struct RawSale
{
    QString gono, date, month, code, today;
    qint64 customerKey = 0;
    QList<qint64> productKeys;
    double cost = 0, total = 0, card = 5000, cash = 0, bonus = 0;
    QList<SaleLine> lines;
};

QHash<QString, qint64> keysOf(Database &db, const QString &table, const QString &field)
{
    QHash<QString, qint64> keys;
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"%1\", \"Num\" FROM \"%2\"").arg(field, table)))
        keys.insert(r.value(0).toString(), r.value(1).toLongLong());
    return keys;
}

RawSale rawOf(const SaleInput &in, const QHash<QString, qint64> &customers, const QHash<QString, qint64> &products)
{
    RawSale r;
    r.gono = in.gono;
    r.customerKey = customers.value(in.gono);
    for (const SaleLine &l : in.lines)
        r.productKeys << products.value(l.sangCode);
    r.date = QStringLiteral("2006-01-03");
    r.month = r.date.left(7);
    r.today = DateText(Clock::today());
    r.lines = in.lines;
    for (const SaleLine &l : in.lines) {
        r.total += l.amount();
        r.cost += l.inPay * l.su;
    }
    r.cash = r.total - r.card;
    r.bonus = r.cash * 0.1 + r.card * 0.05;
    return r;
}

// --- raw SQLite through its own API ---
class RawSqlite
{
public:
    explicit RawSqlite(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_c, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(m_c, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_c, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        for (int i = 0; i < StatementCount; ++i)
            if (sqlite3_prepare_v2(m_c, kRawStatements[i], -1, &m_st[i], nullptr) != SQLITE_OK)
                std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_c));
    }
    ~RawSqlite()
    {
        for (sqlite3_stmt *s : m_st)
            sqlite3_finalize(s);
        sqlite3_close(m_c);
    }

    void post(const RawSale &s)
    {
        sqlite3_exec(m_c, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *sel = use(SelCounter);
        text(sel, 1, s.date);
        int n = 1;
        if (sqlite3_step(sel) == SQLITE_ROW) {
            const sqlite3_int64 num = sqlite3_column_int64(sel, 0);
            n = sqlite3_column_int(sel, 1) + 1;
            sqlite3_reset(sel); // a statement left stepping keeps the file's read lock
            sqlite3_stmt *upd = use(UpdCounter);
            sqlite3_bind_int(upd, 1, n);
            sqlite3_bind_int64(upd, 2, num);
            run(upd);
        } else {
            sqlite3_reset(sel);
            sqlite3_stmt *ins = use(InsCounter);
            text(ins, 1, s.date);
            run(ins);
        }
        const QString code = PostingService::salesCodeOf(s.date, n);
        sqlite3_stmt *pay = use(InsPay);
        int i = 1;
        for (const QString &t : {s.gono, s.date, s.month, code})
            text(pay, i++, t);
        for (double v : {s.cost, s.total, s.cash, s.card, s.total - s.cost, s.bonus})
            sqlite3_bind_double(pay, i++, v);
        text(pay, i, s.lines.first().sangName + QStringLiteral(" 외 2 종"));
        run(pay);
        sqlite3_stmt *cust = use(UpdCustomer);
        sqlite3_bind_double(cust, 1, s.total);
        sqlite3_bind_double(cust, 2, s.bonus);
        for (int k = 3; k <= 5; ++k)
            text(cust, k, s.today);
        sqlite3_bind_int64(cust, 6, s.customerKey);
        run(cust);
        for (int k = 0; k < s.lines.size(); ++k) {
            const SaleLine &l = s.lines[k];
            sqlite3_stmt *line = use(InsLine);
            int j = 1;
            for (const QString &t : {code, s.gono, s.date, s.month, l.sangCode, l.barcode, l.sangName})
                text(line, j++, t);
            sqlite3_bind_double(line, j++, l.inPay);
            sqlite3_bind_double(line, j++, l.danga);
            sqlite3_bind_int(line, j++, int(l.su));
            sqlite3_bind_double(line, j, l.amount());
            run(line);
            sqlite3_stmt *stock = use(UpdStock);
            sqlite3_bind_int(stock, 1, int(l.su));
            sqlite3_bind_int64(stock, 2, s.productKeys[k]);
            run(stock);
        }
        if (sqlite3_exec(m_c, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw commit: %s\n", sqlite3_errmsg(m_c));
    }

private:
    sqlite3_stmt *use(int i)
    {
        sqlite3_reset(m_st[i]);
        sqlite3_clear_bindings(m_st[i]);
        return m_st[i];
    }
    void text(sqlite3_stmt *s, int i, const QString &t)
    {
        const QByteArray b = t.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    void run(sqlite3_stmt *s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(m_c));
        sqlite3_reset(s);
    }

    sqlite3 *m_c = nullptr;
    sqlite3_stmt *m_st[StatementCount] = {};
};

// --- the same on the server, by statements prepared once ---
class RawServer
{
public:
    explicit RawServer(Database &db) : m_db(db)
    {
        for (const char *sql : kRawStatements)
            m_st.push_back(db.prepared(QString::fromUtf8(sql)));
    }

    void post(const RawSale &s)
    {
        m_db.exec(QStringLiteral("BEGIN"));
        QSqlQuery &sel = run(SelCounter, {s.date});
        int n = 1;
        if (sel.next()) {
            n = sel.value(1).toInt() + 1;
            run(UpdCounter, {n, sel.value(0)});
        } else {
            run(InsCounter, {s.date});
        }
        const QString code = PostingService::salesCodeOf(s.date, n);
        run(InsPay, {s.gono, s.date, s.month, code, s.cost, s.total, s.cash, s.card, s.total - s.cost, s.bonus,
                     s.lines.first().sangName + QStringLiteral(" 외 2 종")});
        run(UpdCustomer, {s.total, s.bonus, s.today, s.today, s.today, s.customerKey});
        for (int k = 0; k < s.lines.size(); ++k) {
            const SaleLine &l = s.lines[k];
            run(InsLine, {code, s.gono, s.date, s.month, l.sangCode, l.barcode, l.sangName, l.inPay, l.danga, int(l.su),
                          l.amount()});
            run(UpdStock, {int(l.su), s.productKeys[k]});
        }
        m_db.exec(QStringLiteral("COMMIT"));
    }

private:
    QSqlQuery &run(int i, const QVariantList &values)
    {
        QSqlQuery &q = m_st[size_t(i)];
        for (int k = 0; k < values.size(); ++k)
            q.bindValue(k, values[k]);
        if (!q.exec())
            std::fprintf(stderr, "raw: %s\n", qPrintable(Database::engineMessage(q.lastError())));
        return q;
    }

    Database &m_db;
    std::vector<QSqlQuery> m_st;
};

struct Figures
{
    Stats posting, raw;
};

// Posting and raw, one after the other, `sales` times each after a warm-up.
template <class Raw>
Figures measure(Database &db, Raw &raw, int sales, int customers)
{
    PostingService service(db, RateSettings());
    const QHash<QString, qint64> customerKeys = keysOf(db, QStringLiteral("Gomast"), QStringLiteral("Gono"));
    const QHash<QString, qint64> productKeys = keysOf(db, QStringLiteral("Sangpum"), QStringLiteral("SangCode"));
    std::vector<double> posting, rawTimes;
    QElapsedTimer t;
    for (int i = -10; i < sales; ++i) {
        const SaleInput in = threeLines(i + 10, customers);
        t.start();
        const PostingResult r = service.postSale(in);
        const double p = ms(t);
        if (!r.ok()) {
            std::fprintf(stderr, "posting refused: %s\n", qPrintable(r.message()));
            std::exit(1);
        }
        const RawSale s = rawOf(in, customerKeys, productKeys);
        t.start();
        raw.post(s);
        const double w = ms(t);
        if (i >= 0) {
            posting.push_back(p);
            rawTimes.push_back(w);
        }
    }
    return {stats(posting), stats(rawTimes)};
}

void print(const char *engine, const char *rawName, const Figures &f, int sales)
{
    std::printf("%s: posting a 3-line sale, %d times: median %.2f ms, p95 %.2f ms, max %.2f ms\n", engine, sales,
                f.posting.median, f.posting.p95, f.posting.max);
    std::printf("%s: %s, same rows: median %.2f ms, p95 %.2f ms, max %.2f ms\n", engine, rawName, f.raw.median,
                f.raw.p95, f.raw.max);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? std::atoi(argv[1]) : 300;
    const int customers = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int transactions = argc > 3 ? std::atoi(argv[3]) : 300000;

    double ratio = 0;
    {
        BenchData data(false);
        data.fill(customers, transactions);
        Database db(QStringLiteral("posting"));
        db.open(AliasSource(QStringLiteral("Tamvo")));
        addProducts(db);
        RawSqlite raw(db.fileName());
        const Figures f = measure(db, raw, sales, customers);
        print("SQLite", "raw SQLite, one fsync'd transaction, statements prepared once", f, sales);
        ratio = f.posting.median / f.raw.median;
    }
    if (TestServer::active()) {
        BenchData data(true);
        data.fill(customers, transactions);
        Database db(QStringLiteral("posting"));
        db.open(AliasSource(QStringLiteral("Tamvo")));
        addProducts(db);
        RawServer raw(db);
        const Figures f = measure(db, raw, sales, customers);
        print("PostgreSQL", "statements prepared once, one transaction", f, sales);
        std::printf("PostgreSQL: posting / raw = %.2f\n", f.posting.median / f.raw.median);
    }
    std::printf("posting / raw = %.2f\n", ratio);
    return 0;
}
