#pragma once
#include "ProductEntry.h"
#include "widgets/ListWindow.h"

class MoneyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The product entry dialog in its three modes (see ProductEntry): add
// "상품 등록", edit "상품 수정", register a scanned barcode "상품등록".
// Nothing is written before "확인"; cancelling or closing leaves no row.
class TFrmSangpumInput : public EntryDialog
{
    Q_OBJECT
public:
    explicit TFrmSangpumInput(ProductEntry entry, QWidget *parent = nullptr);

    // For sale and stock entry: registers an unknown scanned barcode (modal,
    // through Prompt). True when a product was saved.
    static bool registerBarcode(QWidget *parent, const QString &barcode);

    const ProductEntry &entry() const { return m_entry; }

protected:
    bool save() override;

private:
    void collect(); // the boxes into the entry
    void chooseSupplier();
    void generateBarcode();
    void showSupplierName();

    ProductEntry m_entry;
    QLineEdit *m_comCode = nullptr;
    QLabel *m_sangho = nullptr;
    QPushButton *m_select = nullptr;
    QLineEdit *m_barCode = nullptr;
    QPushButton *m_autoCreate = nullptr;
    QLineEdit *m_sangName = nullptr;
    MoneyEdit *m_inPay = nullptr;
    MoneyEdit *m_danga = nullptr;
    MoneyEdit *m_dcRate = nullptr;
    MoneyEdit *m_jaego = nullptr;
    MoneyEdit *m_safeJaego = nullptr;
    QComboBox *m_prnstatus = nullptr;
};
