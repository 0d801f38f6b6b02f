#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

class QLineEdit;
class QPushButton;

// Gives a posted customer a new number; the number follows into the
// customer's transactions, sale lines and consultations in one transaction,
// and the customer stays current. A customer not yet stored only takes the
// number into its row (nothing is written). A refused number (empty, not
// digits, taken) keeps the dialog open and changes nothing.
class TFrmGonoEdit : public EntryDialog
{
    Q_OBJECT
public:
    TFrmGonoEdit(RowEditor &customer, QWidget *parent = nullptr);

    QLineEdit *edOld = nullptr; // "기존번호"
    QLineEdit *edNew = nullptr; // "새번호"
    QPushButton *btnOk = nullptr;     // okButton()
    QPushButton *btnCancel = nullptr; // cancelButton()

    static QString existsText(); // "이미 있는 번호입니다.\r\r다른 번호를 입력하세요"
    static QString digitsText(); // "고객번호는 숫자로만 입력하세요."

protected:
    bool save() override;

private:
    RowEditor &m_customer;
};
