#include "TFrmGonoEdit.h"
#include "CustomerService.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmGonoEdit::TFrmGonoEdit(RowEditor &customer, QWidget *parent)
    : QDialog(parent), m_customer(customer)
{
    setObjectName(QStringLiteral("FrmGonoEdit"));
    setWindowTitle(QStringLiteral("고객번호 변경"));
    edOld = new QLineEdit(customer.text(QStringLiteral("Gono")), this);
    edOld->setReadOnly(true);
    edNew = new QLineEdit(this);
    edNew->setMaxLength(10);
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    connect(btnOk, &QPushButton::clicked, this, &TFrmGonoEdit::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("기존번호"), edOld);
    form->addRow(QStringLiteral("새번호"), edNew);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(300);
    edOld->installEventFilter(this);
    edNew->installEventFilter(this);
    setTabOrder(edNew, btnOk);
    setTabOrder(btnOk, btnCancel);
    edNew->setFocus();
}

QString TFrmGonoEdit::existsText()
{
    return QStringLiteral("이미 있는 번호입니다.\r\r다른 번호를 입력하세요");
}

bool TFrmGonoEdit::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmGonoEdit::btnOkClick()
{
    const QString oldGono = m_customer.text(QStringLiteral("Gono"));
    const QString newGono = edNew->text().trimmed();
    CustomerService::Renumber r;
    try {
        r = CustomerService::renumber(Dm->db(), m_customer.key(), oldGono, newGono);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        edNew->setFocus();
        return;
    }
    if (r == CustomerService::Renumber::Empty) {
        Prompt::error(this, QStringLiteral("새 고객번호를 입력하세요."));
        edNew->setFocus();
        return;
    }
    if (r == CustomerService::Renumber::Exists) {
        Prompt::error(this, existsText());
        edNew->setFocus();
        edNew->selectAll();
        return;
    }
    m_customer.setStored(QStringLiteral("Gono"), newGono);
    try {
        Dm->setCurrentGono(newGono);
        Dm->DbSales->reopen();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    accept();
}
