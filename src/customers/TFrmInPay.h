#pragma once
#include "core/MoneyEvent.h"
#include "widgets/ListWindow.h"

class DateField;
class MoneyEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "입금": money the customer pays against the unpaid balance, in cash and
// by card. "확인" (F9) posts it through PostingService; a refusal is shown
// and the dialog stays open with nothing written. "취소" (Esc, close box)
// posts nothing. After an accepted run, posting() holds the transaction and
// the card update for the card write-back; the caller refreshes the customer.
class TFrmInPay : public EntryDialog
{
    Q_OBJECT
public:
    explicit TFrmInPay(const QString &gono, QWidget *parent = nullptr);

    const PostingResult &posting() const { return m_posting; }
    // The card company as stored: empty while the list shows "카드사 선택".
    QString cardCompany() const;

    DateField *edGDate = nullptr;    // "입금일", skipped by Tab
    QLineEdit *edName = nullptr;     // "고객명"
    QGroupBox *GroupBox1 = nullptr;  // "결제 내용"
    MoneyEdit *edCreditPay = nullptr; // "카드입금"
    QComboBox *cbCardSa = nullptr;
    MoneyEdit *edCashPay = nullptr;  // "현금입금"
    QLineEdit *edBigo = nullptr;     // "비고"
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool save() override;

private:
    QString m_gono;
    PostingResult m_posting;
};
