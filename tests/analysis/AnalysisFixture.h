/*
 * Builds one fixed shop dataset for the analysis tests: customers, sales payments and lines,
 * suppliers, products, stock movements and reservations. pay and line turn a few arguments into
 * full column maps, deriving the day's sales code, month and weekday from the date. fill writes
 * customers and payments through stored, a raw INSERT, and writes the other tables through
 * db.insert. Before the Pay rows, fill drops Pay's uSalesCode index, because every payment on one
 * day gets the same sales code.
 */
#pragma once
#include "support/TestEnv.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// A small shop for the analysis tests, the same on both engines:
//   customers 00001 김민호 (허용), 00002 박지우 (거부), 00003 이서연 (허용),
//     00004 최하늘 (허용, no transactions);
//   Pay: 2004-02-29 (00001), 2004-03-01 (00001, 00002, 00003 twice),
//     2004-03-31 (00001), 2004-04-01 (00003);
//   Sales lines for the sales and one gift, suppliers 0001 and 0002 and a
//   product and a movement of the deleted supplier 0009, reservations.
namespace fixture {

// Dates must be "yyyy-MM-dd". For 2004-03-01, GMonth is "2004-03", GWeek is "월" (Qt's dayOfWeek
// runs 1 for Monday to 7 for Sunday) and SalesCode is "2004030100001", the same for every payment
// that day. CashPay is sum minus dc, for example 10,000 − 1,000 = 9,000. Credit, unpaid and used
// points are always 0, and every payment earns 10 bonus points.
inline QVariantMap pay(const QString &gono, const QString &date, const QString &kind, double sum, double in,
                       double dc, double net)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    static const char *const days[] = {"월", "화", "수", "목", "금", "토", "일"};
    return {{QStringLiteral("Gjong"), kind},
            {QStringLiteral("Gono"), gono},
            {QStringLiteral("GDate"), date},
            {QStringLiteral("GMonth"), date.left(7)},
            {QStringLiteral("GWeek"), QString::fromUtf8(days[d.dayOfWeek() - 1])},
            {QStringLiteral("GTime"), QStringLiteral("10:00")},
            {QStringLiteral("SalesCode"), date.left(4) + date.mid(5, 2) + date.mid(8, 2) + QStringLiteral("00001")},
            {QStringLiteral("InSumPay"), in},
            {QStringLiteral("SumPay"), sum},
            {QStringLiteral("DcPay"), dc},
            {QStringLiteral("CashPay"), sum - dc},
            {QStringLiteral("CreditPay"), 0.0},
            {QStringLiteral("MiPay"), 0.0},
            {QStringLiteral("UsePoint"), 0.0},
            {QStringLiteral("BonusPoint"), 10.0},
            {QStringLiteral("NetPay"), net},
            {QStringLiteral("Bigo"), QStringLiteral("내용")},
            {QStringLiteral("CardSa"), QString()}};
}

// Borrows SalesCode and GWeek from a zero-amount pay map, so a line matches the payments of its
// day. SumPay is danga × su, for example 1,000 × 10 = 10,000, and a return with su = −5 gives
// −5,000.
inline QVariantMap line(const QString &gono, const QString &date, const QString &kind, const QString &code,
                        const QString &name, double in, double danga, int su, double dc)
{
    QVariantMap p = pay(gono, date, kind, 0, 0, 0, 0);
    return {{QStringLiteral("SalesCode"), p[QStringLiteral("SalesCode")]},
            {QStringLiteral("Gjong"), kind},
            {QStringLiteral("Gono"), gono},
            {QStringLiteral("GDate"), date},
            {QStringLiteral("GMonth"), date.left(7)},
            {QStringLiteral("GWeek"), p[QStringLiteral("GWeek")]},
            {QStringLiteral("GTime"), QStringLiteral("10:00")},
            {QStringLiteral("SangCode"), code},
            {QStringLiteral("Barcode"), QStringLiteral("880") + code},
            {QStringLiteral("SangName"), name},
            {QStringLiteral("InPay"), in},
            {QStringLiteral("Danga"), danga},
            {QStringLiteral("Su"), su},
            {QStringLiteral("DcPay"), dc},
            {QStringLiteral("SumPay"), danga * su}};
}

// A row as an old data folder holds it: written past the checks new
// writes get (money in whole won).
inline void stored(Database &db, const QString &table, const QVariantMap &values)
{
    // Each key becomes a double-quoted column with a "?" placeholder, in the map's key order.
    // Values are bound by position in that same order.
    QStringList cols, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << QStringLiteral("\"%1\"").arg(it.key());
        marks << QStringLiteral("?");
        params << it.value();
    }
    db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params);
}

inline void fill(TestEnv &env)
{
    Database &db = env.db();
    // Data kept from before transaction numbers were unique and money whole
    // won: the sales of a day share one number, some amounts carry fractions.
    const TableDef *payDef = FindTable(QStringLiteral("Pay"));
    // Must come before the Pay rows below. The same-day payments on 2004-03-01 share one SalesCode
    // and would otherwise break the index.
    db.exec(db.dialect().dropIndex(payDef->sqlIndexName(*payDef->index(QStringLiteral("uSalesCode")))));
    struct C
    {
        const char *gono, *name, *dmyn, *level;
        int nai;
        double outpay;
    } customers[] = {{"00001", "김민호", "허용", "VIP", 30, 1500.5},
                     {"00002", "박지우", "거부", "골드", 41, 2500},
                     {"00003", "이서연", "허용", "실버", 25, -5000},
                     {"00004", "최하늘", "허용", "실버", 52, 0}};
    for (const C &c : customers)
        stored(db, QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QString::fromUtf8(c.gono)},
                         {QStringLiteral("gName"), QString::fromUtf8(c.name)},
                         {QStringLiteral("gLevel"), QString::fromUtf8(c.level)},
                         {QStringLiteral("Dmyn"), QString::fromUtf8(c.dmyn)},
                         {QStringLiteral("Dmto"), QStringLiteral("자택")},
                         {QStringLiteral("Nai"), c.nai},
                         {QStringLiteral("Outpay"), c.outpay},
                         {QStringLiteral("Post1"), QStringLiteral("100-011")},
                         {QStringLiteral("Juso11"), QStringLiteral("서울시 중구")},
                         {QStringLiteral("Email"), QStringLiteral("%1@mail.kr").arg(QString::fromUtf8(c.gono))},
                         {QStringLiteral("YbirthDay"), QStringLiteral("2004-05-05")}});
    const QString s = QStringLiteral("판매");
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00001"), QStringLiteral("2004-02-29"), s, 1000, 600, 0, 400));
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00001"), QStringLiteral("2004-03-01"), s, 10000, 6000, 1000, 3000));
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00002"), QStringLiteral("2004-03-01"), s, 20000, 12000, 0, 8000));
    // 3,000.4 and 2,000.4 are fractional won amounts that only the raw stored path writes.
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00003"), QStringLiteral("2004-03-01"), s, 3000.4, 1000, 0, 2000.4));
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00003"), QStringLiteral("2004-03-07"), s, 3000.4, 1000, 0, 2000.4));
    // A return (반품) has every amount negative: sum −5,000, cost −3,000, net −2,000.
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00001"), QStringLiteral("2004-03-31"), QStringLiteral("반품"), -5000, -3000, 0, -2000));
    stored(db, QStringLiteral("Pay"), pay(QStringLiteral("00003"), QStringLiteral("2004-04-01"), s, 7000, 4000, 0, 3000));

    // Sales lines go through db.insert, not stored, and have whole amounts.
    db.insert(QStringLiteral("Sales"), line(QStringLiteral("00001"), QStringLiteral("2004-03-01"), s, QStringLiteral("P001"), QStringLiteral("샴푸"), 600, 1000, 10, 1000));
    db.insert(QStringLiteral("Sales"), line(QStringLiteral("00002"), QStringLiteral("2004-03-01"), s, QStringLiteral("P002"), QStringLiteral("린스"), 1200, 2000, 10, 0));
    db.insert(QStringLiteral("Sales"), line(QStringLiteral("00003"), QStringLiteral("2004-03-07"), s, QStringLiteral("P001"), QStringLiteral("샴푸"), 600, 1000, 3, 0));
    db.insert(QStringLiteral("Sales"), line(QStringLiteral("00001"), QStringLiteral("2004-03-31"), QStringLiteral("반품"), QStringLiteral("P001"), QStringLiteral("샴푸"), 600, 1000, -5, 0));
    // A gift line (사은) has price 0, so its SumPay is 0 while it still moves 2 units.
    db.insert(QStringLiteral("Sales"), line(QStringLiteral("00003"), QStringLiteral("2004-03-15"), QStringLiteral("사은"), QStringLiteral("P001"), QStringLiteral("샴푸"), 600, 0, 2, 0));
    db.insert(QStringLiteral("Sales"), line(QStringLiteral("00003"), QStringLiteral("2004-04-01"), s, QStringLiteral("P002"), QStringLiteral("린스"), 1200, 2000, 1, 0));

    for (const auto &c : {std::pair{"0001", "가나상사"}, std::pair{"0002", "다라유통"}})
        db.insert(QStringLiteral("Company"), {{QStringLiteral("Code"), QString::fromUtf8(c.first)},
                                              {QStringLiteral("Sangho"), QString::fromUtf8(c.second)},
                                              {QStringLiteral("Tel"), QStringLiteral("02-123-4567")}});
    struct P
    {
        const char *com, *code, *name;
        double in, danga;
        int jaego, safe;
    } products[] = {{"0001", "P001", "샴푸", 600, 1000, 5, 10}, {"0002", "P002", "린스", 1200, 2000, 20, 10},
                    {"0009", "P003", "비누", 300, 500, 1, 3}};
    for (const P &p : products)
        db.insert(QStringLiteral("Sangpum"), {{QStringLiteral("ComCode"), QString::fromUtf8(p.com)},
                                              {QStringLiteral("SangCode"), QString::fromUtf8(p.code)},
                                              {QStringLiteral("BarCode"), QStringLiteral("880") + QString::fromUtf8(p.code)},
                                              {QStringLiteral("SangName"), QString::fromUtf8(p.name)},
                                              {QStringLiteral("InPay"), p.in},
                                              {QStringLiteral("Danga"), p.danga},
                                              {QStringLiteral("DcRate"), 0.0},
                                              {QStringLiteral("Jaego"), p.jaego},
                                              {QStringLiteral("SafeJaego"), p.safe}});
    // One movement per supplier, dated just before, at the end of and after March. The 0009
    // movement points at a supplier with no Company row.
    for (const auto &m : {std::pair{"0001", "2004-03-01"}, std::pair{"0009", "2004-03-31"}, std::pair{"0002", "2004-04-01"}})
        db.insert(QStringLiteral("SangInOut"), {{QStringLiteral("GJong"), QStringLiteral("매입")},
                                                {QStringLiteral("ComCode"), QString::fromUtf8(m.first)},
                                                {QStringLiteral("GDate"), QString::fromUtf8(m.second)},
                                                {QStringLiteral("GWeek"), QStringLiteral("월")},
                                                {QStringLiteral("GTime"), QStringLiteral("09:00")},
                                                {QStringLiteral("SangCode"), QStringLiteral("P001")},
                                                {QStringLiteral("Barcode"), QStringLiteral("880P001")},
                                                {QStringLiteral("SangName"), QStringLiteral("샴푸")},
                                                {QStringLiteral("Danga"), 600.0},
                                                {QStringLiteral("Su"), 10.0},
                                                {QStringLiteral("OutPay"), 6000.0}});
    // All three were booked on 2004-03-01. Their reservation dates fall in March for 00001 and
    // 00003, and in May for 00002.
    for (const auto &y : {std::pair{"00001", "2004-03-10"}, std::pair{"00003", "2004-03-31"}, std::pair{"00002", "2004-05-01"}})
        db.insert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), QString::fromUtf8(y.first)},
                                            {QStringLiteral("GDate"), QStringLiteral("2004-03-01")},
                                            {QStringLiteral("YDate"), QString::fromUtf8(y.second)},
                                            {QStringLiteral("Damdang"), QStringLiteral("홍길동")},
                                            {QStringLiteral("Bigo"), QStringLiteral("상담")}});
}

} // namespace fixture
