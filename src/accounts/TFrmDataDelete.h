#pragma once
#include <QDialog>

class DateField;
class QPushButton;

// "기간 자료 삭제": deletes the entries of a period and leaves one
// carried-forward entry dated today holding their sums (CashBook::deletePeriod).
class TFrmDataDelete : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataDelete(QWidget *parent = nullptr);

    DateField *sDate, *eDate;
    QPushButton *btnDelete, *btnCancel;

public slots:
    void btnDeleteClick();
};
