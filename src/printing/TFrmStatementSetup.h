#pragma once
#include "Statement.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

// "인쇄 설정" of the customer statement: margins, orientation, type sizes
// and title. "확인" applies them and keeps them for the next run.
class TFrmStatementSetup : public QDialog
{
    Q_OBJECT
public:
    TFrmStatementSetup(Statement::Setup &setup, QWidget *parent = nullptr);
    void accept() override;

    QDoubleSpinBox *margin(int i) const { return m_margins[i]; } // top, bottom, left, right
    QComboBox *orientation() const { return m_orientation; }
    QDoubleSpinBox *textSize() const { return m_text; }
    QDoubleSpinBox *titleSize() const { return m_titleSize; }
    QLineEdit *title() const { return m_title; }

private:
    Statement::Setup &m_setup;
    QDoubleSpinBox *m_margins[4];
    QComboBox *m_orientation;
    QDoubleSpinBox *m_text, *m_titleSize;
    QLineEdit *m_title;
};
