#pragma once
#include "widgets/PeriodWindow.h"

class DataGrid;
class DateField;
class QAction;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QueryModel;

// "상품 입고 반품": the stock movements of a period, narrowed by kind and
// supplier, with the period's purchase, return and net totals. Entry,
// correction and deletion go through their dialogs and StockService. The
// list follows every change of the header (kind, dates, supplier), so what
// is printed or saved is what is shown.
class TFrmSangInOut : public PeriodWindow
{
    Q_OBJECT
public:
    explicit TFrmSangInOut(QWidget *parent = nullptr);

    QRadioButton *rbAll, *rbBuy, *rbReturn;
    DateField *edFrom, *edTo;
    QLineEdit *edComCode, *edSangho;
    QLineEdit *edBuyTotal, *edReturnTotal, *edNetTotal;
    QAction *actAdd, *actEdit, *actDelete, *actPrint, *actSave, *actClose;
    DataGrid *DBGrid;
    QueryModel *model() const { return m_model; }

    // The period and supplier the list shows.
    QString shownFrom() const { return m_from; }
    QString shownTo() const { return m_to; }

public slots:
    void rebuild();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnPrintClick();
    void btnSaveClick();
    void done(int result) override; // keeps the column layout

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 currentNum() const;

    QueryModel *m_model = nullptr;
    QString m_from, m_to, m_comCode;
    bool m_built = false;
};
