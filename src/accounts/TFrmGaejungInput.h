#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

class QComboBox;
class QLineEdit;

// "계정 [등록/수정]": an account code (read-only), its name and its kind.
class TFrmGaejungInput : public EntryDialog
{
    Q_OBJECT
public:
    // num 0 adds a code showing newCode (AccountCodes::save gives it its
    // code); otherwise edits row num (throws DbError when it is gone).
    TFrmGaejungInput(qint64 num, const QString &newCode, QWidget *parent = nullptr);

    QLineEdit *edCode, *edName;
    QComboBox *cbGubun;

protected:
    bool save() override;

private:
    RowEditor m_row;
};
