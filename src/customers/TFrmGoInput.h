#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

class DateField;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Customer entry "고객정보 [등록/수정]". The caller hands over the customer
// row in insert or edit state; "확인" (F9) copies the fields into it and the
// caller posts it through CustomerService, so save() writes nothing itself.
// "취소" (Esc, close box) leaves the row as it was. "변경" beside the number
// changes only the number: a stored customer is renumbered at once (the one
// thing posted here; savedNum() is set from then on, and "취소" says that the
// number stays changed while the other edits are dropped); a new customer
// just takes the number into its row.
//
// Keys beyond the entry dialog's: Enter in a zip code box holding a district
// name opens the address picker instead of moving on; the money boxes drop
// their separators while being edited.
class TFrmGoInput : public EntryDialog
{
    Q_OBJECT
public:
    TFrmGoInput(RowEditor &customer, QWidget *parent = nullptr);

    // The two date fields not bound to the row ("" when blank); the caller
    // copies them into BirthDay and MarryDay after "확인".
    QString birthdayText() const;
    QString anniversaryText() const;
    // The row is new and its number was handed out by nextNumber: "변경"
    // posts it the way the caller would (see CustomerService::post).
    void setNumberHandedOut(bool handedOut) { m_numberHandedOut = handedOut; }
    // False once the number was chosen by hand with "변경".
    bool numberHandedOut() const { return m_numberHandedOut; }
    static QString renumberKeptText(const QString &from, const QString &to);

    QTabWidget *PageControl1 = nullptr;
    // "신 상"
    QLineEdit *edGono = nullptr;
    QPushButton *btnGonoEdit = nullptr; // "변경"
    QComboBox *cbLevel = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edTel1 = nullptr;
    QLineEdit *edHandPhone = nullptr;
    DateField *edBirthDay = nullptr;
    QComboBox *cbBEm = nullptr;
    QLineEdit *edYbirthDay = nullptr;
    QLineEdit *edNai = nullptr;
    DateField *edMarryDay = nullptr;
    QComboBox *cbMEm = nullptr;
    QLineEdit *edYMarryDay = nullptr;
    QComboBox *cbSex = nullptr;
    QLineEdit *edPost1 = nullptr;
    QLineEdit *edJuso11 = nullptr;
    QLineEdit *edJuso12 = nullptr;
    QLineEdit *edEmail = nullptr;
    QLineEdit *edChuimi = nullptr;
    QComboBox *cbDmto = nullptr;
    QComboBox *cbDmyn = nullptr;
    // "직 장"
    QLineEdit *edCompany = nullptr;
    QLineEdit *edBuseo = nullptr;
    QLineEdit *edJikwi = nullptr;
    QLineEdit *edTel2 = nullptr;
    QLineEdit *edFax = nullptr;
    QLineEdit *edPost2 = nullptr;
    QLineEdit *edJuso21 = nullptr;
    QLineEdit *edJuso22 = nullptr;
    // "거래/담당"
    QLineEdit *edOutpay = nullptr;
    QLineEdit *edMiPay = nullptr;
    QLineEdit *edBonusJanPay = nullptr;
    QLineEdit *edIncount = nullptr;
    DateField *edFirstDate = nullptr;
    DateField *edLastDate = nullptr;
    QComboBox *cbDamdang = nullptr;
    QLineEdit *edIssueCnt = nullptr;
    // "메모"
    QPlainTextEdit *mmMemo = nullptr;

    QPushButton *btnOk = nullptr;     // okButton()
    QPushButton *btnCancel = nullptr; // cancelButton()

    void reject() override;
    // Some field differs from what the dialog opened with.
    bool hasTypedWork() const;

public slots:
    void btnGonoEditClick();

protected:
    bool save() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    enum class Kind { Text, Money, Integer, Combo, Date, Memo };
    struct Binding
    {
        QString field;
        QWidget *widget;
        Kind kind;
    };

    void buildPersonalTab();
    void buildWorkTab();
    void buildAccountTab();
    void buildMemoTab();
    QLineEdit *textField(const QString &field, QWidget *parent);
    QLineEdit *moneyField(const QString &field, QWidget *parent);
    QComboBox *listField(const QString &field, const QStringList &items, QWidget *parent);
    DateField *dateField(const QString &field, QWidget *parent);
    void loadFields();
    // The row with the fields copied in; false (after saying why) when a
    // field holds something the row cannot take.
    bool collect(RowEditor &out);
    // This year's birthday, anniversary and the age from the dates and
    // their calendar kinds; run on every change of a date and on save.
    void refreshDerivedDates();
    void birthdayKindChanged();
    void anniversaryKindChanged();
    // Enter in a zip code box: true when it was taken for the address search.
    bool postEnter(QLineEdit *post);

    RowEditor &m_customer;
    bool m_numberHandedOut = false;
    bool m_hadBirthday = false;
    QString m_renumberedFrom; // the stored number before "변경", when it posted
    QList<Binding> m_bindings;
    QStringList m_loaded; // the fields' texts as the dialog opened
    QStringList fieldTexts() const;
};
