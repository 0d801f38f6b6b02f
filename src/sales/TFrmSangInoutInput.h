#pragma once
#include "core/MoneyEvent.h"
#include "widgets/LineGrid.h"

#include <QDialog>
#include <functional>

class DateField;
class MoneyEdit;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// "상품 입고/반품 등록": lines of goods received from or returned to a
// supplier, gathered in the editor and applied together ("적용") through
// StockService in one transaction. The lines stay in the scratch table
// (SalesTmp, on one counter) while the dialog is open; closing it any way
// empties it.
class TFrmSangInoutInput : public QDialog
{
    Q_OBJECT
public:
    TFrmSangInoutInput(const QString &comCode, const QString &sangho, QWidget *parent = nullptr);

    // Opens the barcode label sheet for the lines (Prnstatus says which
    // want labels); not set until label printing exists.
    using LabelSheet = std::function<void(QWidget *parent, const QList<SaleLine> &lines)>;
    static void setLabelSheet(LabelSheet sheet);

    const QList<SaleLine> &lines() const { return m_lines; }

    DateField *edGDate;
    QLineEdit *edComCode, *edSangho;
    QRadioButton *rbBuy, *rbReturn;
    QLineEdit *edSangCode, *edSangName, *edBarCode;
    MoneyEdit *edInPay, *edSu, *edDanga;
    QComboBox *cbPrn;
    QPushButton *btnAdd, *btnClear, *btnApply, *btnCancel;
    LineGrid *grdLines;

public slots:
    void btnAddClick();
    void btnClearClick();
    void btnApplyClick();
    void barcodeEnter();
    void pickProduct(bool byName);
    void takeLine(int row);      // double-click: the line into the editor, button "수정"
    void deleteLine(int row);
    void printLabelsClick();     // popup "바코드 출력"

    void done(int result) override; // empties the scratch lines

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFromProduct(const class QSqlRecord &product);
    bool setLines(const QList<SaleLine> &lines);
    void showLines();
    QList<QWidget *> fieldOrder() const;

    QList<SaleLine> m_lines;
    int m_editing = -1; // the line being changed, -1 while adding
};
