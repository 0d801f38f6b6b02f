#pragma once
#include "core/MoneyEvent.h"
#include "widgets/LineGrid.h"
#include "PaymentSplit.h"
#include "widgets/ListWindow.h"

#include <QList>
#include <functional>

class DateField;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSqlRecord;
class QTableWidget;

// "상품 판매/반품": one sale or return of a customer. The line editor adds
// lines by barcode, by the product picker or by hand; the payment block
// splits what is due into card, cash, points used and unpaid. "확인" (F9)
// posts everything through PostingService in one transaction; a refusal is
// shown and the dialog stays open with nothing written. "취소" (Esc, close
// box) writes nothing.
//
// The lines live in this dialog; with one counter they are also the rows
// of the scratch table SalesTmp, emptied when the dialog opens and closes
// (on a shared server that table is every counter's, so they stay here).
class TFrmSalesInPut : public EntryDialog
{
    Q_OBJECT
public:
    explicit TFrmSalesInPut(const QString &gono, QWidget *parent = nullptr);
    ~TFrmSalesInPut() override;

    // Prints the receipt of a posted transaction (sign +1 sale, -1 return);
    // what went wrong, or done. Set by the receipt printing; without one a
    // ticked "영수증 출력" says that no receipt could be printed.
    using ReceiptPrinter = std::function<Outcome(QWidget *parent, const PostingResult &posting, int sign)>;
    static void setReceiptPrinter(ReceiptPrinter printer);

    const PostingResult &posting() const { return m_posting; }
    const QList<SaleLine> &lines() const { return m_lines; }
    const PaymentSplit &split() const { return m_split; }
    bool isReturn() const;
    bool changingLine() const { return m_editRow >= 0; } // "수정" state
    QString cardCompany() const; // empty while "카드사 선택" shows
    // Issuers offered in "카드사 선택": today's, then the shop's own
    // additions kept in Tamvo.ini. Names typed there that are new are added
    // to the shop's list when a sale posts.
    static QStringList cardCompanies();
    static QString unsavedQuestion(); // asked once by Esc or "취소" with typed work

    // The line editor's rules, for the keys and tests alike.
    void addLine();               // "추가" / "수정"
    void clearEditor();           // "초기화"
    void takeLineIntoEditor(int row);
    void removeLine(int row);
    void enterBarcode();          // Enter in "바코드"
    void pickProduct(bool byName); // Enter or double-click in "상품코드" / "상품명"

    QRadioButton *rbSale = nullptr;   // "판매"
    QRadioButton *rbReturn = nullptr; // "반품"
    DateField *edGDate = nullptr;     // "거래일"
    QLineEdit *edName = nullptr;      // "고객성명"
    QLineEdit *edBonusJanPay = nullptr; // "적립금액"

    QGroupBox *gbEditor = nullptr;    // "상품 추가"
    QLineEdit *edSangCode = nullptr;
    QLineEdit *edSangName = nullptr;
    QLineEdit *edBarCode = nullptr;
    MoneyEdit *edDanga = nullptr;
    MoneyEdit *edSu = nullptr;
    MoneyEdit *edDcRate = nullptr;
    MoneyEdit *edDcPay = nullptr;
    MoneyEdit *edSumPay = nullptr;    // "판매금액": before discount; typed by hand it is the line's amount
    MoneyEdit *edNetPay = nullptr;    // "할인후금액": what the line will charge, read-only
    MoneyEdit *edInPay = nullptr;     // "입고가", hidden
    QRadioButton *rbFocus[3] = {};    // "1" code, "2" name, "3" barcode
    QPushButton *btnAdd = nullptr;    // "추가" / "수정"
    QPushButton *btnClear = nullptr;  // "초기화"

    LineGrid *grdLines = nullptr; // "판매 상품"

    MoneyEdit *edTotSum = nullptr;    // "판매합계"
    MoneyEdit *edTotDc = nullptr;     // "할인합계"
    MoneyEdit *edCard = nullptr;      // "카드입금"
    QComboBox *cbCardSa = nullptr;
    MoneyEdit *edCash = nullptr;      // "현금입금"
    MoneyEdit *edPoints = nullptr;    // "적립사용"
    MoneyEdit *edMiPay = nullptr;     // "미수금액"
    MoneyEdit *edChange = nullptr;    // "거스름돈": cash received above what is left to pay
    QRadioButton *rbGiveChange = nullptr; // "거스름돈 내줌": cash stored = what is due
    QRadioButton *rbKeepCredit = nullptr; // "미수금에서 차감": the excess stays as a credit
    QCheckBox *chkReceipt = nullptr;  // "영수증 출력"
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void done(int result) override;

    void reject() override;

protected:
    bool hasTypedWork() const;
    bool save() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The dialog's parts, built once by the constructor, top to bottom.
    QLayout *buildHeader(int amountW);         // kind, date, customer
    QGroupBox *buildLineEditor(int amountW);   // "상품 추가"
    QGroupBox *buildLineList();                // "판매 상품"
    QGroupBox *buildPayment(int amountW);      // "결제 내용"
    void chainKeys();                          // Enter chains and tab order
    void connectRules();                       // what typing recomputes
    // Makes these the lines (in SalesTmp too on one counter); false, after
    // saying why, when the scratch table could not take them.
    bool setLines(const QList<SaleLine> &lines);
    void showLines(int currentRow);
    void splitChanged(PaymentSplit::Changed changed, MoneyEdit *typed);
    void showSplit(MoneyEdit *except);
    void editorChanged(MoneyEdit *typed);
    void fillEditorFromProduct(const QSqlRecord &product);
    void showNet();
    // Warns when the lines of a sale take a product's stock below zero;
    // true to go on (or when nothing goes short).
    bool stockAllows(const QList<SaleLine> &lines, const QString &sangCode);
    QWidget *focusTarget() const;
    int focusSelector() const;
    bool usesScratch() const;
    void emptyScratch();

    QString m_gono;
    QList<SaleLine> m_lines;
    PaymentSplit m_split;
    PostingResult m_posting;
    int m_editRow = -1;
    bool m_shown = false;
};
