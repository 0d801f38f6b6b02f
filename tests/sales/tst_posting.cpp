// The money rules at the counter: the points rates, the payment split, the
// daily transaction number, and sales, returns, payments and gifts with
// their deletion, each landing whole or not at all.
#include "PostingTestUtil.h"
#include "SalesTestUtil.h"
#include "common/Clock.h"
#include "data/PayQueries.h"
#include "sales/PaymentSplit.h"
#include "sales/PointsRate.h"
#include "sales/PostingService.h"
#include "sales/SalesScratch.h"

#include <QTest>
#include <limits>
#include <memory>

using namespace postingtest;

namespace {

// Every input built below carries this date, which is also the Shop clock's day. That is why
// transaction numbers begin with 20040307 and postedAndDeleted expects the Sunday GWeek value.
const QString kToday = QStringLiteral("2004-03-07"); // a Sunday

// The shop of PostingTestUtil on a clock fixed at 2004-03-07 10:30.
struct Shop
{
    // Owns the test database; every helper of Shop reads and writes through it.
    TestEnv env;
    Shop()
    {
        // The clock is fixed before the shop is filled, so every posting in a test sees the same
        // day and 10:30, which GTime and the daily numbers depend on.
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(10, 30)));
        fillShop(env.db());
    }
    // The fixed clock is released here and again in cleanup, so a failing test does not carry the
    // date into the next one.
    ~Shop() { Clock::clearFixed(); }
    Database &db() { return env.db(); }
    // As a dialog makes it when it posts: the settings as they are now.
    PostingService service() { return PostingService(db(), RateSettings::fromSetup(env.dm()->setup())); }
    // Returns an empty record when no Gomast row has exactly that Gono; the match here is
    // case-sensitive.
    QSqlRecord customer(const QString &gono)
    {
        return salestest::row(env, QStringLiteral("Gomast"), QStringLiteral("\"Gono\" = ?"), {gono});
    }
    QSqlRecord pay(const QString &salesCode)
    {
        return salestest::row(env, QStringLiteral("Pay"), QStringLiteral("\"SalesCode\" = ?"), {salesCode});
    }
    // Ordered by Num, so the first element is the first line written.
    QList<QSqlRecord> lines(const QString &salesCode)
    {
        return db().records(QStringLiteral("SELECT * FROM \"Sales\" WHERE \"SalesCode\" = ? ORDER BY \"Num\""), {salesCode});
    }
    // product is an index into kProducts, not a code; the stock is read by that entry's code.
    int stock(int product)
    {
        return db().scalar(QStringLiteral("SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = ?"),
                           {QString::fromUtf8(kProducts[product].code)})
            .toInt();
    }
};

// Amounts are stored as given, without checks, so refusal tests can pass negatives or NaN straight
// to the service. kind keeps its default, and returned() overrides it.
SaleInput sale(const QString &gono, const QList<SaleLine> &lines, double cash, double card = 0, double points = 0)
{
    SaleInput in;
    in.gono = gono;
    in.date = kToday;
    in.lines = lines;
    in.cash = cash;
    in.card = card;
    in.pointsUsed = points;
    return in;
}

// Callers pass positive amounts for a return too. The Case expectations show the stored rows come
// out negative: a 10000 return posts SumPay -10000.
SaleInput returned(const QString &gono, const QList<SaleLine> &lines, double cash, double card = 0, double points = 0)
{
    SaleInput in = sale(gono, lines, cash, card, points);
    in.kind = SaleInput::Kind::Return;
    return in;
}

// cash and card are QVariants, so a test can pass text, an empty QVariant or a fraction through to
// the service's own validation. card defaults to a zero double, not an empty value.
PaymentInput payment(const QString &gono, const QVariant &cash, const QVariant &card = 0.0)
{
    PaymentInput in;
    in.gono = gono;
    in.date = kToday;
    in.cash = cash;
    in.card = card;
    return in;
}

// An empty chosen list is allowed here so that refusalsWriteNothing can check that the service
// refuses it.
GiftInput gifts(const QString &gono, const QList<GiftChoice> &chosen)
{
    GiftInput in;
    in.gono = gono;
    in.date = kToday;
    in.gifts = chosen;
    return in;
}

// The third value is read back as points: giftChoices().first().points is 2000 for kUmbrella. The
// mug and umbrella together come to 3000, the UsePoint expected of the gift case.
const GiftChoice kMug{QStringLiteral("000001"), QStringLiteral("머그컵"), 1000};
const GiftChoice kUmbrella{QStringLiteral("P001"), QStringLiteral("우산"), 2000};

// Each expected field of the row, numbers compared as numbers, an empty
// value as empty text.
QString mismatch(const QSqlRecord &r, const QVariantMap &expected)
{
    // Every failing field is collected rather than stopping at the first, so one message lists all
    // the differences; an empty result means the row matched.
    QStringList bad;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant got = r.value(it.key());
        // Only Double and Int expectations count as numbers, so numeric literals in the maps must
        // not be written as text. A NULL actual value fails a number check even when 0 is
        // expected.
        const bool number = it.value().typeId() == QMetaType::Double || it.value().typeId() == QMetaType::Int;
        const QString text = it.value().toString();
        // An empty expected string accepts either NULL or empty text, so {"CardSa", ""} and
        // {"InSumPay", ""} mean no value.
        const bool ok = number       ? same(got.toDouble(), it.value().toDouble()) && !got.isNull()
                        : text.isEmpty() ? got.isNull() || got.toString().isEmpty()
                                         : got.toString() == text;
        if (!ok)
            bad << QStringLiteral("%1 %2 (expected %3)").arg(it.key(), dumpValue(got), it.value().toString());
    }
    return bad.join(QStringLiteral(", "));
}

// One money event and what it must change.
struct Case
{
    QString name;
    // Runs after the two setup postings in postedAndDeleted, so the event always receives daily
    // number 3.
    std::function<PostingResult(PostingService &)> post;
    QString gono;
    QVariantMap pay;       // fields of the Pay row
    // Expected count of Sales rows. A payment writes none, so its firstLine is empty and is not
    // checked.
    int lines;             // Sales rows written
    QVariantMap firstLine; // fields of the first of them
    // Deltas applied to the customer's Outpay, BonusJanPay and MiPay as read before the event.
    // They are compared with same(), not exactly.
    double outpay, points, unpaid; // change of the customer's totals
    // One delta per kProducts index from 0 to 3, added to the stock read before the event: a sale
    // lowers stock and a return raises it.
    QList<int> stock;      // change of each product's stock
    // The expected kind, amount and points of r.card; the expected kind texts begin with a blank.
    CardUpdate card;
};

QList<Case> cases()
{
    const QString n1 = QStringLiteral("00001"), n2 = QStringLiteral("00002"), n3 = QStringLiteral("00003");
    // line(1, 1) with its code typed in lower case. The case expects product 1's stock to drop,
    // while the Sales row keeps 'p002' as typed.
    SaleLine upper = line(1, 1);
    upper.sangCode = QStringLiteral("p002");
    // A line whose code is not in the catalogue. No stock changes, but the sale posts under its
    // own name and its 3000 price, earning 300 points.
    SaleLine unknown = line(2, 1);
    unknown.sangCode = QStringLiteral("X999");
    unknown.sangName = QStringLiteral("견본");
    unknown.danga = 3000;
    // The expected values follow from the seeded shop. Product 0 sells at 10000 with cost 6000 and
    // product 1 at 5000 with cost 3000. These customers earn 10% of cash and 5% of card as
    // BonusPoint, so 20000 in cash earns 2000. NetPay is SumPay less DcPay less InSumPay: 20000 -
    // 0 - 12000 = 8000. A return's points delta is its BonusPoint minus its UsePoint, for example
    // -800 - (-2000) = 1200.
    return {
        {QStringLiteral("sale of one line in cash"),
         [=](PostingService &s) { return s.postSale(sale(n1, {line(0, 2)}, 20000)); },
         n1,
         {{"Gjong", "판매"}, {"SumPay", 20000.}, {"DcPay", 0.}, {"CashPay", 20000.}, {"MiPay", 0.}, {"BonusPoint", 2000.},
          {"UsePoint", 0.}, {"InSumPay", 12000.}, {"NetPay", 8000.}, {"Bigo", "샴푸"}, {"CardSa", ""}},
         1,
         {{"Gjong", "판매"}, {"Su", 2.}, {"Danga", 10000.}, {"SumPay", 20000.}, {"Barcode", "8800000000011"}},
         20000, 2000, 0, {-2, 0, 0, 0},
         {QStringLiteral(" 판매"), 20000, 2000}},
        {QStringLiteral("sale of three lines by card, points and on account"),
         [=](PostingService &s) {
             // The three lines come to 10000 + 15000 + 2000 = 27000 with a 1000 line discount, so
             // 26000 is due. Paying 8000 in cash, 10000 by card and 3000 in points leaves MiPay
             // 5000. BonusPoint is 800 + 500 = 1300, so the balance moves by 1300 - 3000 = -1700.
             SaleInput in = sale(n2, {line(0, 1, 1000), line(1, 3), line(2, 1)}, 8000, 10000, 3000);
             // The card company given here is what the Pay row's CardSa must hold.
             in.cardCompany = QStringLiteral("국민");
             return s.postSale(in);
         },
         n2,
         {{"SumPay", 27000.}, {"DcPay", 1000.}, {"CashPay", 8000.}, {"CreditPay", 10000.}, {"MiPay", 5000.},
          {"UsePoint", 3000.}, {"BonusPoint", 1300.}, {"NetPay", 26000. - 16000.}, {"Bigo", "샴푸 외 2 종"}, {"CardSa", "국민"}},
         3,
         {{"Su", 1.}, {"DcPay", 1000.}, {"SumPay", 10000.}},
         27000, 1300 - 3000, 5000, {-1, -3, -1, 0},
         {QStringLiteral(" 판매"), 27000, -1700}},
        {QStringLiteral("return refunded in cash and to the card"),
         [=](PostingService &s) { return s.postSale(returned(n1, {line(1, 2)}, 6000, 4000)); },
         n1,
         {{"Gjong", "반품"}, {"SumPay", -10000.}, {"CashPay", -6000.}, {"CreditPay", -4000.}, {"MiPay", 0.},
          {"BonusPoint", -800.}, {"UsePoint", 0.}, {"InSumPay", -6000.}, {"NetPay", -4000.}, {"Bigo", "린스"}},
         1,
         {{"Gjong", "반품"}, {"Su", -2.}, {"SumPay", -10000.}, {"DcPay", 0.}, {"Danga", 5000.}, {"InPay", 3000.}, {"Barcode", ""}},
         -10000, -800, 0, {0, 2, 0, 0},
         {QStringLiteral(" 반품"), 10000, -800}},
        {QStringLiteral("return giving back the points used"),
         [=](PostingService &s) { return s.postSale(returned(n3, {line(0, 1)}, 8000, 0, 2000)); },
         n3,
         {{"SumPay", -10000.}, {"CashPay", -8000.}, {"UsePoint", -2000.}, {"BonusPoint", -800.}},
         1,
         {{"Su", -1.}},
         -10000, 1200, 0, {1, 0, 0, 0},
         {QStringLiteral(" 반품"), 10000, 1200}},
        {QStringLiteral("return set against the unpaid balance"),
         [=](PostingService &s) { return s.postSale(returned(n2, {line(3, 1)}, 0)); },
         n2,
         {{"SumPay", -4000.}, {"MiPay", -4000.}, {"BonusPoint", 0.}},
         1,
         {{"Su", -1.}, {"SumPay", -4000.}},
         -4000, 0, -4000, {0, 0, 0, 1},
         {QStringLiteral(" 반품"), 4000, 0}},
        {QStringLiteral("payment in cash and by card"),
         [=](PostingService &s) {
             // A payment sells nothing, so SumPay, NetPay and stock stay at 0 and no Sales rows
             // are written. The 15000 paid lowers MiPay by 15000 and still earns 1000 + 250 = 1250
             // points, with InSumPay left empty.
             PaymentInput in = payment(n3, 10000., 5000.);
             in.remark = QStringLiteral("외상값");
             in.cardCompany = QStringLiteral("BC");
             return s.postPayment(in);
         },
         n3,
         {{"Gjong", "입금"}, {"SumPay", 0.}, {"DcPay", 0.}, {"UsePoint", 0.}, {"NetPay", 0.}, {"CashPay", 10000.},
          {"CreditPay", 5000.}, {"MiPay", -15000.}, {"BonusPoint", 1250.}, {"Bigo", "외상값"}, {"CardSa", "BC"},
          {"InSumPay", ""}},
         0,
         {},
         0, 1250, -15000, {0, 0, 0, 0},
         {QStringLiteral(" 입금"), 15000, 1250}},
        {QStringLiteral("two gifts, one coded like a product"),
         [=](PostingService &s) { return s.postGift(gifts(n1, {kMug, kUmbrella})); },
         n1,
         {{"Gjong", "사은"}, {"SumPay", 0.}, {"CashPay", 0.}, {"MiPay", 0.}, {"BonusPoint", 0.}, {"UsePoint", 3000.},
          {"Bigo", "머그컵 외 1 종"}},
         2,
         {{"Gjong", "사은"}, {"SangCode", "000001"}, {"SangName", "머그컵"}, {"Su", 0.}, {"Danga", 0.}, {"SumPay", 1000.}},
         0, -3000, 0, {0, 0, 0, 0},
         {QStringLiteral(" 사은"), 0, -3000}},
        {QStringLiteral("product code in other letter case"),
         [=](PostingService &s) { return s.postSale(sale(n1, {upper}, 5000)); },
         n1,
         {{"SumPay", 5000.}, {"BonusPoint", 500.}},
         1,
         {{"SangCode", "p002"}},
         5000, 500, 0, {0, -1, 0, 0},
         {QStringLiteral(" 판매"), 5000, 500}},
        {QStringLiteral("line of a product not in the catalogue"),
         [=](PostingService &s) { return s.postSale(sale(n1, {unknown}, 3000)); },
         n1,
         {{"SumPay", 3000.}, {"Bigo", "견본"}},
         1,
         {{"SangCode", "X999"}, {"Su", 1.}},
         3000, 300, 0, {0, 0, 0, 0},
         {QStringLiteral(" 판매"), 3000, 300}},
        {QStringLiteral("discount total typed over the lines'"),
         [=](PostingService &s) {
             // The discount total arrives as text and overrides the lines. 8000 less 500 leaves
             // 7500, all paid in cash, so MiPay is 0 and BonusPoint is 750, while the line itself
             // keeps DcPay 0.
             SaleInput in = sale(n1, {line(3, 2)}, 7500);
             in.discountTotal = QStringLiteral("500");
             return s.postSale(in);
         },
         n1,
         {{"SumPay", 8000.}, {"DcPay", 500.}, {"CashPay", 7500.}, {"MiPay", 0.}, {"NetPay", 2500.}, {"BonusPoint", 750.}},
         1,
         {{"DcPay", 0.}},
         8000, 750, 0, {0, 0, 0, -2},
         {QStringLiteral(" 판매"), 8000, 750}},
    };
}

} // namespace

// Each slot builds its own Shop, so the tests share no database state; cleanup runs after every
// test function.
class TstPosting : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::clearFixed(); }

    void pointsRateByLevel_data();
    void pointsRateByLevel();
    void paymentSplit_data();
    void paymentSplit();
    void postedAndDeleted_data();
    void postedAndDeleted();
    void dailyNumberSharedByAllKinds();
    void visitsCountOncePerDay();
    void refusalsWriteNothing();
    void cashAboveDue_data();
    void cashAboveDue();
    void failureHalfWayWritesNothing_data();
    void failureHalfWayWritesNothing();
    void customerDeletion();
    void scratchLinesLeftBehindAreEmptied();
};

// The level picks the pair: "VIP" in any letter case, "골드" exactly,
// anything else silver. Sales, returns and payments all earn by it.
void TstPosting::pointsRateByLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("cashRate");
    QTest::addColumn<double>("cardRate");
    const int vip = int(PointsRate::Level::Vip), gold = int(PointsRate::Level::Gold), silver = int(PointsRate::Level::Silver);
    // Each row's rates repeat what pointsRateByLevel writes into the settings for that level: VIP
    // 3 and 4, gold 1 and 2, silver 7 and 8.
    QTest::newRow("VIP") << "VIP" << vip << 3. << 4.;
    QTest::newRow("vip") << "vip" << vip << 3. << 4.;
    QTest::newRow("Vip") << "Vip" << vip << 3. << 4.;
    QTest::newRow("골드") << "골드" << gold << 1. << 2.;
    // Blanks are not trimmed and gold is not matched in Latin letters, so these rows fall to
    // silver.
    QTest::newRow("골드 with a trailing blank") << "골드 " << silver << 7. << 8.;
    QTest::newRow("GOLD") << "GOLD" << silver << 7. << 8.;
    QTest::newRow(" VIP with a leading blank") << " VIP" << silver << 7. << 8.;
    QTest::newRow("실버") << "실버" << silver << 7. << 8.;
    QTest::newRow("empty") << "" << silver << 7. << 8.;
}

void TstPosting::pointsRateByLevel()
{
    QFETCH(QString, level);
    QFETCH(int, expected);
    QFETCH(double, cashRate);
    QFETCH(double, cardRate);
    // The level mapping is checked on its own before any posting.
    QCOMPARE(int(PointsRate::levelOf(level)), expected);

    Shop shop;
    // Rates changed in the settings take effect at the next posting.
    shop.env.dm()->updateSetup({{QStringLiteral("CashVIP"), 3.0}, {QStringLiteral("CreditVIP"), 4.0},
                                {QStringLiteral("CashGOLD"), 1.0}, {QStringLiteral("CreditGOLD"), 2.0},
                                {QStringLiteral("CashSILVER"), 7.0}, {QStringLiteral("CreditSILVER"), 8.0}});
    // The new customer gets the level under test.
    addCustomer(shop.db(), QStringLiteral("10000"), QStringLiteral("등급"), level);
    const QString gono = QStringLiteral("10000");
    // Created after updateSetup, so fromSetup reads the rates just written.
    PostingService s = shop.service();
    // Cash earns at cashRate percent and card at cardRate percent. For VIP that is 6000 * 3 / 100
    // + 4000 * 4 / 100 = 180 + 160 = 340.
    const double earned = 6000 * cashRate / 100 + 4000 * cardRate / 100;

    const PostingResult sold = s.postSale(sale(gono, {line(0, 1)}, 6000, 4000));
    QVERIFY2(sold.ok(), qPrintable(sold.message()));
    QCOMPARE(sold.pay.value(QStringLiteral("BonusPoint")).toDouble(), earned);
    // A return of the same line with the same split must take back exactly what was earned.
    const PostingResult back = s.postSale(returned(gono, {line(0, 1)}, 6000, 4000));
    QVERIFY2(back.ok(), qPrintable(back.message()));
    QCOMPARE(back.pay.value(QStringLiteral("BonusPoint")).toDouble(), -earned);
    // The payment earns at the same rates although it sells nothing. Its BonusPoint is read from
    // the stored Pay row, not from the result.
    const PostingResult paid = s.postPayment(payment(gono, 6000., 4000.));
    QVERIFY2(paid.ok(), qPrintable(paid.message()));
    QCOMPARE(shop.pay(paid.salesCode).value(QStringLiteral("BonusPoint")).toDouble(), earned);
    // The sale and the return cancel out, so the balance ends at the starting points plus the
    // payment's earning only.
    QCOMPARE(shop.customer(gono).value(QStringLiteral("BonusJanPay")).toDouble(), kStartPoints + earned);
}

// Whatever field changes, cash, card, points used and the unpaid amount add
// up to the sale total less the discount.
void TstPosting::paymentSplit_data()
{
    QTest::addColumn<double>("card");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("discount");
    QTest::addColumn<int>("changed");
    QTest::addColumn<double>("expectedCash");
    QTest::addColumn<double>("expectedCard");
    QTest::addColumn<double>("expectedUnpaid");
    using C = PaymentSplit::Changed;
    // The lines come to 20000 with 1000 discount: 19000 due.
    QTest::newRow("lines, nothing else paid") << 0. << 0. << 0. << 0. << int(C::Lines) << 19000. << 0. << 0.;
    // With Lines changed, card and points stay as typed and cash takes the rest: 19000 - 5000 -
    // 2000 = 12000. Cash typed earlier is overwritten, so the next row gives 19000 - 5000 = 14000.
    QTest::newRow("lines, card and points already entered") << 5000. << 2000. << 0. << 0. << int(C::Lines) << 12000. << 5000. << 0.;
    QTest::newRow("lines, after cash was typed") << 5000. << 0. << 100. << 0. << int(C::Lines) << 14000. << 5000. << 0.;
    // For Card, PointsUsed and Discount the discount column is the total used: 20000 - 1000 - 4000
    // - 3000 = 12000, or 10000 with 3000 off. The typed 99 in cash is replaced.
    QTest::newRow("card typed") << 4000. << 3000. << 99. << 1000. << int(C::Card) << 12000. << 4000. << 0.;
    QTest::newRow("points typed") << 4000. << 3000. << 99. << 1000. << int(C::PointsUsed) << 12000. << 4000. << 0.;
    QTest::newRow("discount typed") << 4000. << 3000. << 99. << 3000. << int(C::Discount) << 10000. << 4000. << 0.;
    // When cash itself is typed it is kept, and the shortfall goes unpaid: 19000 - 4000 - 3000 -
    // 5000 = 7000.
    QTest::newRow("cash typed leaves the rest unpaid") << 4000. << 3000. << 5000. << 1000. << int(C::Cash) << 5000. << 4000. << 7000.;
    // Enter in the discount clears the card and puts 20000 - 1000 - 3000 = 16000 in cash, with the
    // points kept.
    QTest::newRow("Enter in the discount") << 4000. << 3000. << 99. << 1000. << int(C::DiscountEnter) << 16000. << 0. << 0.;
    // Card and points above what is due leave cash negative: 19000 - 15000 - 6000 = -2000.
    QTest::newRow("card and points above the total") << 15000. << 6000. << 0. << 1000. << int(C::Card) << -2000. << 15000. << 0.;
}

void TstPosting::paymentSplit()
{
    QFETCH(double, card);
    QFETCH(double, points);
    QFETCH(double, cash);
    QFETCH(double, discount);
    QFETCH(int, changed);
    QFETCH(double, expectedCash);
    QFETCH(double, expectedCard);
    QFETCH(double, expectedUnpaid);
    // These are the lines Lines recomputes from: 10000 + 2 * 5000 = 20000 with 1000 off, and a
    // cost of 6000 + 2 * 3000.
    const QList<SaleLine> lines{line(0, 1, 1000), line(1, 2)};
    PaymentSplit before;
    before.saleTotal = 20000;
    before.discountTotal = discount;
    before.card = card;
    before.pointsUsed = points;
    before.cash = cash;
    // A stale unpaid value must not survive recompute, whatever field changed.
    before.unpaid = 12345; // stale
    const PaymentSplit after = PaymentSplit::recompute(before, PaymentSplit::Changed(changed), lines);
    QCOMPARE(after.cash, expectedCash);
    QCOMPARE(after.card, expectedCard);
    QCOMPARE(after.unpaid, expectedUnpaid);
    // The four parts must add up to due() in every row, including the one with negative cash.
    QCOMPARE(after.cashStored() + after.card + after.pointsUsed + after.unpaid, after.due());
    // The totals are checked only for Lines, the case that rebuilds them from the lines.
    if (PaymentSplit::Changed(changed) == PaymentSplit::Changed::Lines) {
        QCOMPARE(after.saleTotal, 20000.);
        QCOMPARE(after.discountTotal, 1000.);
        QCOMPARE(after.costTotal, 6000. + 2 * 3000.);
    }
}

// Each kind posts its rows, stock and totals; deleting it brings the
// customers' totals and the stock back exactly, and a second delete finds
// nothing to undo.
void TstPosting::postedAndDeleted_data()
{
    QTest::addColumn<int>("index");
    const QList<Case> all = cases();
    // Each row is named after its case and carries only its index; the test rebuilds cases() and
    // picks the case by that index.
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

void TstPosting::postedAndDeleted()
{
    QFETCH(int, index);
    const Case c = cases().at(index);
    Shop shop;
    // Something posted before, so the deletion has other rows to leave alone.
    PostingService s = shop.service();
    // This sale and this payment take daily numbers 1 and 2, which is why the event below must get
    // 2004030700003.
    QVERIFY(s.postSale(sale(QStringLiteral("00001"), {line(0, 1), line(3, 1)}, 14000)).ok());
    QVERIFY(s.postPayment(payment(QStringLiteral("00003"), 2000.)).ok());
    // Captured before the event, so after the deletion every balance must match exactly.
    const QString balances = dumpBalances(shop.db());
    const QSqlRecord customerBefore = shop.customer(c.gono);
    QList<int> stockBefore;
    for (int p = 0; p < 4; ++p)
        stockBefore << shop.stock(p);

    const PostingResult r = c.post(s);
    QVERIFY2(r.ok(), qPrintable(r.message()));
    QCOMPARE(r.salesCode, QStringLiteral("2004030700003"));
    const QSqlRecord pay = shop.pay(r.salesCode);
    // payNum is the Num of the Pay row written, and it is the key deleteTransaction takes later.
    QCOMPARE(pay.value(QStringLiteral("Num")).toLongLong(), r.payNum);
    QVariantMap expected = c.pay;
    // Fields that every kind shares are added to the case's own. GMonth and GWeek come from the
    // transaction date, and GTime from the fixed clock.
    expected.insert(QStringLiteral("Gono"), c.gono);
    expected.insert(QStringLiteral("GDate"), kToday);
    expected.insert(QStringLiteral("GMonth"), QStringLiteral("2004-03"));
    expected.insert(QStringLiteral("GWeek"), QStringLiteral("일"));
    expected.insert(QStringLiteral("GTime"), QStringLiteral("10:30"));
    QString bad = mismatch(pay, expected);
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    const QList<QSqlRecord> lines = shop.lines(r.salesCode);
    // Both the stored rows and the result's own line list must have the expected count.
    QCOMPARE(lines.size(), c.lines);
    QCOMPARE(r.lines.size(), c.lines);
    if (c.lines > 0) {
        bad = mismatch(lines.first(), c.firstLine);
        QVERIFY2(bad.isEmpty(), qPrintable(bad));
        QCOMPARE(lines.first().value(QStringLiteral("GDate")).toString(), kToday);
    }
    const QSqlRecord customer = shop.customer(c.gono);
    // Each customer total must move by exactly the case's delta; the field name doubles as the
    // failure message.
    for (const auto &[field, delta] : {std::pair{"Outpay", c.outpay}, {"BonusJanPay", c.points}, {"MiPay", c.unpaid}})
        QVERIFY2(same(customer.value(QString::fromLatin1(field)).toDouble(),
                      customerBefore.value(QString::fromLatin1(field)).toDouble() + delta),
                 field);
    // All four products are checked, so a change to the wrong product's stock is caught.
    for (int p = 0; p < 4; ++p)
        QCOMPARE(shop.stock(p), stockBefore[p] + c.stock[p]);
    // What the receipt and the card need.
    QCOMPARE(r.pointsBalance, customer.value(QStringLiteral("BonusJanPay")).toDouble());
    QCOMPARE(r.gono, c.gono);
    QCOMPARE(r.customerName, customer.value(QStringLiteral("gName")).toString());
    QCOMPARE(r.card.kind, c.card.kind);
    QCOMPARE(r.card.amount, c.card.amount);
    QCOMPARE(r.card.points, c.card.points);

    // The SalesCode counters are dumped after posting, so the check below shows that the deletion
    // leaves them where the posting put them.
    const QString counters = dump(shop.db(), {QStringLiteral("SalesCode")});
    const Outcome undone = s.deleteTransaction(r.payNum);
    QVERIFY2(undone.ok(), qPrintable(undone.message));
    QCOMPARE(dumpBalances(shop.db()), balances);
    QVERIFY(shop.pay(r.salesCode).isEmpty());
    QVERIFY(shop.lines(r.salesCode).isEmpty());
    // Numbers are never given back; the visit stays counted.
    QCOMPARE(dump(shop.db(), {QStringLiteral("SalesCode")}), counters);
    QCOMPARE(shop.customer(c.gono).value(QStringLiteral("LastDate")).toString(), kToday);

    const QString after = dumpMoneyTables(shop.db());
    // A second delete of the same payNum must be refused and must change none of the money tables.
    const Outcome again = s.deleteTransaction(r.payNum);
    QCOMPARE(int(again.kind), int(Outcome::Kind::Refused));
    QVERIFY(again.message.contains(QStringLiteral("이미 삭제된 거래")));
    QCOMPARE(dumpMoneyTables(shop.db()), after);
}

void TstPosting::dailyNumberSharedByAllKinds()
{
    Shop shop;
    PostingService s = shop.service();
    const QString n1 = QStringLiteral("00001");
    QStringList codes;
    // Records every result's salesCode, empty or not, so the list shows which postings took a
    // number. A failed posting only warns.
    const auto take = [&](const PostingResult &r) {
        if (!r.ok())
            qWarning("%s", qPrintable(r.message()));
        codes << r.salesCode;
        return r;
    };
    // Sale, payment, gift and return on one day share one counter, running 1 to 4. The sale dated
    // the day before starts that day's own count at 1.
    take(s.postSale(sale(n1, {line(0, 1)}, 10000)));
    take(s.postPayment(payment(n1, 1000.)));
    take(s.postGift(gifts(n1, {kMug})));
    const PostingResult back = take(s.postSale(returned(n1, {line(0, 1)}, 10000)));
    SaleInput yesterday = sale(n1, {line(1, 1)}, 5000);
    yesterday.date = QStringLiteral("2004-03-06");
    take(s.postSale(yesterday));
    QCOMPARE(codes, QStringList({"2004030700001", "2004030700002", "2004030700003", "2004030700004", "2004030600001"}));

    // A deleted number stays used, and a refused posting takes none.
    QVERIFY(s.deleteTransaction(back.payNum).ok());
    // The zero payment is refused before any number is taken, and the deleted 4 is not reused, so
    // the next payment gets 5.
    QCOMPARE(int(s.postPayment(payment(n1, 0.)).outcome.kind), int(Outcome::Kind::Refused));
    QCOMPARE(take(s.postPayment(payment(n1, 500.))).salesCode, QStringLiteral("2004030700005"));
    // dailyCount reports 5 for today even though the return numbered 4 is deleted. SalesCode holds
    // two rows, matching the two dates posted on.
    QCOMPARE(PayQueries(shop.db()).dailyCount(kToday), 5);
    QCOMPARE(salestest::count(shop.env, QStringLiteral("SalesCode")), 2);

    // A day's counter lost (an old copy of the table put back): the numbers
    // its transactions still carry are not handed out again.
    shop.db().remove(QStringLiteral("SalesCode"), QStringLiteral("\"GDate\" = ?"), {kToday});
    // With today's counter row removed, the stored Pay rows still carry numbers 1, 2, 3 and 5.
    const QString next = take(s.postPayment(payment(n1, 500.))).salesCode;
    QCOMPARE(next, QStringLiteral("2004030700004")); // the deleted return's number is free again, no other
    // Number 5 is still carried by a stored transaction, so after 4 is reused the next number
    // skips to 6.
    QCOMPARE(take(s.postPayment(payment(n1, 500.))).salesCode, QStringLiteral("2004030700006"));
    QVERIFY(invariantProblems(shop.db()).isEmpty());
}

// A visit is a day with a purchase, counted by the computer's date whatever
// the transaction date.
void TstPosting::visitsCountOncePerDay()
{
    Shop shop;
    PostingService s = shop.service();
    const QString n1 = QStringLiteral("00001");
    // Reads Incount and LastDate as one string, so each comparison checks both.
    const auto visits = [&] {
        const QSqlRecord c = shop.customer(n1);
        return QStringLiteral("%1 %2").arg(c.value(QStringLiteral("Incount")).toInt()).arg(c.value(QStringLiteral("LastDate")).toString());
    };
    // The seeded customer starts at 3 visits, the last on 2004-03-01.
    QCOMPARE(visits(), QStringLiteral("3 2004-03-01"));
    SaleInput past = sale(n1, {line(0, 1)}, 10000);
    past.date = QStringLiteral("2004-03-01");
    const PostingResult r = s.postSale(past);
    QVERIFY(r.ok());
    // A sale dated 2004-03-01 still counts a visit on the clock's day, 2004-03-07, while its GWeek
    // follows the transaction date.
    QCOMPARE(visits(), QStringLiteral("4 2004-03-07"));
    QCOMPARE(shop.pay(r.salesCode).value(QStringLiteral("GWeek")).toString(), QStringLiteral("월"));
    // Further postings on the same day, of any kind, add no visit.
    QVERIFY(s.postSale(sale(n1, {line(0, 1)}, 10000)).ok());
    QVERIFY(s.postPayment(payment(n1, 1000.)).ok());
    QVERIFY(s.postGift(gifts(n1, {kMug})).ok());
    QCOMPARE(visits(), QStringLiteral("4 2004-03-07"));
    // An empty last visit sorts first.
    shop.db().update(QStringLiteral("Gomast"), {{QStringLiteral("LastDate"), QVariant()}, {QStringLiteral("Incount"), QVariant()}},
                     QStringLiteral("\"Gono\" = ?"), {n1});
    // With both fields cleared, the next posting, here a payment, sets LastDate to today and
    // Incount to 1.
    QVERIFY(s.postPayment(payment(n1, 1000.)).ok());
    QCOMPARE(visits(), QStringLiteral("1 2004-03-07"));
}

// Bad input is refused with a message that says what is wrong, and nothing
// is written: no row, no number, no balance.
void TstPosting::refusalsWriteNothing()
{
    Shop shop;
    PostingService s = shop.service();
    const QString n1 = QStringLiteral("00001");
    // A prior sale leaves rows and a used number behind, so "nothing written" is measured against
    // a non-empty state.
    QVERIFY(s.postSale(sale(n1, {line(0, 1)}, 10000)).ok());
    // Builds a two-line sale whose second line is altered. Unaltered, line(0, 1) and line(1, 2)
    // come to 20000, which the cash covers exactly.
    const auto withLine = [&](std::function<void(SaleLine &)> change) {
        SaleLine l = line(1, 2);
        change(l);
        return sale(n1, {line(0, 1), l}, 20000);
    };
    struct Refusal
    {
        const char *name;
        std::function<void()> before; // run first, not part of what must stay
        std::function<PostingResult()> post;
        // A fragment that the refusal message must contain, not the whole message.
        const char *says;
    };
    // NaN is a valid double, yet the service must refuse it as not a number.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases run in order against the same shop, so a before step that lowers the points
    // balance stays in effect for every later case.
    const QList<Refusal> refusals{
        {"points above the balance", {}, [&] { return s.postSale(sale(n1, {line(0, 6)}, 0, 0, kStartPoints + 5000)); },
         "적립사용 금액이 적립금 잔액보다 많습니다"},
        {"points above a balance spent meanwhile",
         [&] { shop.db().update(QStringLiteral("Gomast"), {{QStringLiteral("BonusJanPay"), 500.0}}, QStringLiteral("\"Gono\" = ?"), {n1}); },
         [&] { return s.postSale(sale(n1, {line(0, 1)}, 9000, 0, 1000)); }, "적립금 잔액: 500"},
        {"negative cash", {}, [&] { return s.postSale(sale(n1, {line(0, 1)}, -1000, 11000)); }, "'현금입금' 금액은 0보다 작을 수 없습니다"},
        {"negative card", {}, [&] { return s.postSale(sale(n1, {line(0, 1)}, 11000, -1000)); }, "'카드입금' 금액은 0보다"},
        {"negative points", {}, [&] { return s.postSale(sale(n1, {line(0, 1)}, 11000, 0, -1000)); }, "'적립사용' 금액은 0보다"},
        {"negative discount total",
         {},
         [&] {
             // A negative discount total is refused even though the cash alone covers the sale.
             SaleInput in = sale(n1, {line(0, 1)}, 10000);
             in.discountTotal = -500.0;
             return s.postSale(in);
         },
         "'할인합계' 금액은 0보다"},
        {"discount above the sale total",
         {},
         [&] {
             // A 12000 discount on a 10000 sale.
             SaleInput in = sale(n1, {line(0, 1)}, 0);
             in.discountTotal = 12000.0;
             return s.postSale(in);
         },
         "할인합계가 판매합계보다 많습니다"},
        {"card and points more than due",
         {},
         [&] { return s.postSale(sale(n1, {line(0, 1)}, 0, 8000, 3000)); },
         "카드입금과 적립사용의 합이 결제할 금액보다 많습니다"},
        {"cash that is not a number",
         {},
         [&] {
             // Cash given as text that does not parse as a number.
             SaleInput in = sale(n1, {line(0, 1)}, 0);
             in.cash = QStringLiteral("만원");
             return s.postSale(in);
         },
         "'현금입금'에 숫자가 아닌 값이 있습니다"},
        {"card that is not a finite number", {}, [&] { return s.postSale(sale(n1, {line(0, 1)}, 0, nan)); }, "'카드입금'에 숫자가 아닌"},
        {"quantity 0", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.su = 0; })); }, "'린스'의 수량이 올바르지 않습니다"},
        {"quantity 2.4", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.su = 2.4; })); }, "1 이상의 정수"},
        {"negative quantity", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.su = -2; })); }, "'린스'의 수량"},
        {"negative unit price", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.danga = -5000; })); }, "'린스'의 판매단가"},
        {"line discount not a number", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.dcPay = nan; })); }, "'린스'의 할인금액에 숫자가 아닌"},
        {"return of quantity 0",
         {},
         [&] { return s.postSale(returned(n1, {line(0, 0)}, 0)); },
         "수량이 올바르지 않습니다"},
        {"sale without lines", {}, [&] { return s.postSale(sale(n1, {}, 0)); }, "판매할 상품이 없습니다"},
        {"date that is no day",
         {},
         [&] {
             // There is no February 30, so the date must be refused.
             SaleInput in = sale(n1, {line(0, 1)}, 10000);
             in.date = QStringLiteral("2004-02-30");
             return s.postSale(in);
         },
         "거래일이 올바른 날짜가 아닙니다"},
        {"customer that is not there", {}, [&] { return s.postSale(sale(QStringLiteral("99999"), {line(0, 1)}, 10000)); }, "[99999]"},
        {"zero payment", {}, [&] { return s.postPayment(payment(n1, 0., QVariant())); }, "입금할 금액이 없습니다"},
        {"negative payment", {}, [&] { return s.postPayment(payment(n1, -5000.)); }, "'현금입금' 금액은 0보다"},
        {"payment that is not a number", {}, [&] { return s.postPayment(payment(n1, 1000., QStringLiteral("1,000원"))); }, "'카드입금'에 숫자가"},
        {"gift with nothing chosen", {}, [&] { return s.postGift(gifts(n1, {})); }, "선택한 사은품이 없습니다"},
        // Whole won at the door: a fraction typed is refused, naming the field.
        {"cash 999.6 on a 1,000 sale", {}, [&] { return s.postSale(sale(n1, {line(2, 1)}, 999.6)); },
         "'현금입금'은(는) 원 단위로 입력하세요"},
        {"card typed 0.4",
         {},
         [&] {
             // The card is given as the text 0.4. The expected message quotes the value as typed.
             SaleInput in = sale(n1, {line(2, 1)}, 0);
             in.card = QStringLiteral("0.4");
             return s.postSale(in);
         },
         "'카드입금'은(는) 원 단위로 입력하세요.\r\r1원보다 작은 금액은 받을 수 없습니다. (입력한 값: 0.4)"},
        {"points used 0.5", {}, [&] { return s.postSale(sale(n1, {line(2, 1)}, 1999, 0, 0.5)); }, "'적립사용'은(는) 원 단위로"},
        {"payment of 0.4 won", {}, [&] { return s.postPayment(payment(n1, 0.4)); }, "'현금입금'은(는) 원 단위로"},
        {"unit price 1500.5", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.danga = 1500.5; })); },
         "'린스'의 '판매단가'은(는) 원 단위로"},
        {"line discount 0.3", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.dcPay = 0.3; })); },
         "'린스'의 '할인금액'은(는) 원 단위로"},
        {"unit price 1e15 names the unit price", {}, [&] { return s.postSale(withLine([](SaleLine &l) { l.danga = 1e15; })); },
         "'린스'의 판매단가이(가) 너무 큽니다"},
        {"gifts over the balance",
         [&] { shop.db().update(QStringLiteral("Gomast"), {{QStringLiteral("BonusJanPay"), 2500.0}}, QStringLiteral("\"Gono\" = ?"), {n1}); },
         [&] { return s.postGift(gifts(n1, {kMug, kUmbrella})); }, "사은 합계가 적립금액보다 많습니다"},
    };
    // The dump is taken after each before step, so only the posting itself must leave the tables
    // unchanged.
    for (const Refusal &r : refusals) {
        if (r.before)
            r.before();
        const QString before = dumpMoneyTables(shop.db());
        const PostingResult got = r.post();
        QVERIFY2(got.outcome.kind == Outcome::Kind::Refused, r.name);
        QVERIFY2(got.message().contains(QString::fromUtf8(r.says)), qPrintable(QString::fromUtf8(r.name) + QStringLiteral(": ") + got.message()));
        // A refusal must not have taken a transaction number.
        QVERIFY2(got.salesCode.isEmpty(), r.name);
        QVERIFY2(dumpMoneyTables(shop.db()) == before, r.name);
    }
}

// A storage failure at any step of a posting or a deletion (here thrown at
// each step in turn, and once a real refusal of the engine's checks) leaves
// every table as it was.
// Cash above what card and points leave to pay: handed back as change, or
// kept as a credit (a negative unpaid amount) on the customer.
void TstPosting::cashAboveDue_data()
{
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("card");
    QTest::addColumn<bool>("giveChange");
    QTest::addColumn<double>("cashPay");
    QTest::addColumn<double>("miPay");
    QTest::addColumn<bool>("isReturn");
    // One shampoo, 10,000.
    QTest::newRow("credit") << 12000. << 0. << false << 12000. << -2000. << false;
    QTest::newRow("change") << 12000. << 0. << true << 10000. << 0. << false;
    // With 4000 on the card only 6000 in cash is due. Change gives back 2000, while credit keeps
    // 8000 with MiPay -2000.
    QTest::newRow("card and change") << 8000. << 4000. << true << 6000. << 0. << false;
    QTest::newRow("card and credit") << 8000. << 4000. << false << 8000. << -2000. << false;
    // Exact cash leaves nothing to hand back even when change is asked for.
    QTest::newRow("exact, nothing to give") << 10000. << 0. << true << 10000. << 0. << false;
    // On a return the signs flip. Refunding 12000 with change stores CashPay -10000; without
    // change the extra 2000 is owed back as MiPay +2000.
    QTest::newRow("return refunded with change back") << 12000. << 0. << true << -10000. << 0. << true;
    QTest::newRow("return refunded over, owed") << 12000. << 0. << false << -12000. << 2000. << true;
}

void TstPosting::cashAboveDue()
{
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(bool, giveChange);
    QFETCH(double, cashPay);
    QFETCH(double, miPay);
    QFETCH(bool, isReturn);
    Shop shop;
    PostingService s = shop.service();
    const QString n1 = QStringLiteral("00001");
    const double miPayBefore = shop.customer(n1).value(QStringLiteral("MiPay")).toDouble();
    SaleInput in = isReturn ? returned(n1, {line(0, 1)}, cash, card) : sale(n1, {line(0, 1)}, cash, card);
    // giveChange decides whether the excess is handed back or stays on the customer's MiPay.
    in.giveChange = giveChange;
    const PostingResult r = s.postSale(in);
    QVERIFY2(r.ok(), qPrintable(r.message()));
    const QSqlRecord pay = shop.pay(r.salesCode);
    QCOMPARE(pay.value(QStringLiteral("CashPay")).toDouble(), cashPay);
    QCOMPARE(pay.value(QStringLiteral("MiPay")).toDouble(), miPay);
    // The customer's MiPay must move by the Pay row's MiPay.
    QCOMPARE(shop.customer(n1).value(QStringLiteral("MiPay")).toDouble(), miPayBefore + miPay);
    // Deleting it takes the credit back too.
    QVERIFY(s.deleteTransaction(r.payNum).ok());
    QCOMPARE(shop.customer(n1).value(QStringLiteral("MiPay")).toDouble(), miPayBefore);
}

void TstPosting::failureHalfWayWritesNothing_data()
{
    QTest::addColumn<QString>("what");
    // Four postings and three deletions, each run against the same prepared shop.
    for (const char *w : {"sale", "return", "payment", "gift", "delete sale", "delete gift", "delete customer"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TstPosting::failureHalfWayWritesNothing()
{
    QFETCH(QString, what);
    Shop shop;
    PostingService s = shop.service();
    const QString n2 = QStringLiteral("00002");
    // A three-line sale and a two-gift posting give the deletions something to undo, and the Yeyak
    // row gives deleteCustomer a row in another table.
    const PostingResult sold = s.postSale(sale(n2, {line(0, 1), line(1, 2), line(2, 1)}, 10000, 8000, 2000));
    const PostingResult given = s.postGift(gifts(n2, {kMug, kUmbrella}));
    QVERIFY(sold.ok() && given.ok());
    shop.db().insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), n2}, {QStringLiteral("Bigo"), QStringLiteral("상담")}});
    // The customer's Num, the key that deleteCustomer takes.
    const qint64 customerNum = shop.customer(n2).value(QStringLiteral("Num")).toLongLong();
    // Runs the chosen action and returns its Outcome. Every failed attempt leaves the shop as it
    // was, so the same action can be retried for each step.
    const std::function<Outcome()> run = [&]() -> Outcome {
        if (what == QLatin1String("sale"))
            return s.postSale(sale(n2, {line(0, 2), line(3, 1), line(2, 1)}, 19000, 6000, 1000)).outcome;
        if (what == QLatin1String("return"))
            return s.postSale(returned(n2, {line(1, 1), line(2, 2)}, 9000)).outcome;
        if (what == QLatin1String("payment"))
            return s.postPayment(payment(n2, 3000., 2000.)).outcome;
        if (what == QLatin1String("gift"))
            return s.postGift(gifts(n2, {kUmbrella, kMug})).outcome;
        if (what == QLatin1String("delete sale"))
            return s.deleteTransaction(sold.payNum);
        if (what == QLatin1String("delete gift"))
            return s.deleteTransaction(given.payNum);
        return s.deleteCustomer(customerNum);
    };

    // The steps, from a run that is rolled back at its last one.
    QStringList steps;
    // The hook sees each named step of the run. Throwing DbError at commit rolls the whole run
    // back, and the names collected are the steps to stop at next.
    s.setStepHook([&](const QString &step) {
        steps << step;
        if (step == QLatin1String("commit"))
            throw DbError(QStringLiteral("시험 중단"));
    });
    const QString before = dumpMoneyTables(shop.db());
    // The thrown DbError comes back as a Failed outcome, not as an exception.
    QCOMPARE(int(run().kind), int(Outcome::Kind::Failed));
    QCOMPARE(dumpMoneyTables(shop.db()), before);
    // The joined step names become the failure message, so a short run shows which steps were
    // reached.
    QVERIFY2(steps.size() >= 4, qPrintable(steps.join(QLatin1Char(','))));

    // Stopping at each step in turn must return the thrown message and leave every money table as
    // dumped before.
    for (const QString &stopAt : steps) {
        s.setStepHook([&](const QString &step) {
            if (step == stopAt)
                throw DbError(QStringLiteral("시험 중단"));
        });
        const Outcome o = run();
        QVERIFY2(o.kind == Outcome::Kind::Failed && o.message == QStringLiteral("시험 중단"), qPrintable(stopAt));
        QVERIFY2(dumpMoneyTables(shop.db()) == before, qPrintable(stopAt));
    }
    // The hook is cleared so that the runs below go through.
    s.setStepHook({});

    // The engine's own check refusing the last line of a sale.
    if (what == QLatin1String("sale")) {
        // The last line's name is made too long, so the failure comes on the final line of the
        // sale.
        SaleLine tooLong = line(2, 1);
        tooLong.sangName = QString(21, QChar(0xAC00)); // 42 bytes in a 40-byte field
        const PostingResult r = s.postSale(sale(n2, {line(0, 1), line(1, 1), tooLong}, 17000));
        QCOMPARE(int(r.outcome.kind), int(Outcome::Kind::Failed));
        QVERIFY2(r.message().contains(QStringLiteral("너무 깁니다")), qPrintable(r.message()));
        QCOMPARE(dumpMoneyTables(shop.db()), before);
    }
    // And it all goes through when nothing stops it.
    QVERIFY(run().ok());
    // The successful run must change the money tables, which shows the earlier equality checks
    // were not trivially true.
    QVERIFY(dumpMoneyTables(shop.db()) != before);
    // (Goods sold to a deleted customer stay sold: no lines explain that stock.)
    if (what != QLatin1String("delete customer")) {
        const QStringList problems = invariantProblems(shop.db());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
}

void TstPosting::customerDeletion()
{
    Shop shop;
    PostingService s = shop.service();
    const QString n1 = QStringLiteral("00001"), n2 = QStringLiteral("00002");
    // Each customer gets a sale, a payment, a gift and a Yeyak row, so each has rows in Pay, Sales
    // and Yeyak.
    for (const QString &g : {n1, n2}) {
        QVERIFY(s.postSale(sale(g, {line(0, 2), line(1, 1)}, 25000)).ok());
        QVERIFY(s.postPayment(payment(g, 1000.)).ok());
        QVERIFY(s.postGift(gifts(g, {kMug})).ok());
        shop.db().insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), g}, {QStringLiteral("Bigo"), QStringLiteral("상담")}});
    }
    // The other customer's rows, under the number in other letter case too.
    shop.db().update(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("A0001")}}, QStringLiteral("\"Gono\" = ?"), {n1});
    for (const char *t : {"Pay", "Sales", "Yeyak"})
        shop.db().update(QString::fromLatin1(t), {{QStringLiteral("Gono"), QStringLiteral("a0001")}}, QStringLiteral("\"Gono\" = ?"), {n1});
    // Products and counters are dumped before the deletion; neither may change.
    const QString others = dump(shop.db(), {QStringLiteral("Sangpum"), QStringLiteral("SalesCode")});
    // Counts rows whatever the letter case, so rows left behind under either spelling would show.
    const auto rowsOf = [&](const QString &table, const QString &gono) {
        return shop.db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE lower(\"Gono\") = lower(?)").arg(table), {gono}).toInt();
    };
    const int n2Pay = rowsOf(QStringLiteral("Pay"), n2), n2Sales = rowsOf(QStringLiteral("Sales"), n2);
    // The sale, payment and gift each wrote one Pay row for n2.
    QCOMPARE(n2Pay, 3);

    // The deletion key is the Gomast Num, looked up under the new number.
    const qint64 key = shop.customer(QStringLiteral("A0001")).value(QStringLiteral("Num")).toLongLong();
    const Outcome o = s.deleteCustomer(key);
    QVERIFY2(o.ok(), qPrintable(o.message));
    for (const char *t : {"Pay", "Sales", "Yeyak"})
        QCOMPARE(rowsOf(QString::fromLatin1(t), QStringLiteral("A0001")), 0);
    QVERIFY(shop.customer(QStringLiteral("A0001")).isEmpty());
    QCOMPARE(rowsOf(QStringLiteral("Pay"), n2), n2Pay);
    QCOMPARE(rowsOf(QStringLiteral("Sales"), n2), n2Sales);
    QCOMPARE(rowsOf(QStringLiteral("Yeyak"), n2), 1);
    // Goods sold stay sold; numbers stay used.
    QCOMPARE(dump(shop.db(), {QStringLiteral("Sangpum"), QStringLiteral("SalesCode")}), others);

    const QString after = dumpMoneyTables(shop.db());
    // Deleting the same Num again must be refused and write nothing.
    const Outcome again = s.deleteCustomer(key);
    QCOMPARE(int(again.kind), int(Outcome::Kind::Refused));
    QVERIFY(again.message.contains(QStringLiteral("이미 삭제된 고객")));
    QCOMPARE(dumpMoneyTables(shop.db()), after);

    // A customer without a number (stored before numbers were required)
    // takes no one else's rows with it.
    shop.db().exec(QStringLiteral("INSERT INTO \"Gomast\" (\"Gono\", \"gName\", \"gLevel\") VALUES ('', ?, ?)"),
                   {QStringLiteral("무번호"), QStringLiteral("실버")});
    // This Yeyak row with an empty Gono, together with n2's row, makes the two rows that must
    // survive the deletion.
    shop.db().insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), QString(QLatin1String(""))}, {QStringLiteral("Bigo"), QStringLiteral("번호 없음")}});
    // The blank customer is found by name, since its Gono is empty.
    const qint64 blank = shop.db().scalar(QStringLiteral("SELECT \"Num\" FROM \"Gomast\" WHERE \"gName\" = ?"), {QStringLiteral("무번호")}).toLongLong();
    QVERIFY(s.deleteCustomer(blank).ok());
    QCOMPARE(salestest::count(shop.env, QStringLiteral("Yeyak")), 2);
}

// A run that ends inside the sale dialog leaves its lines in the scratch
// table; emptied, the next sale starts with none.
void TstPosting::scratchLinesLeftBehindAreEmptied()
{
    Shop shop;
    // Three at 5000 with a 1500 discount and a rate of 10. The stored SumPay is 15000, the amount
    // before the discount.
    SaleLine half = line(1, 3, 1500);
    half.dcRate = 10;
    SalesScratch::addSaleLine(shop.db(), line(0, 1));
    SalesScratch::addSaleLine(shop.db(), half);
    // The lines come back in the order they were added, and the second keeps its quantity, rate
    // and discount.
    const QList<SaleLine> left = SalesScratch::saleLines(shop.db());
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[1].sangCode, half.sangCode);
    QCOMPARE(left[1].su, 3.);
    QCOMPARE(left[1].dcRate, 10.);
    QCOMPARE(left[1].dcPay, 1500.);
    // Num 2 is the second line added, since the scratch table starts empty.
    QCOMPARE(salestest::row(shop.env, QStringLiteral("SalesTmp"), QStringLiteral("\"Num\" = ?"), {2}).value(QStringLiteral("SumPay")).toDouble(),
             15000.);

    shop.env.closeDm(); // the run ends
    shop.env.openDm();
    // Clearing after the reopen empties what the ended run left behind.
    SalesScratch::clear(shop.db());
    QVERIFY(SalesScratch::saleLines(shop.db()).isEmpty());
    // A gift choice goes through the same scratch table and keeps its points.
    SalesScratch::addGift(shop.db(), kUmbrella);
    QCOMPARE(SalesScratch::giftChoices(shop.db()).first().points, 2000.);
    // clear removes the gift rows too, leaving SalesTmp empty.
    SalesScratch::clear(shop.db());
    QCOMPARE(salestest::count(shop.env, QStringLiteral("SalesTmp")), 0);
}

// QTEST_MAIN supplies main and runs every private slot. The moc include builds the Q_OBJECT class
// that is declared in this .cpp.
QTEST_MAIN(TstPosting)
#include "tst_posting.moc"
