#include "TFrmLogIn.h"
#include "LoginService.h"
#include "InstallSettings.h"
#include "Session.h"
#include "TFrmPasswordChange.h"
#include "common/AppPaths.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

TFrmLogIn::TFrmLogIn(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmLogIn"));
    setWindowTitle(QStringLiteral("로그인"));
    setFixedSize(372, 249);
    const QString pic = AppPaths::shipped(QStringLiteral("pic/login.jpg"));
    if (QFileInfo::exists(pic))
        m_picture.load(pic);

    auto *title = new QLabel(QStringLiteral("Tamvo"), this);
    QFont tf = title->font();
    tf.setPointSize(22);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto *sub = new QLabel(QStringLiteral("회원 · 판매 · 재고 관리"), this);
    sub->setStyleSheet(QStringLiteral("color: #dfe8f5;"));

    auto *lblUser = new QLabel(QStringLiteral("사용자"), this);
    auto *lblPass = new QLabel(QStringLiteral("비밀번호"), this);
    for (QLabel *l : {lblUser, lblPass})
        l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    edtUser = new QComboBox(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setEditable(true);
    edtUser->setInsertPolicy(QComboBox::NoInsert);
    edtPasswd = new QLineEdit(this);
    edtPasswd->setObjectName(QStringLiteral("edtPasswd"));
    edtPasswd->setEchoMode(QLineEdit::Password);
    btnLogin = new QPushButton(QStringLiteral("로그인"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(28, 20, 28, 22);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(sub, 1, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->addWidget(lblUser, 3, 0);
    grid->addWidget(edtUser, 3, 1, 1, 2);
    grid->addWidget(lblPass, 4, 0);
    grid->addWidget(edtPasswd, 4, 1, 1, 2);
    grid->addWidget(btnLogin, 5, 1);
    grid->addWidget(btnCancel, 5, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);

    // The combo box holds the focus and hands keys to its line edit
    // directly, past any filter there: watch both.
    edtUser->installEventFilter(this);
    edtUser->lineEdit()->installEventFilter(this);
    edtPasswd->installEventFilter(this);
    connect(btnLogin, &QPushButton::clicked, this, &TFrmLogIn::btnLoginClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmLogIn::btnCancelClick);
    // Typing again after an error puts the button back.
    connect(edtPasswd, &QLineEdit::textEdited, this, [this] { btnLogin->setText(QStringLiteral("로그인")); });
    connect(edtUser, &QComboBox::editTextChanged, this, [this] { btnLogin->setText(QStringLiteral("로그인")); });
}

void TFrmLogIn::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_prepared)
        return;
    m_prepared = true;
    Session::LoggedIn = false;
    try {
        LoginService svc(Dm->db());
        svc.ensureFirstMaster();
        edtUser->clear();
        edtUser->addItems(svc.userNames());
        if (edtUser->count() > 0)
            edtUser->setCurrentIndex(0);
    } catch (const DbError &err) {
        Prompt::error(this, err.message());
    }
    edtPasswd->setFocus();
}

bool TFrmLogIn::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (o == edtUser || o == edtUser->lineEdit()) {
                edtPasswd->setFocus();
                return true;
            }
            if (o == edtPasswd) {
                btnLoginClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmLogIn::btnLoginClick()
{
    LoginService svc(Dm->db());
    const QString name = edtUser->currentText();
    const QString pass = edtPasswd->text();
    LoginService::Result r;
    try {
        r = svc.logIn(name, pass);
    } catch (const DbError &err) {
        Prompt::error(this, err.message());
        return;
    }
    if (r != LoginService::Result::Ok) {
        btnLogin->setText(LoginService::messageFor(r));
        if (r == LoginService::Result::WrongPassword || r == LoginService::Result::NoPassword) {
            edtPasswd->clear();
            edtPasswd->setFocus();
        }
        return;
    }
    // The initial password, or one the master set, opens nothing until the
    // user has chosen their own; cancelling that ends the login.
    bool mustChange = false;
    try {
        mustChange = svc.mustChangePassword(name, pass);
    } catch (const DbError &err) {
        Session::LoggedIn = false; // not known: nothing opens, the dialog stays
        Prompt::error(this, err.message());
        return;
    }
    if (mustChange) {
        const QString initial = InstallSettings::initialPassword();
        TFrmPasswordChange change(name, pass, !initial.isEmpty() && pass == initial, this);
        if (Prompt::execDialog(&change) != QDialog::Accepted) {
            Session::LoggedIn = false;
            Session::CurrentUser.clear();
            Session::CurrentLevel.clear();
            edtPasswd->clear();
            reject();
            return;
        }
    }
    accept();
}

void TFrmLogIn::btnCancelClick()
{
    Session::LoggedIn = false;
    reject();
}

void TFrmLogIn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_picture.isNull()) {
        p.drawPixmap(rect(), m_picture);
        return;
    }
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    g.setColorAt(1, QColor(0x0e, 0x2a, 0x52));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x6f, 0x93, 0xc4));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
