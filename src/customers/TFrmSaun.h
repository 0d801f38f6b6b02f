#pragma once
#include "core/MoneyEvent.h"
#include "widgets/LineGrid.h"
#include "widgets/ListWindow.h"

class DateField;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "사은품 지급": the customer exchanges points for gifts. "사은 가능 품목"
// lists the gifts of at most the points balance; Enter or a double-click
// there chooses one (the same gift may be chosen again), Delete in "사은
// 품목" takes a chosen one back. "확인" (F9) posts through PostingService;
// a refusal (nothing chosen, more than the balance) is shown and the dialog
// stays open with nothing written. "취소" (Esc, close box) posts nothing.
// After an accepted run, posting() holds the transaction and the card update.
//
// With one counter the chosen gifts are also the lines of the scratch table
// SalesTmp, emptied when the dialog opens and closes; on a shared server that
// table is every counter's, so the choice stays in this dialog alone.
class TFrmSaun : public EntryDialog
{
    Q_OBJECT
public:
    explicit TFrmSaun(const QString &gono, QWidget *parent = nullptr);
    ~TFrmSaun() override;

    const PostingResult &posting() const { return m_posting; }
    const QList<GiftChoice> &offered() const { return m_offered; }
    const QList<GiftChoice> &chosen() const { return m_chosen; }
    double giftTotal() const;

    DateField *edGDate = nullptr;        // "사은품 지급일"
    QGroupBox *GroupBox1 = nullptr;      // "고객정보"
    QLineEdit *edName = nullptr;         // "고객성명"
    QLineEdit *edBonusJanPay = nullptr;  // "적립금액"
    LineGrid *grdSaunpum = nullptr;  // "사은 가능 품목"
    LineGrid *grdChosen = nullptr;   // "사은 품목"
    QLineEdit *edSumPay = nullptr;       // "사은 합계"
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void chooseCurrent(); // the current gift of "사은 가능 품목"
    void removeCurrent(); // the current line of "사은 품목"

    void done(int result) override;

protected:
    bool save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadCustomerAndGifts();
    // Makes this the choice, in the scratch table too; false (after saying
    // why) when the table could not take it, the choice staying as it was.
    bool setChosen(const QList<GiftChoice> &gifts);
    void showChosen(int currentRow);
    void emptyScratch();
    bool usesScratch() const;

    QString m_gono;
    QList<GiftChoice> m_offered;
    QList<GiftChoice> m_chosen;
    PostingResult m_posting;
    bool m_scratchDirty = false;
};
