#pragma once
#include <QDialog>

class MoneyEdit;
class QLineEdit;
class QPushButton;

// "상품 입고/반품 수정": the price and quantity of one movement; "적용"
// stores them through StockService, which moves stock by the difference.
class TFrmSangInOutEdit : public QDialog
{
    Q_OBJECT
public:
    TFrmSangInOutEdit(qint64 num, QWidget *parent = nullptr);
    bool found() const { return m_found; }

    QLineEdit *edSangCode, *edSangName;
    MoneyEdit *edDanga, *edSu;
    QPushButton *btnApply, *btnCancel;

public slots:
    void btnApplyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 m_num;
    bool m_found = false;
};
