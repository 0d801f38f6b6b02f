#pragma once
// A small shop for the posting tests: customers of the three levels with a
// known starting balance, products with a known stock, a gift catalogue;
// whole-table dumps to see that nothing changed; and the checks that hold
// over the whole data whatever was posted and deleted.
#include "data/Database.h"
#include "core/MoneyEvent.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <cmath>

namespace postingtest {

const double kStartPoints = 50000;
const int kStartStock = 1000;

struct Product
{
    const char *code, *barcode, *name;
    double inPay, danga;
};
const Product kProducts[] = {
    {"P001", "8800000000011", "샴푸", 6000, 10000},
    {"P002", "8800000000028", "린스", 3000, 5000},
    {"P003", "8800000000035", "비누", 1000, 2000},
    {"P004", "8800000000042", "수건", 2500, 4000},
};

inline void addCustomer(Database &db, const QString &gono, const QString &name, const QString &level,
                        double points = kStartPoints, const QString &lastDate = QStringLiteral("2004-03-01"))
{
    db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), gono},
                                         {QStringLiteral("gName"), name},
                                         {QStringLiteral("gLevel"), level},
                                         {QStringLiteral("Outpay"), 0.0},
                                         {QStringLiteral("MiPay"), 0.0},
                                         {QStringLiteral("BonusJanPay"), points},
                                         {QStringLiteral("Incount"), 3.0},
                                         {QStringLiteral("FirstDate"), QStringLiteral("2004-01-01")},
                                         {QStringLiteral("LastDate"), lastDate}});
}

// Customers 00001 (실버), 00002 (VIP), 00003 (골드), the products above with
// kStartStock each, and two gifts, one of them coded like a product.
inline void fillShop(Database &db)
{
    addCustomer(db, QStringLiteral("00001"), QStringLiteral("김민호"), QStringLiteral("실버"));
    addCustomer(db, QStringLiteral("00002"), QStringLiteral("이서연"), QStringLiteral("VIP"));
    addCustomer(db, QStringLiteral("00003"), QStringLiteral("박지우"), QStringLiteral("골드"));
    for (const Product &p : kProducts)
        db.insert(QStringLiteral("Sangpum"), {{QStringLiteral("ComCode"), QStringLiteral("0001")},
                                              {QStringLiteral("SangCode"), QString::fromUtf8(p.code)},
                                              {QStringLiteral("BarCode"), QString::fromUtf8(p.barcode)},
                                              {QStringLiteral("SangName"), QString::fromUtf8(p.name)},
                                              {QStringLiteral("InPay"), p.inPay},
                                              {QStringLiteral("Danga"), p.danga},
                                              {QStringLiteral("DcRate"), 0.0},
                                              {QStringLiteral("Jaego"), kStartStock},
                                              {QStringLiteral("SafeJaego"), 3}});
    db.insert(QStringLiteral("Saunpum"), {{QStringLiteral("SaunCode"), QStringLiteral("000001")},
                                          {QStringLiteral("SaunName"), QStringLiteral("머그컵")},
                                          {QStringLiteral("Point"), 1000.0}});
    db.insert(QStringLiteral("Saunpum"), {{QStringLiteral("SaunCode"), QStringLiteral("P001")},
                                          {QStringLiteral("SaunName"), QStringLiteral("우산")},
                                          {QStringLiteral("Point"), 2000.0}});
}

inline SaleLine line(int product, double su, double dcPay = 0)
{
    const Product &p = kProducts[product];
    SaleLine l;
    l.sangCode = QString::fromUtf8(p.code);
    l.barcode = QString::fromUtf8(p.barcode);
    l.sangName = QString::fromUtf8(p.name);
    l.inPay = p.inPay;
    l.danga = p.danga;
    l.su = su;
    l.dcPay = dcPay;
    return l;
}

inline QString dumpValue(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("-");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// Every row of the tables, in key order, as text.
inline QString dump(Database &db, const QStringList &tables)
{
    QString out;
    for (const QString &t : tables) {
        out += t + QLatin1Char('\n');
        const QString key = t == QLatin1String("Setup") ? QStringLiteral("No") : QStringLiteral("Num");
        for (const QSqlRecord &r : db.records(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(t, key))) {
            QStringList values;
            for (int i = 0; i < r.count(); ++i)
                values << dumpValue(r.value(i));
            out += values.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// What a money event touches.
inline QString dumpMoneyTables(Database &db)
{
    return dump(db, {QStringLiteral("Gomast"), QStringLiteral("Pay"), QStringLiteral("Sales"), QStringLiteral("SalesCode"),
                     QStringLiteral("Sangpum"), QStringLiteral("SalesTmp"), QStringLiteral("Yeyak")});
}

// What deleting a transaction gives back: the customers' totals and stock
// (not the visits, which stay counted).
inline QString dumpBalances(Database &db)
{
    QString out;
    for (const QSqlRecord &r : db.records(QStringLiteral(
             "SELECT \"Num\", \"Gono\", \"Outpay\", \"MiPay\", \"BonusJanPay\" FROM \"Gomast\" ORDER BY \"Num\"")))
        out += QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(r.value(0).toString(), r.value(1).toString(), dumpValue(r.value(2)), dumpValue(r.value(3)),
                        dumpValue(r.value(4)));
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"SangCode\", \"Jaego\" FROM \"Sangpum\" ORDER BY \"Num\"")))
        out += QStringLiteral("%1 %2\n").arg(r.value(0).toString(), r.value(1).toString());
    return out;
}

inline bool same(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

// The lines a Pay row says it has: one, or one more than the number in
// "<name> 외 <n> 종".
inline int linesNamedBy(const QString &bigo)
{
    const QString tail = QStringLiteral(" 종");
    const qsizetype at = bigo.lastIndexOf(QStringLiteral(" 외 "));
    if (at < 0 || !bigo.endsWith(tail))
        return 1;
    bool ok = false;
    const int more = bigo.mid(at + 3, bigo.size() - at - 3 - tail.size()).toInt(&ok);
    return ok ? more + 1 : 1;
}

// What holds over the whole data when every posting and deletion landed
// whole or not at all, for a shop that started as fillShop() made it
// (customers at kStartPoints and no totals, products at kStartStock):
// - each customer's sales total, points balance and unpaid balance are the
//   start plus the sums over that customer's Pay rows;
// - each product's stock is its start less the quantities of the sold and
//   returned lines of its code;
// - every transaction number is used once; a sale, return or gift has the
//   lines its description counts, adding up to its total; a payment has
//   none; no line, Pay or Yeyak row is left without its transaction or customer;
// - the daily counter is at or above every number given out that day.
// Returns what is wrong, empty when all holds.
inline QStringList invariantProblems(Database &db)
{
    QStringList problems;
    struct Totals
    {
        double outpay = 0, points = kStartPoints, unpaid = 0;
    };
    QHash<QString, Totals> byCustomer;
    QHash<QString, QSqlRecord> payByCode;
    QHash<QString, int> maxNumberOfDay;
    QSet<QString> customers;
    for (const QSqlRecord &c : db.records(QStringLiteral("SELECT \"Gono\" FROM \"Gomast\"")))
        customers.insert(c.value(0).toString().toLower());

    for (const QSqlRecord &p : db.records(QStringLiteral("SELECT * FROM \"Pay\" ORDER BY \"Num\""))) {
        const QString code = p.value(QStringLiteral("SalesCode")).toString();
        const QString kind = p.value(QStringLiteral("Gjong")).toString();
        const QString gono = p.value(QStringLiteral("Gono")).toString().toLower();
        if (payByCode.contains(code))
            problems << QStringLiteral("transaction number %1 used twice").arg(code);
        payByCode.insert(code, p);
        if (!customers.contains(gono))
            problems << QStringLiteral("%1 belongs to no customer").arg(code);
        Totals &t = byCustomer[gono];
        if (kind == QStringLiteral("판매") || kind == QStringLiteral("반품"))
            t.outpay += p.value(QStringLiteral("SumPay")).toDouble();
        t.points += p.value(QStringLiteral("BonusPoint")).toDouble() - p.value(QStringLiteral("UsePoint")).toDouble();
        t.unpaid += p.value(QStringLiteral("MiPay")).toDouble();
        const QString day = p.value(QStringLiteral("GDate")).toString();
        maxNumberOfDay[day] = std::max(maxNumberOfDay.value(day), code.right(5).toInt());
    }
    for (const QSqlRecord &c : db.records(
             QStringLiteral("SELECT \"Gono\", \"Outpay\", \"BonusJanPay\", \"MiPay\" FROM \"Gomast\" ORDER BY \"Num\""))) {
        const QString gono = c.value(0).toString();
        const Totals t = byCustomer.value(gono.toLower());
        if (!same(c.value(1).toDouble(), t.outpay) || !same(c.value(2).toDouble(), t.points)
            || !same(c.value(3).toDouble(), t.unpaid))
            problems << QStringLiteral("customer %1: totals %2/%3/%4, its transactions say %5/%6/%7")
                            .arg(gono, dumpValue(c.value(1)), dumpValue(c.value(2)), dumpValue(c.value(3)))
                            .arg(t.outpay, 0, 'f', 2)
                            .arg(t.points, 0, 'f', 2)
                            .arg(t.unpaid, 0, 'f', 2);
    }

    QHash<QString, int> movedStock;
    QHash<QString, int> linesOfCode;
    QHash<QString, double> amountOfCode;
    for (const QSqlRecord &l : db.records(QStringLiteral("SELECT * FROM \"Sales\" ORDER BY \"Num\""))) {
        const QString code = l.value(QStringLiteral("SalesCode")).toString();
        const QString kind = l.value(QStringLiteral("Gjong")).toString();
        if (!payByCode.contains(code))
            problems << QStringLiteral("line %1 of %2 has no transaction").arg(l.value(QStringLiteral("Num")).toString(), code);
        else if (payByCode[code].value(QStringLiteral("Gjong")).toString() != kind)
            problems << QStringLiteral("line of %1 is of another kind").arg(code);
        if (kind == QStringLiteral("판매") || kind == QStringLiteral("반품"))
            movedStock[l.value(QStringLiteral("SangCode")).toString().toLower()] += l.value(QStringLiteral("Su")).toInt();
        ++linesOfCode[code];
        amountOfCode[code] += l.value(QStringLiteral("SumPay")).toDouble();
    }
    for (auto it = payByCode.cbegin(); it != payByCode.cend(); ++it) {
        const QSqlRecord &p = it.value();
        const QString kind = p.value(QStringLiteral("Gjong")).toString();
        const int lines = linesOfCode.value(it.key());
        if (kind == QStringLiteral("입금")) {
            if (lines != 0)
                problems << QStringLiteral("payment %1 has lines").arg(it.key());
            continue;
        }
        const int expected = linesNamedBy(p.value(QStringLiteral("Bigo")).toString());
        const double total = kind == QStringLiteral("사은") ? p.value(QStringLiteral("UsePoint")).toDouble()
                                                           : p.value(QStringLiteral("SumPay")).toDouble();
        if (lines != expected || !same(amountOfCode.value(it.key()), total))
            problems << QStringLiteral("%1 has %2 lines of %3, its row says %4 of %5")
                            .arg(it.key())
                            .arg(lines)
                            .arg(amountOfCode.value(it.key()))
                            .arg(expected)
                            .arg(total);
    }
    for (const QSqlRecord &s : db.records(QStringLiteral("SELECT \"SangCode\", \"Jaego\" FROM \"Sangpum\""))) {
        const QString code = s.value(0).toString();
        const int expected = kStartStock - movedStock.value(code.toLower());
        if (s.value(1).toInt() != expected)
            problems << QStringLiteral("stock of %1 is %2, its lines say %3").arg(code, s.value(1).toString()).arg(expected);
    }
    for (const QSqlRecord &y : db.records(QStringLiteral("SELECT \"Gono\" FROM \"Yeyak\"")))
        if (!customers.contains(y.value(0).toString().toLower()))
            problems << QStringLiteral("consultation of %1 left without its customer").arg(y.value(0).toString());
    for (auto it = maxNumberOfDay.cbegin(); it != maxNumberOfDay.cend(); ++it) {
        const int cnt = db.scalar(QStringLiteral("SELECT max(\"Cnt\") FROM \"SalesCode\" WHERE \"GDate\" = ?"), {it.key()}).toInt();
        if (cnt < it.value())
            problems << QStringLiteral("counter of %1 at %2 below number %3 given out").arg(it.key()).arg(cnt).arg(it.value());
    }
    return problems;
}

} // namespace postingtest
