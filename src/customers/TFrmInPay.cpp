#include "TFrmInPay.h"
#include "widgets/DateField.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "data/PayQueries.h"
#include "data/TableDefs.h"
#include "sales/CardCompanies.h"
#include "sales/PostingService.h"
#include "sales/ReportOutcome.h"
#include "widgets/LimitBytes.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kAmountFormat = QStringLiteral(",0.;-,0.");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

TFrmInPay::TFrmInPay(const QString &gono, QWidget *parent)
    : EntryDialog(parent), m_gono(gono)
{
    setObjectName(QStringLiteral("FrmInPay"));
    setWindowTitle(QStringLiteral("입금"));

    btnOk = okButton();
    btnCancel = cancelButton();
    btnOk->setToolTip(QStringLiteral("단축키 : F9"));
    btnCancel->setToolTip(QStringLiteral("단축키 : ESC"));

    edGDate = new DateField(this);
    edGDate->setObjectName(QStringLiteral("edGDate"));
    edGDate->setDateText(DateText(Clock::today()));
    edGDate->setFocusPolicy(Qt::ClickFocus);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    edName->setFocusPolicy(Qt::NoFocus);

    GroupBox1 = new QGroupBox(QStringLiteral("결제 내용"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edCreditPay = new MoneyEdit(GroupBox1, kAmountFormat);
    edCreditPay->setObjectName(QStringLiteral("edCreditPay"));
    cbCardSa = new QComboBox(GroupBox1);
    cbCardSa->setObjectName(QStringLiteral("cbCardSa"));
    cbCardSa->addItems(CardCompanies::offered(TamvoIni(AppPaths::programDir())));
    cbCardSa->setPlaceholderText(QStringLiteral("카드사 선택"));
    cbCardSa->setCurrentIndex(-1);
    cbCardSa->setMinimumContentsLength(6);
    edCashPay = new MoneyEdit(GroupBox1, kAmountFormat);
    edCashPay->setObjectName(QStringLiteral("edCashPay"));
    edBigo = new QLineEdit(GroupBox1);
    edBigo->setObjectName(QStringLiteral("edBigo"));
    if (const TableDef *pay = FindTable(QStringLiteral("Pay")))
        if (const FieldDef *f = pay->field(QStringLiteral("Bigo")))
            LimitBytes(edBigo, f->size, Database::fieldLabel(*f));

    const int amountW = fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 16;
    for (QWidget *w : {static_cast<QWidget *>(edCreditPay), static_cast<QWidget *>(edCashPay)})
        w->setFixedWidth(amountW);
    edName->setMinimumWidth(amountW);
    edBigo->setMinimumWidth(amountW * 2);

    auto *top = new QGridLayout;
    top->addWidget(caption(QStringLiteral("입금일"), this), 0, 0);
    top->addWidget(edGDate, 0, 1, Qt::AlignLeft);
    top->addWidget(caption(QStringLiteral("고객명"), this), 1, 0);
    top->addWidget(edName, 1, 1);
    top->setColumnStretch(1, 1);

    auto *g = new QGridLayout(GroupBox1);
    g->addWidget(caption(QStringLiteral("카드입금"), GroupBox1), 0, 0);
    g->addWidget(edCreditPay, 0, 1);
    g->addWidget(cbCardSa, 0, 2);
    g->addWidget(caption(QStringLiteral("현금입금"), GroupBox1), 1, 0);
    g->addWidget(edCashPay, 1, 1);
    g->addWidget(caption(QStringLiteral("비고"), GroupBox1), 2, 0);
    g->addWidget(edBigo, 2, 1, 1, 3);
    g->setColumnStretch(3, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(GroupBox1);
    lay->addWidget(buttonRow());

    const QList<QWidget *> order{edCreditPay, cbCardSa, edCashPay, edBigo};
    addFieldChain(order);
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(edBigo, btnOk);
    setTabOrder(btnOk, btnCancel);

    try {
        if (const auto c = PayQueries(Dm->db()).customer(gono))
            edName->setText(c->name);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    edCreditPay->setFocus();
}

QString TFrmInPay::cardCompany() const
{
    return cbCardSa->currentIndex() < 0 ? QString() : cbCardSa->currentText();
}

bool TFrmInPay::save()
{
    PaymentInput in;
    in.gono = m_gono;
    in.date = edGDate->dateText();
    in.card = edCreditPay->value();
    in.cash = edCashPay->value();
    in.remark = edBigo->text();
    in.cardCompany = cardCompany();

    PostingResult r;
    try {
        // Rates as they are now: the settings may have changed since start-up.
        PostingService service(Dm->db(), RateSettings::fromSetup(Dm->setup()));
        r = service.postPayment(in);
    } catch (const DbError &e) {
        r.outcome = Outcome::failed(e);
    }
    if (!r.ok()) {
        ReportOutcome(this, r.outcome);
        focusField(edCreditPay);
        return false;
    }
    m_posting = r;
    setSavedNum(r.payNum);
    return true;
}
