#pragma once
#include "PrintedPages.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

class QueryModel;

// "고객정보": one customer's details and totals, then every transaction of
// the customer, on Letter paper with 10 mm margins. The column captions
// stand again at the top of every following page.
class Statement : public PrintedPages
{
public:
    struct Row
    {
        QString date, kind, bigo;
        double amounts[5] = {}; // SumPay, DcPay, CashPay, CreditPay, MiPay
    };

    QDateTime printed;
    QList<std::pair<QString, QString>> details; // caption, value
    QString memo;                               // plain text
    QList<Row> rows;

    // The customer's record and the transactions in the order given.
    static Statement of(const QSqlRecord &customer, const QueryModel &transactions, const QDateTime &now);

    QString title() const override { return QStringLiteral("고객정보"); }
    QPageLayout pageLayout() const override;
    int pageCount() const override;
    void paintPage(QPainter &p, int page) const override;

    static QStringList columnCaptions();

private:
    int firstPageRows() const;
    int rowsPerPage() const;
    int blockHeight() const; // title and customer block, tenths of a mm
    int memoHeight() const;
};
