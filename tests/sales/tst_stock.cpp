// Stock received from and returned to suppliers, its correction and its
// deletion, mixed with sales and customer returns: after every step each
// product's stock is its start plus what the stored rows say moved.
#include "PostingTestUtil.h"
#include "common/Clock.h"
#include "data/QueryModel.h"
#include "data/StockQueries.h"
#include "sales/PostingService.h"
#include "sales/StockService.h"
#include "support/TestEnv.h"
#include "users/Session.h"

#include <QTest>
#include <cmath>
#include <functional>

using namespace postingtest;

namespace {

// Same day as the fixed clock set in Shop, so every movement is dated the day it is entered.
const QString kToday = QStringLiteral("2004-03-07");

// A fresh database filled with the test shop, plus a StockService on it; each test row builds its
// own Shop, so no state carries between rows.
struct Shop
{
    TestEnv env;
    // Declared after env, so env is built first and db() is ready when the service is constructed.
    StockService stock{env.db()};
    Shop()
    {
        // The clock is fixed so written dates, weekdays and times are known; listAndTotals relies
        // on GTime being 10:30. The destructor unfixes it so later tests see the real clock.
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 30)));
        fillShop(env.db());
    }
    ~Shop() { Clock::clearFixed(); }
    Database &db() { return env.db(); }
    // Reads the stored Jaego of the product at that index in kProducts, found by its code.
    int jaego(int product)
    {
        return db().scalar(QStringLiteral("SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = ?"),
                           {QString::fromUtf8(kProducts[product].code)})
            .toInt();
    }
    // The newest movement has the largest Num, so calling this right after a successful apply
    // gives that movement's row.
    qint64 lastMovement() { return db().scalar(QStringLiteral("SELECT max(\"Num\") FROM \"SangInOut\"")).toLongLong(); }
};

// NaN is the default for inPay and means "take the product's own cost price"; any real number,
// even a negative one, is used as given.
StockLine stockLine(int product, double su, double inPay = std::nan(""))
{
    const Product &p = kProducts[product];
    StockLine l;
    l.sangCode = QString::fromUtf8(p.code);
    l.barcode = QString::fromUtf8(p.barcode);
    l.sangName = QString::fromUtf8(p.name);
    l.inPay = std::isnan(inPay) ? p.inPay : inPay;
    l.su = su;
    return l;
}

// Builds one entry dated kToday for supplier 0001 unless another supplier is passed.
StockInput movement(StockInput::Kind kind, const QList<StockLine> &lines, const QString &supplier = QStringLiteral("0001"))
{
    StockInput in;
    in.kind = kind;
    in.comCode = supplier;
    in.date = kToday;
    in.lines = lines;
    return in;
}

// Stock = start + Σ receipts − Σ returns to suppliers − Σ sales + Σ customer
// returns, each sum read from the stored rows; and every movement's amount is
// its quantity times its price, the quantity a whole number of 1 or more.
QStringList stockProblems(Database &db)
{
    QStringList problems;
    QHash<QString, double> moved;
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT * FROM \"SangInOut\""))) {
        const double su = r.value(QStringLiteral("Su")).toDouble();
        const QString kind = r.value(QStringLiteral("GJong")).toString();
        const QString code = r.value(QStringLiteral("SangCode")).toString().toLower();
        // NaN is flagged too: su < 1 is false for NaN, but NaN != floor(NaN) is true. Example: 2.5
        // fails the whole-number check, 0 fails su < 1.
        if (su < 1 || su != std::floor(su))
            problems << QStringLiteral("movement %1 has quantity %2").arg(r.value(0).toString()).arg(su);
        if (!same(r.value(QStringLiteral("OutPay")).toDouble(), su * r.value(QStringLiteral("Danga")).toDouble()))
            problems << QStringLiteral("movement %1: amount is not quantity × price").arg(r.value(0).toString());
        // Any kind other than 매입 counts as leaving stock, so returns to suppliers subtract. Codes
        // are lowercased to match the Sangpum codes read below.
        moved[code] += kind == QStringLiteral("매입") ? su : -su;
    }
    // Example: a sale of 4 and a customer return of 1 (stored as -1) move stock by -4 - (-1) = -3.
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"SangCode\", \"Su\", \"Gjong\" FROM \"Sales\"")))
        if (r.value(2).toString() == QStringLiteral("판매") || r.value(2).toString() == QStringLiteral("반품"))
            moved[r.value(0).toString().toLower()] -= r.value(1).toDouble(); // returns are stored negated
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"SangCode\", \"Jaego\" FROM \"Sangpum\""))) {
        // Products with no rows get 0 from value(), so their expected stock is kStartStock.
        const double expected = kStartStock + moved.value(r.value(0).toString().toLower());
        if (r.value(1).toInt() != expected)
            problems << QStringLiteral("stock of %1 is %2, the rows say %3").arg(r.value(0).toString(), r.value(1).toString()).arg(expected);
    }
    return problems;
}

// Text of both stock tables; comparing it before and after a step shows whether the step wrote
// anything.
QString dumpStockTables(Database &db)
{
    return dump(db, {QStringLiteral("SangInOut"), QStringLiteral("Sangpum")});
}

// One step of a sequence: what it does, whether it must succeed, and the
// stock of product 0 after it (-1: not checked beyond the invariant).
struct Step
{
    // Label put in front of every failure message for the step.
    const char *what;
    // Takes the shop and the row list; receive and sendBack append to the list, correct and remove
    // read from it.
    std::function<Outcome(Shop &, QList<qint64> &)> run;
    // Whether the step is expected to succeed; a failing step must also leave both tables
    // unchanged and give a message.
    bool ok;
    // Compared against product 0's stored stock after every step.
    int stock0;
};

// The row is recorded only on success, so rows[i] counts successful movements only: in "whole
// numbers only" the four refused steps add nothing and "receive 4" becomes r[0].
Outcome receive(Shop &s, QList<qint64> &rows, int product, double su)
{
    const Outcome o = s.stock.apply(movement(StockInput::Kind::Purchase, {stockLine(product, su)}));
    if (o.ok())
        rows << s.lastMovement();
    return o;
}
Outcome sendBack(Shop &s, QList<qint64> &rows, int product, double su)
{
    const Outcome o = s.stock.apply(movement(StockInput::Kind::Return, {stockLine(product, su)}));
    if (o.ok())
        rows << s.lastMovement();
    return o;
}
// Writes to Sales, not SangInOut, so it never touches the row list; customer 00001, zero cash.
Outcome sell(Shop &s, int product, double su, bool isReturn = false)
{
    SaleInput in;
    in.kind = isReturn ? SaleInput::Kind::Return : SaleInput::Kind::Sale;
    in.gono = QStringLiteral("00001");
    in.date = kToday;
    in.lines = {line(product, su)};
    in.cash = 0.0;
    return PostingService(s.db(), RateSettings()).postSale(in).outcome;
}

} // namespace

class TstStock : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void restrictedLevelCannotDelete();
    void failureInTheMiddleOfTenLines_data();
    void failureInTheMiddleOfTenLines();
    void listAndTotals();
};

using Sequence = QList<Step>;
// Needed so QTest::addColumn and QFETCH can carry these types in data rows.
Q_DECLARE_METATYPE(Sequence)
Q_DECLARE_METATYPE(StockInput)

void TstStock::sequences_data()
{
    // Each row is a whole sequence run against one fresh Shop.
    QTest::addColumn<Sequence>("steps");
    const int S = kStartStock;
    // rows[i] is the i-th movement written by the sequence.
    QTest::newRow("purchase, correction, deletion") << Sequence{
        {"receive 10", [](Shop &s, QList<qint64> &r) { return receive(s, r, 0, 10); }, true, S + 10},
        {"correct to 7", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 7); }, true, S + 7},
        {"correct to 7 again", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 7); }, true, S + 7},
        {"delete", [](Shop &s, QList<qint64> &r) { return s.stock.remove(r[0], kLevelMaster); }, true, S},
        {"delete again", [](Shop &s, QList<qint64> &r) { return s.stock.remove(r[0], kLevelMaster); }, false, S},
        {"correct the deleted", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 3); }, false, S},
    };
    // A return's correction moves stock the other way: 2 to 5 takes 3 more away, 5 to 1 gives 4
    // back.
    QTest::newRow("return to supplier, correction, deletion") << Sequence{
        {"send back 2", [](Shop &s, QList<qint64> &r) { return sendBack(s, r, 0, 2); }, true, S - 2},
        {"correct to 5", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 5); }, true, S - 5},
        {"correct to 1", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 5500, 1); }, true, S - 1},
        {"delete", [](Shop &s, QList<qint64> &r) { return s.stock.remove(r[0], kLevelMaster); }, true, S},
    };
    // r[0] is the receipt of 30, r[1] the return of 6, r[2] product 2. Correcting 30 to 20 gives
    // S+21-10 = S+11; deleting the return gives +6 = S+17; deleting the 20 receipt after the big
    // sale gives S+17-2000-20 = S-3-2000.
    QTest::newRow("mixed with sales and customer returns") << Sequence{
        {"receive 30", [](Shop &s, QList<qint64> &r) { return receive(s, r, 0, 30); }, true, S + 30},
        {"sell 4", [](Shop &s, QList<qint64> &) { return sell(s, 0, 4); }, true, S + 26},
        {"customer returns 1", [](Shop &s, QList<qint64> &) { return sell(s, 0, 1, true); }, true, S + 27},
        {"send back 6", [](Shop &s, QList<qint64> &r) { return sendBack(s, r, 0, 6); }, true, S + 21},
        {"receive other product", [](Shop &s, QList<qint64> &r) { return receive(s, r, 2, 12); }, true, S + 21},
        {"correct the receipt to 20", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 20); }, true, S + 11},
        {"delete the return to supplier", [](Shop &s, QList<qint64> &r) { return s.stock.remove(r[1], kLevelMaster); }, true, S + 17},
        {"sell 2000: stock may go below zero", [](Shop &s, QList<qint64> &) { return sell(s, 0, 2000); }, true, S + 17 - 2000},
        {"delete the receipt", [](Shop &s, QList<qint64> &r) { return s.stock.remove(r[0], kLevelMaster); }, true, S - 3 - 2000},
    };
    // Fractions, zero, negatives and NaN are refused both on entry and on correction, and so is a
    // price below zero.
    QTest::newRow("whole numbers only") << Sequence{
        {"receive 2.5", [](Shop &s, QList<qint64> &r) { return receive(s, r, 0, 2.5); }, false, S},
        {"receive 0", [](Shop &s, QList<qint64> &r) { return receive(s, r, 0, 0); }, false, S},
        {"send back -3", [](Shop &s, QList<qint64> &r) { return sendBack(s, r, 0, -3); }, false, S},
        {"receive NaN", [](Shop &s, QList<qint64> &r) { return receive(s, r, 0, std::nan("")); }, false, S},
        {"receive 4", [](Shop &s, QList<qint64> &r) { return receive(s, r, 0, 4); }, true, S + 4},
        {"correct to 0.5", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 0.5); }, false, S + 4},
        {"correct to 0", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], 6000, 0); }, false, S + 4},
        {"correct price below 0", [](Shop &s, QList<qint64> &r) { return s.stock.correct(r[0], -1, 4); }, false, S + 4},
    };
}

void TstStock::sequences()
{
    QFETCH(Sequence, steps);
    Shop shop;
    QList<qint64> rows;
    for (const Step &st : steps) {
        // Taken before each step so a refused or failed step can be shown to have written nothing.
        const QString before = dumpStockTables(shop.db());
        const Outcome o = st.run(shop, rows);
        QVERIFY2(o.ok() == st.ok, qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(st.what), o.message)));
        if (!o.ok()) {
            QVERIFY2(!o.message.isEmpty(), st.what);
            QCOMPARE(dumpStockTables(shop.db()), before);
        }
        // Checked after every step, passed or failed, so a partial write would show up even where
        // stock0 still matches.
        const QStringList problems = stockProblems(shop.db());
        QVERIFY2(problems.isEmpty(), qPrintable(QString::fromUtf8(st.what) + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
        // The money side stays whole too (its stock check knows no movements).
        QStringList money = invariantProblems(shop.db());
        // Only lines starting "stock of" are dropped; every other money problem still fails the
        // step.
        money.removeIf([](const QString &p) { return p.startsWith(QStringLiteral("stock of")); });
        QVERIFY2(money.isEmpty(), qPrintable(money.join(QStringLiteral("; "))));
        QCOMPARE(shop.jaego(0), st.stock0);
    }
}

void TstStock::refusalsWriteNothing_data()
{
    QTest::addColumn<StockInput>("input");
    QTest::addColumn<QString>("message");
    // A supplier code of spaces alone is treated as no supplier.
    QTest::newRow("no supplier") << movement(StockInput::Kind::Purchase, {stockLine(0, 1)}, QStringLiteral("  "))
                                 << QStringLiteral("입고처를 선택하세요");
    StockInput badDate = movement(StockInput::Kind::Purchase, {stockLine(0, 1)});
    // February 2004 has no 30th, so the date is refused.
    badDate.date = QStringLiteral("2004-02-30");
    QTest::newRow("bad date") << badDate << QStringLiteral("거래일이 올바른 날짜가 아닙니다.");
    // The third line's 1.5 refuses the whole entry; the first two valid lines are not written
    // either.
    QTest::newRow("fraction on the last line")
        << movement(StockInput::Kind::Purchase, {stockLine(0, 1), stockLine(1, 2), stockLine(2, 1.5)})
        << QStringLiteral("'비누'의 수량이 올바르지 않습니다.");
    // Price -100 is given by hand; a return is checked like a purchase.
    QTest::newRow("negative price") << movement(StockInput::Kind::Return, {stockLine(1, 1, -100)})
                                    << QStringLiteral("'린스'의 단가는 0보다 작을 수 없습니다.");
}

void TstStock::refusalsWriteNothing()
{
    QFETCH(StockInput, input);
    QFETCH(QString, message);
    Shop shop;
    const QString before = dumpStockTables(shop.db());
    const Outcome o = shop.stock.apply(input);
    QCOMPARE(o.kind, Outcome::Kind::Refused);
    // Messages are matched by prefix, so text after the expected start does not matter.
    QVERIFY2(o.message.startsWith(message), qPrintable(o.message));
    QCOMPARE(dumpStockTables(shop.db()), before);
}

void TstStock::restrictedLevelCannotDelete()
{
    Shop shop;
    QVERIFY(shop.stock.apply(movement(StockInput::Kind::Purchase, {stockLine(0, 5)})).ok());
    const qint64 row = shop.lastMovement();
    // Entering and correcting are allowed at that level; deleting is not.
    QVERIFY(shop.stock.correct(row, 6000, 6).ok());
    const QString before = dumpStockTables(shop.db());
    // Removal at the restricted level is refused with a message naming 사용제한, and writes nothing.
    const Outcome o = shop.stock.remove(row, kLevelRestricted);
    QCOMPARE(o.kind, Outcome::Kind::Refused);
    QVERIFY(o.message.contains(QStringLiteral("사용제한")));
    QCOMPARE(dumpStockTables(shop.db()), before);
    // Any other level, here 일반, may delete, and deleting the corrected receipt brings stock back
    // to the start.
    QVERIFY(shop.stock.remove(row, QStringLiteral("일반")).ok());
    QCOMPARE(shop.jaego(0), kStartStock);
}

void TstStock::failureInTheMiddleOfTenLines_data()
{
    QTest::addColumn<QString>("where");
    // Each named step becomes one data row; the hook aborts the apply when it reaches that step.
    for (const char *w : {"lock", "row 1", "stock 1", "row 5", "stock 5", "row 10", "stock 10", "commit"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TstStock::failureInTheMiddleOfTenLines()
{
    QFETCH(QString, where);
    Shop shop;
    QList<StockLine> lines;
    for (int i = 0; i < 10; ++i)
        lines << stockLine(i % 4, i + 1);
    const QString before = dumpStockTables(shop.db());
    // Throwing DbError makes the apply fail, not refuse, and its text becomes the outcome's
    // message.
    shop.stock.setStepHook([&](const QString &step) {
        if (step == where)
            throw DbError(QStringLiteral("시험 중단"));
    });
    const Outcome o = shop.stock.apply(movement(StockInput::Kind::Purchase, lines));
    QCOMPARE(o.kind, Outcome::Kind::Failed);
    QCOMPARE(o.message, QStringLiteral("시험 중단"));
    QCOMPARE(dumpStockTables(shop.db()), before);

    // The same apply without the fault lands whole.
    shop.stock.setStepHook({});
    QVERIFY(shop.stock.apply(movement(StockInput::Kind::Purchase, lines)).ok());
    // Exactly ten rows after the failed attempt and the good one, so the aborted apply left none
    // behind.
    QCOMPARE(shop.db().scalar(QStringLiteral("SELECT count(*) FROM \"SangInOut\"")).toInt(), 10);
    QVERIFY(stockProblems(shop.db()).isEmpty());
    QCOMPARE(shop.jaego(0), kStartStock + 1 + 5 + 9);

    // A correction or deletion stopped half-way leaves the row and the stock.
    const qint64 row = shop.lastMovement();
    const QString landed = dumpStockTables(shop.db());
    // For each step name, both a correction and a deletion stopped there must leave the tables
    // exactly as they were after the good apply.
    for (const QString &step : {QStringLiteral("row"), QStringLiteral("stock"), QStringLiteral("commit")}) {
        shop.stock.setStepHook([&](const QString &s) {
            if (s == step)
                throw DbError(QStringLiteral("시험 중단"));
        });
        QCOMPARE(shop.stock.correct(row, 100, 2).kind, Outcome::Kind::Failed);
        QCOMPARE(shop.stock.remove(row, kLevelMaster).kind, Outcome::Kind::Failed);
        QCOMPARE(dumpStockTables(shop.db()), landed);
    }
}

// Four entries: 03-01 (two lines, supplier 0001), 03-31 return (0001), 03-15 (0002) and 04-01,
// which falls outside every March range.
void TstStock::listAndTotals()
{
    Shop shop;
    auto at = [](StockInput in, const QString &date) {
        in.date = date;
        return in;
    };
    // The at lambda copies the entry and changes only its date.
    QVERIFY(shop.stock.apply(at(movement(StockInput::Kind::Purchase, {stockLine(0, 2), stockLine(1, 1)}), QStringLiteral("2004-03-01"))).ok());
    QVERIFY(shop.stock.apply(at(movement(StockInput::Kind::Return, {stockLine(0, 1)}), QStringLiteral("2004-03-31"))).ok());
    QVERIFY(shop.stock.apply(at(movement(StockInput::Kind::Purchase, {stockLine(2, 5)}, QStringLiteral("0002")), QStringLiteral("2004-03-15"))).ok());
    QVERIFY(shop.stock.apply(at(movement(StockInput::Kind::Purchase, {stockLine(2, 5)}), QStringLiteral("2004-04-01"))).ok());

    StockQueries q(shop.db());
    QueryModel list(shop.db());
    struct
    {
        const char *kind, *from, *to, *supplier;
        int rows;
        double purchases, returns;
    } cases[] = {
        {"전체", "2004-03-01", "2004-03-31", "", 4, 12000 + 3000 + 5000, 6000},
        {"매입", "2004-03-01", "2004-03-31", "0001", 2, 15000, 6000}, // totals ignore the kind shown
        {"반품", "2004-03-01", "2004-03-31", "0001", 1, 15000, 6000},
        {"전체", "2004-03-02", "2004-03-30", "", 1, 5000, 0},
        {"전체", "2004-03-31", "2004-03-01", "", 0, 0, 0}, // end before start
        {"전체", "2004-03-01", "2004-03-31", "0' OR '1'='1", 0, 0, 0},
    };
    for (const auto &c : cases) {
        const QString from = QString::fromLatin1(c.from), to = QString::fromLatin1(c.to);
        const QString supplier = QString::fromUtf8(c.supplier);
        q.openList(list, QString::fromUtf8(c.kind), from, to, supplier);
        list.fetchAllRows();
        QCOMPARE(list.rowCount(), c.rows);
        const StockQueries::Totals t = q.totals(from, to, supplier);
        QCOMPARE(t.purchases, c.purchases);
        QCOMPARE(t.returns, c.returns);
        QCOMPARE(t.net(), c.purchases - c.returns);
    }
    // Ordered by date, then entry order; the weekday and time as written.
    q.openList(list, QString(), QStringLiteral("2004-03-01"), QStringLiteral("2004-03-31"), QString());
    QCOMPARE(list.value(0, QStringLiteral("GDate")).toString(), QStringLiteral("2004-03-01"));
    // 2004-03-01 fell on a Monday; the weekday and the 10:30 time are written when the movement is
    // entered.
    QCOMPARE(list.value(0, QStringLiteral("GWeek")).toString(), QStringLiteral("월"));
    QCOMPARE(list.value(0, QStringLiteral("GTime")).toString(), QStringLiteral("10:30"));
    QCOMPARE(list.value(1, QStringLiteral("SangCode")).toString(), QStringLiteral("P002"));
    QCOMPARE(list.value(3, QStringLiteral("GJong")).toString(), QStringLiteral("반품"));
}

// Builds main for this test class; the moc include is needed because the Q_OBJECT class is defined
// in this .cpp.
QTEST_MAIN(TstStock)
#include "tst_stock.moc"
