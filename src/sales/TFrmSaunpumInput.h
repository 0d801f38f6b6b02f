#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

class MoneyEdit;
class QLineEdit;

// "사은품 등록": a gift's code (read-only), name and the points it costs.
class TFrmSaunpumInput : public EntryDialog
{
    Q_OBJECT
public:
    // num 0 adds a gift showing this code (GiftRegister::save gives it its
    // code) and 0 points; otherwise edits row num (throws DbError when it is gone).
    TFrmSaunpumInput(qint64 num, const QString &newCode, QWidget *parent = nullptr);

protected:
    bool save() override;

private:
    RowEditor m_row;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    MoneyEdit *m_point = nullptr;
};
