#pragma once
#include "widgets/ListWindow.h"

class QLabel;

// "담당자 관리": the staff register, which is also the list of users who log
// in. Access follows the logged-in user (Session::CurrentUser and
// Session::CurrentLevel, read at each action): only a master adds and
// deletes, others edit only their own row with the level locked, and nobody
// deletes the row they are logged in as.
//
// "비밀번호 변경" on the toolbar opens the logged-in user's own row on the
// password fields; with suggestPasswordChange the window also says, above
// the list, that the initial password should be changed (for the first
// login with the installation's initial password).
class TFrmDamdang : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmDamdang(QWidget *parent = nullptr, bool suggestPasswordChange = false);

    // The logged-in user's own row on the password fields, without the list.
    // True when a new password was saved. Usable from the login or the main window.
    static bool ChangeOwnPassword(QWidget *parent, const QString &notice = QString());

    QLabel *notice() const { return m_notice; }

public slots:
    void changePassword();

protected:
    void onAdd() override;
    void onEdit() override;
    bool mayDelete() override;

private:
    static Shape makeShape();
    QLabel *m_notice = nullptr;
};
