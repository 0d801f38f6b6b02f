// The eight analysis queries, their conditions and sorts, the hand-off of
// customers and the settlement kinds, on the engine the suite runs on.
#include "AnalysisFixture.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/Settlement.h"
#include "analysis/SettlementChart.h"
#include "data/AnalysisQueries.h"
#include "data/DbError.h"
#include "data/QueryModel.h"

#include <QtTest>

// Test class for the analysis queries and settlement tables; slots that query data build their own
// TestEnv filled by fixture::fill rather than sharing one.
class TstAnalysisRules : public QObject
{
    Q_OBJECT
private slots:
    void everyColumnTakesAConditionAndASort();
    // QTest calls conditionsNarrowTheRows once per newRow added here, and QFETCH reads each column
    // by the name given to addColumn.
    void conditionsNarrowTheRows_data();
    void conditionsNarrowTheRows();
    void boundsAsTyped_data();
    void boundsAsTyped();
    void sameColumnReplacesItsCondition();
    void handOffTakesOnlyCustomersWhoAllowMail_data();
    void handOffTakesOnlyCustomersWhoAllowMail();
    void deletedSupplierStillShows();
    void settlementKinds();
    void settlementTotalsAddExactValues();
    void chartsFollowTheirTable();

private:
    // Builds a Request for a kind over the fixed March 2004 period and copies only each item's
    // Filter into conditions; sortField and descending keep the Request's defaults until a test
    // sets them.
    static AnalysisQueries::Request request(int kind, const QList<TMyCollectionItem> &items = {})
    {
        AnalysisQueries::Request r;
        r.kind = kind;
        r.from = QStringLiteral("2004-03-01");
        r.to = QStringLiteral("2004-03-31");
        for (const TMyCollectionItem &i : items)
            r.conditions << i.Filter;
        return r;
    }
    // Looks up the column's caption, field and numeric flag so the condition matches what the
    // query uses; a refused bound calls qFatal and stops the whole run, because QFAIL cannot
    // return a value from a helper.
    static TMyCollectionItem item(int kind, const QString &field, const QString &low, const QString &high)
    {
        const auto cols = AnalysisQueries::columns(kind);
        const auto &c = cols[AnalysisQueries::columnIndex(kind, field)];
        QString error;
        // The column's numeric flag decides whether make parses the bounds as numbers or keeps
        // them as text, as boundsAsTyped checks.
        const auto i = TMyCollection::make(c.caption, c.field, c.numeric, low, high, &error);
        if (!i)
            qFatal("%s", qPrintable(error));
        return *i;
    }
    // fetchAllRows comes first so rowCount covers every row and not only the first fetched batch;
    // values come back as text in the model's row order.
    static QStringList column(QueryModel &m, const QString &field)
    {
        m.fetchAllRows();
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.value(r, field).toString();
        return out;
    }
};

// For every kind and every column, applies a range wide enough for all values and sorts both ways,
// checking rows against count(), the column count, numeric order, and the hand-off of recipients.
void TstAnalysisRules::everyColumnTakesAConditionAndASort()
{
    TestEnv env;
    fixture::fill(env);
    AnalysisQueries q(env.db());
    QueryModel model(env.db()), list(env.db());
    for (int kind = 0; kind < AnalysisQueries::kindCount(); ++kind) {
        // Each kind must give rows for the March period; the caption names the kind that failed.
        const qint64 all = q.count(request(kind));
        QVERIFY2(all > 0, qPrintable(AnalysisQueries::caption(kind)));
        AnalysisQueries::Request plain = request(kind);
        // An unfiltered copy of the rows, opened once per kind, shows which columns hold any
        // non-empty value.
        QueryModel plainRows(env.db());
        q.open(plainRows, plain);
        plainRows.fetchAllRows();
        for (const AnalysisQueries::Column &c : AnalysisQueries::columns(kind)) {
            // A column whose values are all null or empty may lose every row under a text range,
            // so rows are only required when filled is true.
            bool filled = false;
            for (int row = 0; row < plainRows.rowCount(); ++row)
                filled = filled || (!plainRows.value(row, c.field).isNull() && !plainRows.value(row, c.field).toString().isEmpty());
            const QString where = AnalysisQueries::caption(kind) + QStringLiteral(" / ") + c.caption;
            // A range every value of the column lies in (empty texts aside).
            const TMyCollectionItem cond = c.numeric ? item(kind, c.field, QStringLiteral("-1,000,000,000"), QStringLiteral("1,000,000,000"))
                                                     : item(kind, c.field, QString(), QStringLiteral("힣힣힣"));
            // Both directions reuse one model, which q.open reopens each time.
            for (bool desc : {false, true}) {
                AnalysisQueries::Request r = request(kind, {cond});
                r.sortField = c.field;
                r.descending = desc;
                try {
                    q.open(model, r);
                    model.fetchAllRows();
                    // The listing and the counting query must apply the same conditions, so the
                    // fetched row count has to equal count() for the same request.
                    QCOMPARE(qint64(model.rowCount()), q.count(r));
                    QVERIFY2(model.rowCount() > 0 || !filled, qPrintable(where));
                    QCOMPARE(model.columnCount(), AnalysisQueries::columns(kind).size());
                    // Sorted as asked (NULLs first going up on both engines).
                    QVariant prev;
                    for (int row = 0; row < model.rowCount(); ++row) {
                        const QVariant v = model.value(row, c.field);
                        // Pairs with a null on either side are skipped, and only numeric columns
                        // are compared, e.g. going down 5000 then 3000.4 passes because 5000 >=
                        // 3000.4.
                        if (row > 0 && !prev.isNull() && !v.isNull()) {
                            const bool ordered = c.numeric ? (desc ? prev.toDouble() >= v.toDouble() : prev.toDouble() <= v.toDouble())
                                                           : true; // text order is the engine's collation
                            QVERIFY2(ordered, qPrintable(where));
                        }
                        prev = v;
                    }
                    // Kinds that hand customers off must also open their recipient list under the
                    // same condition and sort.
                    if (AnalysisQueries::hasRecipients(kind))
                        QVERIFY(q.openRecipients(list, r));
                } catch (const DbError &e) {
                    // A DbError becomes a failure naming the kind and column instead of an
                    // exception that ends the run.
                    QFAIL(qPrintable(where + QStringLiteral(": ") + e.message()));
                }
            }
        }
    }
}

// Each row: the kind, the filtered field, the bounds as a user types them, the column used to sort
// and compare, and that column's expected values in sort order.
void TstAnalysisRules::conditionsNarrowTheRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name 김..박") << 0 << "gName" << "김" << "박" << "gName" << QStringList{"김민호"};
    // Thousands separators are accepted in numeric bounds.
    QTest::newRow("money 1,000..5,000") << 0 << "Outpay" << "1,000" << "5,000" << "Gono" << QStringList{"00001", "00002"};
    QTest::newRow("negative bound") << 0 << "Outpay" << "-5,000" << "0" << "Gono" << QStringList{"00003", "00004"};
    // An empty high leaves the range open above, and a decimal point is accepted.
    QTest::newRow("decimal bound") << 0 << "Outpay" << "1500.5" << "" << "Gono" << QStringList{"00001", "00002"};
    QTest::newRow("open low") << 0 << "Nai" << "" << "30" << "Gono" << QStringList{"00001", "00003"};
    // The same date on both ends keeps that day's rows, so both bounds are inclusive.
    QTest::newRow("both ends inclusive") << 1 << "GDate" << "2004-03-01" << "2004-03-01" << "Gono"
                                         << QStringList{"00001", "00002", "00003"};
    // 00003 shows twice because kind 1 lists transactions, so one customer can fill several rows.
    QTest::newRow("period and sum") << 1 << "SumPay" << "3,000.4" << "10000" << "Gono" << QStringList{"00001", "00003", "00003"};
    QTest::newRow("ledger quantity") << 2 << "Su" << "3" << "" << "Gono" << QStringList{"00001", "00002", "00003"};
    // The supplier kind shows and sorts by Code, a field other than the filtered one.
    QTest::newRow("supplier by name") << 3 << "Sangho" << "다" << "" << "Code" << QStringList{"0002"};
    QTest::newRow("reservation customer") << 7 << "gName" << "이" << "" << "Gono" << QStringList{"00003"};
}

// Opens the filtered request sorted by the shown column and compares its values, then checks that
// count() equals the number expected.
void TstAnalysisRules::conditionsNarrowTheRows()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QString, shown);
    QFETCH(QStringList, expected);
    TestEnv env;
    fixture::fill(env);
    AnalysisQueries q(env.db());
    QueryModel model(env.db());
    AnalysisQueries::Request r = request(kind, {item(kind, field, low, high)});
    r.sortField = shown;
    q.open(model, r);
    QCOMPARE(column(model, shown), expected);
    QCOMPARE(q.count(r), qint64(expected.size()));
}

// Each row: the numeric flag, the typed bounds, the values make should store in Filter.low and
// Filter.high (a null QVariant for an open end), and whether make accepts.
void TstAnalysisRules::boundsAsTyped_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QVariant>("lowValue");
    QTest::addColumn<QVariant>("highValue");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("thousands") << true << "1,000" << "5,000" << QVariant(1000.0) << QVariant(5000.0) << true;
    // Spaces around a bound are trimmed before parsing, and a sign and a decimal point are
    // accepted.
    QTest::newRow("sign and point") << true << " -5,000 " << "2.5" << QVariant(-5000.0) << QVariant(2.5) << true;
    QTest::newRow("open high") << true << "10" << "" << QVariant(10.0) << QVariant() << true;
    QTest::newRow("not a number") << true << "십" << "" << QVariant() << QVariant() << false;
    // An infinite bound is refused as well as a non-numeric one.
    QTest::newRow("not finite") << true << "" << "inf" << QVariant() << QVariant() << false;
    // In a text column a lone space trims to nothing, so both ends are empty and the condition is
    // refused.
    QTest::newRow("nothing typed") << false << " " << "" << QVariant() << QVariant() << false;
    QTest::newRow("text trimmed") << false << " 김 " << "박" << QVariant("김") << QVariant("박") << true;
}

// On refusal make must fill error; on acceptance the stored values and the label are compared.
void TstAnalysisRules::boundsAsTyped()
{
    QFETCH(bool, numeric);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QVariant, lowValue);
    QFETCH(QVariant, highValue);
    QFETCH(bool, accepted);
    QString error;
    const auto i = TMyCollection::make(QStringLiteral("성명"), QStringLiteral("gName"), numeric, low, high, &error);
    QCOMPARE(i.has_value(), accepted);
    if (!accepted) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(i->Filter.low, lowValue);
    QCOMPARE(i->Filter.high, highValue);
    // The label keeps the text as typed, e.g. "1,000" and not 1000, with only the surrounding
    // spaces trimmed.
    QCOMPARE(i->FilterLabel, QStringLiteral("(\"%1 <= 조건 <= %2\")").arg(low.trimmed(), high.trimmed()));
}

// A second condition on SangName replaces the first and moves to the end, which is why Jaego's
// line now comes first in panelLines.
void TstAnalysisRules::sameColumnReplacesItsCondition()
{
    TMyCollection list;
    list.add(item(5, QStringLiteral("SangName"), QStringLiteral("가"), QString()));
    list.add(item(5, QStringLiteral("Jaego"), QStringLiteral("5"), QString()));
    list.add(item(5, QStringLiteral("SangName"), QStringLiteral("린"), QStringLiteral("샴푸")));
    QCOMPARE(list.panelLines(), (QStringList{QStringLiteral("재고  :  (\"5 <= 조건 <= \")"),
                                             QStringLiteral("상품명  :  (\"린 <= 조건 <= 샴푸\")")}));
    // Products with two conditions: the base query and two clauses.
    TestEnv env;
    fixture::fill(env);
    QueryModel model(env.db());
    // Both remaining conditions go to the product query, and only P001 and P002 pass them.
    AnalysisQueries::Request r = request(5, list.items());
    r.sortField = QStringLiteral("SangCode");
    AnalysisQueries(env.db()).open(model, r);
    QCOMPARE(column(model, QStringLiteral("SangCode")), (QStringList{"P001", "P002"}));
}

// Each row: a kind, an optional condition (an empty field means none), and the customer numbers
// expected in the hand-off list.
void TstAnalysisRules::handOffTakesOnlyCustomersWhoAllowMail_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QStringList>("expected");
    // 00002 is left out of every row, although kind 0 lists it among its customers.
    QTest::newRow("customers") << 0 << "" << "" << "" << QStringList{"00001", "00003", "00004"};
    QTest::newRow("customers, condition") << 0 << "Nai" << "26" << "" << QStringList{"00001", "00004"};
    // 00003 paid twice in March: one row.
    QTest::newRow("transactions") << 1 << "" << "" << "" << QStringList{"00001", "00003"};
    // A condition on a transaction column narrows which customers are handed off.
    QTest::newRow("transactions, on the transaction") << 1 << "SumPay" << "5000" << "" << QStringList{"00001"};
    QTest::newRow("transactions, on the customer") << 1 << "gName" << "이" << "" << QStringList{"00003"};
    // The gift of 2004-03-15 counts as a line of the ledger.
    QTest::newRow("ledger") << 2 << "" << "" << "" << QStringList{"00001", "00003"};
    // A range of one value, with the same word at both ends.
    QTest::newRow("ledger, on the line") << 2 << "Gjong" << "사은" << "사은" << QStringList{"00003"};
}

void TstAnalysisRules::handOffTakesOnlyCustomersWhoAllowMail()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QStringList, expected);
    TestEnv env;
    fixture::fill(env);
    AnalysisQueries q(env.db());
    QList<TMyCollectionItem> items;
    // Without a field no condition is added, so the plain request is used.
    if (!field.isEmpty())
        items << item(kind, field, low, high);
    // The hand-off fills env.dm()'s DmQuery, the model the label screen reads in the screens test.
    QueryModel &list = *env.dm()->DmQuery;
    QVERIFY(q.openRecipients(list, request(kind, items)));
    QCOMPARE(column(list, QStringLiteral("Gono")), expected);
    // Twelve columns: Gono plus the eleven mail fields checked below.
    QCOMPARE(list.columnCount(), 12);
    for (const char *f : {"gName", "Post1", "Juso11", "Juso12", "Post2", "Juso21", "Juso22", "Tel1", "HandPhone", "Email", "Dmto"})
        QVERIFY2(list.columnOf(QString::fromLatin1(f)) >= 0, f);
    // The first row's Email is checked against its Gono, so row data is tested and not only column
    // names.
    QCOMPARE(list.value(0, QStringLiteral("Email")).toString(), expected.first() + QStringLiteral("@mail.kr"));
}

// Kinds 4, 5 and 6 keep rows whose supplier is gone, showing an empty Sangho, and count() includes
// those rows.
void TstAnalysisRules::deletedSupplierStillShows()
{
    TestEnv env;
    fixture::fill(env);
    AnalysisQueries q(env.db());
    QueryModel model(env.db());
    QueryModel list(env.db());
    for (int kind : {4, 5, 6}) {
        AnalysisQueries::Request r = request(kind);
        // Kind 4 is sorted by GDate, the others by SangCode.
        r.sortField = kind == 4 ? QStringLiteral("GDate") : QStringLiteral("SangCode");
        q.open(model, r);
        const QStringList suppliers = column(model, QStringLiteral("Sangho"));
        QVERIFY2(suppliers.contains(QString()), qPrintable(AnalysisQueries::caption(kind)));
        QCOMPARE(q.count(r), qint64(suppliers.size()));
    }
    // Kind 6 keeps only P001 and P003 of the fixture's products.
    AnalysisQueries::Request r = request(6);
    r.sortField = QStringLiteral("SangCode");
    q.open(model, r);
    QCOMPARE(column(model, QStringLiteral("SangCode")), (QStringList{"P001", "P003"}));
    // Kind 3 has no recipients, so openRecipients returns false and the list stays closed.
    QVERIFY(!q.openRecipients(list, request(3)));
    QVERIFY(!list.isActive());
}

// Runs Settlement by kind number: 0 days, 1 months, 2 weekdays, 3 customers, 4 products, 5 stock;
// each table checked ends in a 총계 row.
void TstAnalysisRules::settlementKinds()
{
    TestEnv env;
    fixture::fill(env);
    const QString from = QStringLiteral("2004-03-01"), to = QStringLiteral("2004-03-31");
    // Reads the shown text of one column for every row, the total row included.
    auto firstColumn = [](const SettlementTable &t, int col = 0) {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.text(r, col);
        return out;
    };
    // Both bounds inclusive; 02-29 and 04-01 outside.
    const SettlementTable day = Settlement::run(env.db(), 0, from, to);
    QCOMPARE(day.columnCount(), 9);
    QCOMPARE(firstColumn(day), (QStringList{"2004-03-01", "2004-03-07", "2004-03-31", "총계"}));
    // 33000.4 shows as 33,000: text is whole, while number() keeps the fraction, as the next total
    // shows.
    QCOMPARE(day.text(0, 2), QStringLiteral("33,000")); // 10000 + 20000 + 3000.4
    // Total of the day column: 10000 + 20000 + 3000.4 + 3000.4 - 5000 = 38000.8.
    QCOMPARE(day.number(3, 2).toDouble(), 10000 + 20000 + 3000.4 + 3000.4 - 5000);

    // Bounds 02-29 and 04-01 each fall in their own month, giving three month rows.
    const SettlementTable month = Settlement::run(env.db(), 1, QStringLiteral("2004-02-29"), QStringLiteral("2004-04-01"));
    QCOMPARE(firstColumn(month), (QStringList{"2004-02", "2004-03", "2004-04", "총계"}));

    const SettlementTable week = Settlement::run(env.db(), 2, from, to);
    // 03-01 is a Monday, 03-07 a Sunday, 03-31 a Wednesday: rows come in the
    // database's grouping order (by the names' text), not the week's.
    QCOMPARE(firstColumn(week), (QStringList{"수", "월", "일", "총계"}));

    // By customer: smallest sales first.
    const SettlementTable customers = Settlement::run(env.db(), 3, from, to);
    // Ten columns, the second holding the customer's name; the total row leaves it empty.
    QCOMPARE(customers.columnCount(), 10);
    QCOMPARE(firstColumn(customers), (QStringList{"00001", "00003", "00002", "총계"}));
    QCOMPARE(customers.text(0, 1), QStringLiteral("김민호"));
    QCOMPARE(customers.text(3, 1), QString());

    // By product: sales and returns, not the gift; profit = sales - purchase - discount.
    const SettlementTable products = Settlement::run(env.db(), 4, from, to);
    QCOMPARE(products.columnCount(), 8);
    QCOMPARE(firstColumn(products), (QStringList{"P001", "P002", "총계"}));
    // 10 + 3 - 5 = 8, so returns net against sales, and 8 is the quantity behind the purchase and
    // sales figures.
    QCOMPARE(products.number(0, 3).toDouble(), 10.0 + 3 - 5);         // quantity
    QCOMPARE(products.number(0, 4).toDouble(), 600.0 * 8);             // purchase
    QCOMPARE(products.number(0, 5).toDouble(), 1000.0 * 8);            // sales
    // Profit works out as 8000 - 4800 - 1000 = 2200.
    QCOMPARE(products.number(0, 7).toDouble(), 8000.0 - 4800 - 1000); // profit
    // Quantities of different products are not added, so the total row has neither a number nor
    // text there.
    QVERIFY(!products.number(2, 3).isValid());                         // no total of quantities
    QCOMPARE(products.text(2, 3), QString());

    // Stock value ignores the dates.
    const SettlementTable stock = Settlement::run(env.db(), 5, QStringLiteral("1999-01-01"), QStringLiteral("1999-01-01"));
    // All three products are listed, although the 1999 date has no sales.
    QCOMPARE(firstColumn(stock), (QStringList{"P001", "P002", "P003", "총계"}));
    // Stock value total: 3000 + 24000 + 300 = 27300.
    QCOMPARE(stock.number(3, 5).toDouble(), 600.0 * 5 + 1200 * 20 + 300 * 1);
    QVERIFY(!stock.number(3, 4).isValid());

    // An empty period: the total row of zeros alone.
    const SettlementTable none = Settlement::run(env.db(), 0, QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    // An empty period leaves only the total row, holding zeros.
    QCOMPARE(none.rowCount(), 1);
    QCOMPARE(none.text(0, 0), QStringLiteral("총계"));
    QCOMPARE(none.text(0, 8), QStringLiteral("0"));
}

// fromRows builds a table from raw rows without a database: kind 0, a date label, then eight
// values of 0.4 each.
void TstAnalysisRules::settlementTotalsAddExactValues()
{
    QList<QVariantList> rows;
    for (int d = 1; d <= 3; ++d) {
        QVariantList r{QStringLiteral("2004-03-0%1").arg(d)};
        for (int i = 1; i <= 8; ++i)
            r << 0.4;
        rows << r;
    }
    const SettlementTable t = Settlement::fromRows(0, rows);
    // A single 0.4 shows as 0.
    QCOMPARE(t.text(0, 1), QStringLiteral("0"));
    // Totals add the exact values and round once at the end.
    QCOMPARE(t.text(3, 1), QStringLiteral("1")); // 1.2, not 0 + 0 + 0
}

// SettlementChart::of picks the shape from the table's kind: weekdays as bars, customers as top
// bars, days as lines.
void TstAnalysisRules::chartsFollowTheirTable()
{
    TestEnv env;
    fixture::fill(env);
    const SettlementChart week = SettlementChart::of(Settlement::run(env.db(), 2, QStringLiteral("2004-03-01"), QStringLiteral("2004-03-31")));
    QCOMPARE(week.shape, SettlementChart::Shape::Bars);
    // The chart has all seven weekdays, Sunday first, with 0 for days without sales, unlike the
    // table, which only has rows for days that had sales.
    QCOMPARE(week.categories, (QStringList{"일", "월", "화", "수", "목", "금", "토"}));
    // Sunday 03-07 gives 3000.4, Monday 03-01 gives 33000.4, and Wednesday 03-31 gives -5000.
    QCOMPARE(week.series[0].values, (QList<double>{3000.4, 33000.4, 0, -5000, 0, 0, 0}));
    const SettlementChart customers = SettlementChart::of(Settlement::run(env.db(), 3, QStringLiteral("2004-03-01"), QStringLiteral("2004-03-31")));
    QCOMPARE(customers.shape, SettlementChart::Shape::TopBars);
    // Customers are named, not numbered, in the reverse of the table's order, so 김민호 with the
    // smallest sales comes last.
    QCOMPARE(customers.categories, (QStringList{"박지우", "이서연", "김민호"}));
    const SettlementChart days = SettlementChart::of(Settlement::run(env.db(), 0, QStringLiteral("2004-03-01"), QStringLiteral("2004-03-31")));
    QCOMPARE(days.shape, SettlementChart::Shape::Lines);
    // One category per day row; the total row is left out, so there are 3 and not 4.
    QCOMPARE(days.categories.size(), 3);
    QCOMPARE(days.series[1].values, (QList<double>{3000 + 8000 + 2000.4, 2000.4, -2000}));
}

// QTEST_MAIN creates the application and runs each private slot; the .moc include is needed
// because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TstAnalysisRules)
#include "tst_analysisrules.moc"
