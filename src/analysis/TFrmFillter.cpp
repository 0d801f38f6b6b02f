#include "TFrmFillter.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmFillter::TFrmFillter(const QString &name, const QString &field, bool numeric, const QString &preset, QWidget *parent)
    : QDialog(parent), m_name(name), m_field(field), m_numeric(numeric)
{
    setObjectName(QStringLiteral("FrmFillter"));
    setWindowTitle(QStringLiteral("조건지정 [ ") + name + QStringLiteral(" ]"));
    edStart = new QLineEdit(preset, this);
    edStart->setObjectName(QStringLiteral("edStart"));
    edEnd = new QLineEdit(this);
    edEnd->setObjectName(QStringLiteral("edEnd"));
    btnApply = new QPushButton(QStringLiteral("적용"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, &TFrmFillter::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : {static_cast<QWidget *>(edStart), static_cast<QWidget *>(edEnd), static_cast<QWidget *>(btnApply),
                       static_cast<QWidget *>(btnCancel)})
        w->installEventFilter(this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("시작 조건"), edStart);
    form->addRow(QStringLiteral("종료 조건"), edEnd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(360, sizeHint().height());
    edStart->setFocus();
    edStart->selectAll();
}

void TFrmFillter::btnApplyClick()
{
    QString error;
    m_item = TMyCollection::make(m_name, m_field, m_numeric, edStart->text(), edEnd->text(), &error);
    if (!m_item) {
        Prompt::error(this, error);
        edStart->setFocus();
        return;
    }
    accept();
}

bool TFrmFillter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool isEdit = watched == edStart || watched == edEnd;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && isEdit) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
