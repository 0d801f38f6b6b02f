#include "PeriodWindow.h"
#include "DataGrid.h"
#include "DateField.h"

#include <QToolBar>

PeriodWindow::PeriodWindow(const QString &objectName, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void PeriodWindow::keepRow(DataGrid *grid, qint64 num)
{
    if (num == 0 || grid->locate(QStringLiteral("Num"), num) < 0)
        grid->setCurrentRow(0);
}

qint64 PeriodWindow::rowNum(const DataGrid *grid, bool built)
{
    if (!built || grid->isEmpty() || grid->currentRow() < 0)
        return 0;
    return grid->value(QStringLiteral("Num")).toLongLong();
}

void PeriodWindow::makePeriod(DateField *&from, DateField *&to, const QString &day)
{
    from = new DateField(this);
    from->setObjectName(QStringLiteral("sDate"));
    from->setCaption(QStringLiteral("시작일"));
    from->setDateText(day);
    to = new DateField(this);
    to->setObjectName(QStringLiteral("eDate"));
    to->setCaption(QStringLiteral("종료일"));
    to->setDateText(day);
}
