#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

// The login dialog, at start-up and for "사용자 변경". Errors show on the
// login button; Cancel or any other close leaves nobody logged in.
class TFrmLogIn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogIn(QWidget *parent = nullptr);

    QComboBox *edtUser;
    QLineEdit *edtPasswd;
    QPushButton *btnLogin;
    QPushButton *btnCancel;

    // A login with the initial password, or with one the master set, runs
    // TFrmPasswordChange first: the dialog is accepted only once the user
    // has a password of their own.
    void btnLoginClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_picture;
    bool m_prepared = false;
};
