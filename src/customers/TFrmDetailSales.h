#pragma once
#include <QDialog>

class QTableView;
class QueryModel;

// "판매 원장": the sold lines of one transaction, read-only. A double-click
// closes it.
class TFrmDetailSales : public QDialog
{
    Q_OBJECT
public:
    TFrmDetailSales(QueryModel *lines, QWidget *parent = nullptr);

    // Opens the lines of the transaction salesCode; shows nothing when it
    // has none (a payment). Returns whether the window was shown.
    static bool ShowFor(QWidget *parent, const QString &salesCode);

    QTableView *DBGrid1 = nullptr;
};
