#pragma once
#include "TFrmAccountReport.h"

#include <QDialog>

class DateField;
class QPushButton;
class QRadioButton;

// "인쇄": chooses one of the three cash book reports and its period, and
// shows it in the print preview.
class TFrmAccountPrint : public QDialog
{
    Q_OBJECT
public:
    TFrmAccountPrint(const QString &from, const QString &to, QWidget *parent = nullptr);

    QRadioButton *rbLedger, *rbTotals, *rbByAccount;
    DateField *sDate, *eDate;
    QPushButton *btnPrint, *btnCancel;
    TFrmAccountReport::Kind chosen() const;

public slots:
    void btnPrintClick();
};
