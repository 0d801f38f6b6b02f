#include "TFrmAccountPrint.h"
#include "CashBook.h"
#include "common/Clock.h"
#include "data/Dm.h"
#include "widgets/DateField.h"
#include "widgets/Prompt.h"
#include "widgets/TFrmPreview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmAccountPrint::TFrmAccountPrint(const QString &from, const QString &to, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAccountPrint"));
    setWindowTitle(QStringLiteral("인쇄"));
    auto *choice = new QGroupBox(QStringLiteral("[출력물 선택]"), this);
    rbLedger = new QRadioButton(QStringLiteral("현금 출납부"), choice);
    rbTotals = new QRadioButton(QStringLiteral("계정별 합계"), choice);
    rbByAccount = new QRadioButton(QStringLiteral("계정별 원장"), choice);
    rbLedger->setChecked(true);
    auto *cl = new QVBoxLayout(choice);
    cl->addWidget(rbLedger);
    cl->addWidget(rbTotals);
    cl->addWidget(rbByAccount);

    auto *period = new QGroupBox(QStringLiteral("[기간 설정]"), this);
    sDate = new DateField(period);
    sDate->setObjectName(QStringLiteral("sDate"));
    sDate->setDateText(from);
    eDate = new DateField(period);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setDateText(to);
    auto *pl = new QHBoxLayout(period);
    pl->addWidget(sDate);
    pl->addWidget(new QLabel(QStringLiteral("에서"), period));
    pl->addWidget(eDate);
    pl->addWidget(new QLabel(QStringLiteral("까지"), period));

    btnPrint = new QPushButton(QStringLiteral("출력"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnPrint, &QPushButton::clicked, this, &TFrmAccountPrint::btnPrintClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(choice);
    v->addWidget(period);
    v->addLayout(buttons);
}

TFrmAccountReport::Kind TFrmAccountPrint::chosen() const
{
    if (rbTotals->isChecked())
        return TFrmAccountReport::Kind::TotalsByAccount;
    if (rbByAccount->isChecked())
        return TFrmAccountReport::Kind::LedgerByAccount;
    return TFrmAccountReport::Kind::Ledger;
}

void TFrmAccountPrint::btnPrintClick()
{
    const QString from = sDate->dateText(), to = eDate->dateText();
    const QString bad = CashBook::checkPeriod(from, to, QStringLiteral("기간을 설정하세요..."));
    if (!bad.isEmpty()) {
        Prompt::info(this, bad);
        return;
    }
    std::unique_ptr<BandedReport> report;
    try {
        report = TFrmAccountReport::build(Dm->db(), chosen(), from.trimmed(), to.trimmed(), Clock::now());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    TFrmPreview preview(*report, this);
    Prompt::execDialog(&preview);
}
