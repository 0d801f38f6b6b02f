#include "TFrmDataDelete.h"
#include "CashBook.h"
#include "TFrmAccount.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "widgets/DateField.h"
#include "widgets/Prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataDelete::TFrmDataDelete(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDataDelete"));
    setWindowTitle(QStringLiteral("기간 자료 삭제"));
    auto *box = new QGroupBox(QStringLiteral("기간선택"), this);
    sDate = new DateField(box);
    sDate->setObjectName(QStringLiteral("sDate"));
    eDate = new DateField(box);
    eDate->setObjectName(QStringLiteral("eDate"));
    auto *row = new QHBoxLayout(box);
    row->addWidget(sDate);
    row->addWidget(new QLabel(QStringLiteral("에서"), box));
    row->addWidget(eDate);
    row->addWidget(new QLabel(QStringLiteral("까지"), box));

    btnDelete = new QPushButton(QStringLiteral("삭제"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnDelete->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmDataDelete::btnDeleteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttons);
    sDate->setFocus();
}

void TFrmDataDelete::btnDeleteClick()
{
    const QString from = sDate->dateText(), to = eDate->dateText();
    const QString bad = CashBook::checkPeriod(from, to, QStringLiteral("기간을 정확히 선택하세요"));
    if (!bad.isEmpty()) {
        Prompt::info(this, bad);
        return;
    }
    if (!Prompt::confirm(this, QStringLiteral("선택한 기간의 자료를 삭제합니다.\r\r삭제 할까요?.")))
        return;
    const Outcome o = CashBook(Dm->db()).deletePeriod(from, to, DateText(Clock::today()));
    if (!o.ok()) {
        ShowBookOutcome(this, o);
        return;
    }
    accept();
}
