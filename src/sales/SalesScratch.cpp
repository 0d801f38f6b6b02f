#include "SalesScratch.h"
#include "data/Database.h"
#include "data/SalesQueries.h"

bool SalesScratch::inUse(const Database &db)
{
    return !db.isServer();
}

void SalesScratch::clear(Database &db)
{
    SalesQueries(db).clearScratch();
}

QList<SaleLine> SalesScratch::saleLines(Database &db)
{
    QList<SaleLine> out;
    for (const QSqlRecord &r : SalesQueries(db).scratchLines()) {
        SaleLine l;
        l.sangCode = r.value(QStringLiteral("SangCode")).toString();
        l.barcode = r.value(QStringLiteral("BarCode")).toString();
        l.sangName = r.value(QStringLiteral("SangName")).toString();
        l.inPay = r.value(QStringLiteral("InPay")).toDouble();
        l.danga = r.value(QStringLiteral("Danga")).toDouble();
        l.su = r.value(QStringLiteral("Su")).toDouble();
        l.dcRate = r.value(QStringLiteral("DcRate")).toDouble();
        l.dcPay = r.value(QStringLiteral("DcPay")).toDouble();
        if (const double sum = r.value(QStringLiteral("SumPay")).toDouble(); sum != l.su * l.danga)
            l.typedAmount = sum;
        l.prnstatus = r.value(QStringLiteral("Prnstatus")).toBool();
        out << l;
    }
    return out;
}

void SalesScratch::addSaleLine(Database &db, const SaleLine &l)
{
    SalesQueries(db).addScratchLine({{QStringLiteral("SangCode"), l.sangCode},
                                     {QStringLiteral("BarCode"), l.barcode},
                                     {QStringLiteral("SangName"), l.sangName},
                                     {QStringLiteral("InPay"), l.inPay},
                                     {QStringLiteral("Danga"), l.danga},
                                     {QStringLiteral("Su"), l.su},
                                     {QStringLiteral("DcRate"), l.dcRate},
                                     {QStringLiteral("DcPay"), l.dcPay},
                                     {QStringLiteral("SumPay"), l.amount()},
                                     {QStringLiteral("Prnstatus"), l.prnstatus}});
}

QList<GiftChoice> SalesScratch::giftChoices(Database &db)
{
    QList<GiftChoice> out;
    for (const QSqlRecord &r : SalesQueries(db).scratchLines())
        out << GiftChoice{r.value(QStringLiteral("SangCode")).toString(), r.value(QStringLiteral("SangName")).toString(),
                          r.value(QStringLiteral("SumPay")).toDouble()};
    return out;
}

void SalesScratch::addGift(Database &db, const GiftChoice &g)
{
    SalesQueries(db).addScratchLine({{QStringLiteral("SangCode"), g.code},
                                     {QStringLiteral("SangName"), g.name},
                                     {QStringLiteral("InPay"), 0.0},
                                     {QStringLiteral("Danga"), 0.0},
                                     {QStringLiteral("Su"), 0.0},
                                     {QStringLiteral("DcRate"), 0.0},
                                     {QStringLiteral("DcPay"), 0.0},
                                     {QStringLiteral("SumPay"), g.points}});
}

void SalesScratch::setSaleLines(Database &db, const QList<SaleLine> &lines)
{
    Transaction tx(db);
    clear(db);
    for (const SaleLine &l : lines)
        addSaleLine(db, l);
    tx.commit();
}
