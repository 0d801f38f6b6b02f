/*
 * Adds permission checks and a password command to the staff list window. Each add, edit or delete
 * first asks StaffRegister with the current Session user and level, and only then opens
 * TFrmDamdangInput on a StaffEntry. ChangeOwnPassword finds the logged-in user's row with
 * loginRow, opens it focused on the password fields, and refreshes the shared DbDamdang view when
 * a new password was saved.
 */
#include "TFrmDamdang.h"
#include "ReportOutcome.h"
#include "StaffRegister.h"
#include "TFrmDamdangInput.h"
#include "users/Session.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const char *const kInitialPasswordNotice =
    "처음 받은 초기 비밀번호를 그대로 쓰고 있습니다.\n"
    "위의 [비밀번호 변경]을 눌러 새 비밀번호로 바꾸세요.";
}

ListWindow::Shape TFrmDamdang::makeShape()
{
    Shape s;
    s.table = QStringLiteral("Damdang");
    s.caption = QStringLiteral("담당자 관리");
    s.columns = {{QStringLiteral("dName"), QString(), QString(), -1}, {QStringLiteral("Level")}, {QStringLiteral("YBirthDay")},
                 {QStringLiteral("Tel1")},  {QStringLiteral("Tel2")},  {QStringLiteral("handphone")}};
    s.deleteQuestion = StaffRegister::deleteQuestion();
    s.sharedView = &TDm::DbDamdang;
    s.size = QSize(640, 420);
    return s;
}

TFrmDamdang::TFrmDamdang(QWidget *parent, bool suggestPasswordChange)
    : ListWindow(makeShape(), parent)
{
    // The password command goes just before the close command, with a separator between them.
    QAction *close = commandAction(CmdClose);
    auto *password = new QAction(QStringLiteral("비밀번호 변경"), this);
    toolBar()->insertAction(close, password);
    toolBar()->insertSeparator(close);
    if (QWidget *w = toolBar()->widgetForAction(password))
        w->setObjectName(QStringLiteral("btnPassword"));
    connect(password, &QAction::triggered, this, &TFrmDamdang::changePassword);

    m_notice = new QLabel(QString::fromUtf8(kInitialPasswordNotice), this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; border: 1px solid #e0c060; padding: 6px; }"));
    // The notice is created in every case but shown only when asked for; it is placed at index 1
    // of the window's layout when that layout is a QVBoxLayout.
    m_notice->setVisible(suggestPasswordChange);
    if (auto *lay = qobject_cast<QVBoxLayout *>(layout()))
        lay->insertWidget(1, m_notice);
}

void TFrmDamdang::onAdd()
{
    const Outcome may = StaffRegister::mayAdd(Session::CurrentLevel);
    if (!may.ok()) {
        ReportOutcome(this, may);
        return;
    }
    // Only a master gets past mayAdd, so the level is editable here.
    TFrmDamdangInput dialog(StaffEntry(Dm->db(), 0, true), this);
    runEntry(&dialog);
}

void TFrmDamdang::onEdit()
{
    const Outcome may = StaffRegister::mayEdit(currentValue(QStringLiteral("dName")).toString(),
                                               Session::CurrentUser, Session::CurrentLevel);
    if (!may.ok()) {
        ReportOutcome(this, may);
        return;
    }
    try {
        // Whether the level may be changed follows the current user's level; a DbError, such as
        // the row having been deleted, is shown and the list reloaded.
        TFrmDamdangInput dialog(StaffEntry(Dm->db(), currentNum(), StaffRegister::levelEditable(Session::CurrentLevel)), this);
        runEntry(&dialog);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        reload();
    }
}

bool TFrmDamdang::mayDelete()
{
    const Outcome may = StaffRegister::mayDelete(currentValue(QStringLiteral("dName")).toString(),
                                                 Session::CurrentUser, Session::CurrentLevel);
    ReportOutcome(this, may);
    return may.ok();
}

void TFrmDamdang::changePassword()
{
    // The notice is hidden only after a new password was actually saved.
    if (ChangeOwnPassword(this)) {
        m_notice->hide();
        reload();
    }
}

bool TFrmDamdang::ChangeOwnPassword(QWidget *parent, const QString &notice)
{
    qint64 num = 0;
    try {
        num = StaffRegister::loginRow(Dm->db(), Session::CurrentUser);
        // loginRow returns 0 when no staff row matches the login name.
        if (num == 0) {
            Prompt::info(parent, QStringLiteral("로그인한 담당자(%1)를 담당자 목록에서 찾을 수 없습니다.").arg(Session::CurrentUser));
            return false;
        }
        TFrmDamdangInput dialog(StaffEntry(Dm->db(), num, StaffRegister::levelEditable(Session::CurrentLevel)), parent);
        dialog.focusPassword(notice.isEmpty() ? QStringLiteral("새 비밀번호를 두 번 입력하고 [확인]을 누르세요.") : notice);
        Prompt::execDialog(&dialog);
        // Returns false when nothing was saved or the save kept the stored password, for example
        // with both password fields left empty.
        if (dialog.savedNum() == 0 || !dialog.entry().passwordChanged())
            return false;
    } catch (const DbError &e) {
        Prompt::error(parent, e.message());
        return false;
    }
    // The shared view is reopened only if it is open; a failure there is ignored because the
    // password is already stored.
    if (Dm->DbDamdang && Dm->DbDamdang->isActive()) {
        try {
            Dm->DbDamdang->reopen();
        } catch (const DbError &) {
            // Saved; the shared view follows at its next read.
        }
    }
    return true;
}
