#include "TFrmPasswordChange.h"
#include "LoginService.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TFrmPasswordChange::TFrmPasswordChange(const QString &typedName, const QString &current, bool initialPassword,
                                       QWidget *parent)
    : QDialog(parent), m_name(typedName), m_current(current)
{
    setObjectName(QStringLiteral("FrmPasswordChange"));
    setWindowTitle(QStringLiteral("비밀번호 변경"));
    lblReason = new QLabel(this);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    lblReason->setWordWrap(true);
    lblReason->setMinimumWidth(420); // two even lines, not a word left alone
    lblReason->setText(
        (initialPassword ? QStringLiteral("초기 비밀번호로 로그인했습니다. 초기 비밀번호는 누구나 알 수 있으므로")
                         : QStringLiteral("관리자가 정해 준 비밀번호로 로그인했습니다."))
        + QStringLiteral(" 프로그램을 쓰기 전에 본인만 아는 새 비밀번호(%1자 이상)를 정하세요.")
              .arg(LoginService::kMinPasswordLength));
    lblReason->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; border: 1px solid #e0c060; padding: 8px; }"));

    edtNew = new QLineEdit(this);
    edtNew->setObjectName(QStringLiteral("edtNew"));
    edtConfirm = new QLineEdit(this);
    edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
    for (QLineEdit *e : {edtNew, edtConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(64);
        e->installEventFilter(this);
    }
    auto *user = new QLabel(typedName, this);
    user->setObjectName(QStringLiteral("lblUser"));

    btnOk = new QPushButton(QStringLiteral("변경"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOk, btnCancel})
        b->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TFrmPasswordChange::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("사용자"), user);
    form->addRow(QStringLiteral("새 비밀번호"), edtNew);
    form->addRow(QStringLiteral("새 비밀번호 확인"), edtConfirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(18, 16, 18, 14);
    lay->setSpacing(12);
    lay->addWidget(lblReason);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(420);
    edtNew->setFocus();
}

void TFrmPasswordChange::btnOkClick()
{
    QString refusal;
    try {
        refusal = LoginService(Dm->db()).changeOwnPassword(m_name, m_current, edtNew->text(), edtConfirm->text());
    } catch (const DbError &e) {
        refusal = e.message();
    } catch (const std::exception &) {
        refusal = QStringLiteral("비밀번호를 저장하지 못했습니다.\r\r메모리가 부족합니다. 다른 프로그램을 닫고 다시 해 보세요.");
    }
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    Prompt::error(this, refusal);
    edtNew->clear();
    edtConfirm->clear();
    edtNew->setFocus();
}

bool TFrmPasswordChange::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == edtNew) {
                edtConfirm->setFocus();
                return true;
            }
            if (o == edtConfirm) {
                btnOkClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}
