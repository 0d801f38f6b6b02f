#pragma once
#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;
class QPushButton;

// "기초설정": the one settings row. "적용" posts (a value the row cannot
// take is refused with a message and nothing changes); any other close
// keeps the previous values.
class TFrmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSetup(QWidget *parent = nullptr);
    QWidget *control(const QString &field) const { return m_controls.value(field); }
    void setText(const QString &field, const QString &text);
    QPushButton *btnOk;
    bool btnOkClick();

private:
    QMap<QString, QWidget *> m_controls;
    QVariant m_no;
};
