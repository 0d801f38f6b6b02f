#pragma once
#include <QDialog>

class DataGrid;
class DateField;
class QToolBar;

// The period list windows (cash book, stock movements, customer analysis,
// settlement): a maximized window under a toolbar of text commands, over a
// list of one period whose rows are known by their `Num`.
class PeriodWindow : public QDialog
{
    Q_OBJECT
public:
    QToolBar *toolBar = nullptr;

protected:
    PeriodWindow(const QString &objectName, const QString &title, QWidget *parent);
    // The period's two fields, "sDate" ("시작일") and "eDate" ("종료일"),
    // both on `day`; the window lays them out.
    void makePeriod(DateField *&from, DateField *&to, const QString &day);
    // After a reload: back on the row with this Num, else on the first row.
    static void keepRow(DataGrid *grid, qint64 num);
    // The current row's Num; 0 when the list is not built or has no row.
    static qint64 rowNum(const DataGrid *grid, bool built);
};
