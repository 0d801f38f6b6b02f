#pragma once
#include "PrintedPages.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

class QueryModel;

// "고객정보": one customer's details and totals, the memo wrapped to the
// page width (a long memo goes on over the next page), then every
// transaction of the customer, on Letter paper with 10 mm margins. The
// column captions stand again at the top of every following page.
class Statement : public PrintedPages
{
public:
    struct Row
    {
        QString date, kind, bigo;
        double amounts[5] = {}; // SumPay, DcPay, CashPay, CreditPay, MiPay
    };

    // The page settings "설정" offers, kept in Tamvo.ini between runs.
    struct Setup
    {
        double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10; // mm
        bool landscape = false;
        double textSize = 3;   // mm, the type of the block and the list
        double titleSize = 5;  // mm
        QString title = QStringLiteral("고객정보 및 거래내역 "); // before the date and time
        static Setup load();
        void save() const;
    };
    Setup setup = Setup::load();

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

    // The memo as printed: word-wrapped to the page width, every line.
    QStringList memoLines() const;

private:
    // What each page holds: memo lines [memoFrom, memoTo), then, when
    // list is set, the column captions and transactions [rowFrom, rowTo).
    struct PagePlan
    {
        int memoFrom = 0, memoTo = 0;
        bool list = false;
        int rowFrom = 0, rowTo = 0;
    };
    QList<PagePlan> plan() const;
    struct Geometry
    {
        double left, top, width, bottom; // tenths of a mm
        int text, line, title;
    };
    Geometry geometry() const;
    QFont memoFont() const;
    double blockBottom() const; // below the title and the customer block, tenths of a mm
};
