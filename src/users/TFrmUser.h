#pragma once
#include "data/RowEditor.h"

#include <QDialog>
#include <QMap>

class QLineEdit;
class QPushButton;

// "사용자 정보": the shop's business details, one row. "적용" posts;
// any other close leaves the stored row as it was.
class TFrmUser : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUser(QWidget *parent = nullptr);
    QLineEdit *edit(const QString &field) const { return m_edits.value(field); }
    QPushButton *btnOk;
    bool btnOkClick(); // true when posted

private:
    QMap<QString, QLineEdit *> m_edits;
    RowEditor m_row;
};
