#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "비밀번호 변경" at login: the user who came in with the initial password,
// or with one the master set, chooses their own before any screen opens.
// Refusals are said in a message and the dialog stays; "취소" ends the login.
class TFrmPasswordChange : public QDialog
{
    Q_OBJECT
public:
    // typedName and current are what the login dialog checked.
    TFrmPasswordChange(const QString &typedName, const QString &current, bool initialPassword,
                       QWidget *parent = nullptr);

    QLabel *lblReason;
    QLineEdit *edtNew;
    QLineEdit *edtConfirm;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void btnOkClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QString m_name;
    QString m_current;
};
