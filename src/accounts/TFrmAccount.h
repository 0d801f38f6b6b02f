#pragma once
#include "core/Outcome.h"

#include "widgets/PeriodWindow.h"

class DataGrid;
class DateField;
class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolBar;
class QueryModel;

// Shows why a cash book action did not happen: a storage failure as an
// error, a refusal as a message.
void ShowBookOutcome(QWidget *parent, const Outcome &o);

// "금전출납부": the entries of a period in book order with their running
// balances and the period's income, expense and difference. Entry,
// correction, deletion (one entry or a period), recalculation, the account
// codes, export and the printed reports start here.
class TFrmAccount : public PeriodWindow
{
    Q_OBJECT
public:
    explicit TFrmAccount(QWidget *parent = nullptr);

    DateField *sDate, *eDate;
    QAction *btnSearch, *btnGaejung, *btnRecalc, *btnPrint, *btnAdd, *btnEdit, *btnDelete, *btnAcDelete,
        *btnSave, *btnClose;
    DataGrid *DBGrid;
    QLineEdit *edInSum, *edOutSum, *edBalance;
    QLineEdit *edOpening, *edClosing; // balance before the period, and after it
    QLabel *lbBusy;
    QProgressBar *pbBusy;
    QueryModel *model() const { return m_model; }

public slots:
    void activate(); // both dates today, list reloaded
    void reload();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnAcDeleteClick();
    void btnRecalcClick();
    void btnGaejungClick();
    void btnPrintClick();
    void btnSaveClick();
    void done(int result) override;

private:
    qint64 currentNum() const;

    QueryModel *m_model = nullptr;
    bool m_built = false;
};
