/*
 * Corrects the unit price and quantity of one stock movement, found by its number. The constructor
 * reads the movement and sets the found flag only when a row comes back; the list window shows the
 * dialog only then. Enter and the arrow keys move between price, quantity and "적용"; "적용" checks
 * that both are numbers, sends them to StockService and closes only on success or when the
 * movement turns out to be deleted.
 */
#include "TFrmSangInOutEdit.h"
#include "ReportOutcome.h"
#include "StockService.h"
#include "data/Dm.h"
#include "data/StockQueries.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSangInOutEdit::TFrmSangInOutEdit(qint64 num, QWidget *parent)
    : QDialog(parent), m_num(num)
{
    setObjectName(QStringLiteral("FrmSangInOutEdit"));
    setWindowTitle(QStringLiteral("상품 입고/반품 수정"));
    edSangCode = new QLineEdit(this);
    edSangName = new QLineEdit(this);
    for (QLineEdit *e : {edSangCode, edSangName}) {
        e->setReadOnly(true);
        // Code and name only show which product the movement is; they cannot change here.
        e->setFocusPolicy(Qt::NoFocus);
    }
    edDanga = new MoneyEdit(this);
    edDanga->setObjectName(QStringLiteral("edDanga"));
    edSu = new MoneyEdit(this);
    edSu->setObjectName(QStringLiteral("edSu"));
    btnApply = new QPushButton(QStringLiteral("적용"), this);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    for (QPushButton *b : {btnApply, btnCancel})
        b->setAutoDefault(false);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("코드"), edSangCode);
    form->addRow(QStringLiteral("상품명"), edSangName);
    form->addRow(QStringLiteral("단가"), edDanga);
    form->addRow(QStringLiteral("수량"), edSu);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(340, 190);
    connect(btnApply, &QPushButton::clicked, this, &TFrmSangInOutEdit::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : {static_cast<QWidget *>(edDanga), static_cast<QWidget *>(edSu)})
        w->installEventFilter(this);

    try {
        // No row leaves the fields empty and m_found false; a database error is shown and ends the
        // same way.
        if (const auto row = StockQueries(Dm->db()).movement(num)) {
            m_found = true;
            edSangCode->setText(row->value(QStringLiteral("SangCode")).toString());
            edSangName->setText(row->value(QStringLiteral("SangName")).toString());
            edDanga->setValue(row->value(QStringLiteral("Danga")));
            edSu->setValue(row->value(QStringLiteral("Su")));
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    edDanga->setFocus();
}

bool TFrmSangInOutEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == edDanga && (enter || k->key() == Qt::Key_Down)) {
            edSu->setFocus();
            return true;
        }
        if (watched == edSu && k->key() == Qt::Key_Up) {
            edDanga->setFocus();
            return true;
        }
        // Enter in the quantity only moves focus to "적용"; nothing is applied by that key.
        if (watched == edSu && (enter || k->key() == Qt::Key_Down)) {
            btnApply->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSangInOutEdit::btnApplyClick()
{
    const QVariant price = edDanga->value(), su = edSu->value();
    // A value of string type is taken as text that is not a number; an empty quantity is refused
    // too, while an empty price passes.
    if (price.typeId() == QMetaType::QString || su.typeId() == QMetaType::QString || su.isNull()) {
        Prompt::info(this, QStringLiteral("단가와 수량은 숫자로 입력하세요."));
        return;
    }
    // An empty price is sent as 0.
    const Outcome o = StockService(Dm->db()).correct(m_num, price.isNull() ? 0.0 : price.toDouble(), su.toDouble());
    if (!o.ok()) {
        ReportOutcome(this, o);
        // When the refusal says the movement was already deleted, the dialog closes since nothing
        // is left to correct; any other failure keeps it open for another try.
        if (o.kind == Outcome::Kind::Refused && o.message.contains(QStringLiteral("이미 삭제된")))
            reject();
        return;
    }
    accept();
}
