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

    void btnLoginClick();
    // True after a login with the installation's initial password, so the
    // caller can offer to change it.
    bool usedInitialPassword() const { return m_initial; }
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_picture;
    bool m_prepared = false;
    bool m_initial = false;
};
