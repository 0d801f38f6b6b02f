#pragma once
#include <QDialog>

class DataGrid;
class DateField;
class QAction;
class QLabel;
class QueryModel;

// "삭제 기록": every removed transaction, payment, gift, stock movement and
// cash book line of a period, with who removed it, when and where, and the
// whole row as it was. Masters only; it can be printed and saved, never
// changed.
class TFrmDeleteLog : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDeleteLog(QWidget *parent = nullptr);

    DateField *sDate, *eDate;
    QAction *btnSearch, *btnPrint, *btnSave, *btnClose;
    DataGrid *DBGrid;
    QLabel *lbCount;
    QueryModel *model() const { return m_model; }

public slots:
    void reload();
    void btnPrintClick();
    void btnSaveClick();

private:
    QueryModel *m_model;
    bool m_built = false;
};
