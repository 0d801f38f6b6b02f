#pragma once
#include "data/RowEditor.h"

#include <QDialog>

class DateField;
class FieldMoves;
class QComboBox;
class QLineEdit;
class QPushButton;

// A consultation: date, staff member, text and the next reservation date.
// The caller hands over a new row (today's dates) or the current one; "확인"
// saves it, "취소" or the close box leave the table as it was.
class TFrmYeyak : public QDialog
{
    Q_OBJECT
public:
    TFrmYeyak(RowEditor &row, const QString &customerName, QWidget *parent = nullptr);

    QLineEdit *edGono = nullptr;
    QLineEdit *edName = nullptr;
    DateField *edGDate = nullptr;
    DateField *edYDate = nullptr;
    QComboBox *cbDamdang = nullptr;
    QLineEdit *edBigo = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private slots:
    void btnOkClick();

private:
    RowEditor &m_row;
    FieldMoves *m_moves = nullptr;
};
