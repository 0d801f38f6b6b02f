#include "TFrmAccount.h"
#include "CashBook.h"
#include "TFrmAccountInPut.h"
#include "TFrmAccountPrint.h"
#include "TFrmDataDelete.h"
#include "TFrmGaejung.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/AccountQueries.h"
#include "data/Dm.h"
#include "data/QueryModel.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/GridOutput.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kLayoutKey = QStringLiteral("Account");
const QString kMoney = QStringLiteral(",0;-,0");
} // namespace

void ShowBookOutcome(QWidget *parent, const Outcome &o)
{
    if (o.kind == Outcome::Kind::Failed)
        Prompt::error(parent, o.message);
    else if (!o.ok() && !o.message.isEmpty())
        Prompt::info(parent, o.message);
}

TFrmAccount::TFrmAccount(QWidget *parent)
    : PeriodWindow(QStringLiteral("FrmAccount"), QStringLiteral("금전출납부"), parent)
{
    sDate = new DateField(toolBar);
    sDate->setObjectName(QStringLiteral("sDate"));
    eDate = new DateField(toolBar);
    eDate->setObjectName(QStringLiteral("eDate"));
    toolBar->addWidget(new QLabel(QStringLiteral(" 기간 "), toolBar));
    toolBar->addWidget(sDate);
    toolBar->addWidget(new QLabel(QStringLiteral(" ~ "), toolBar));
    toolBar->addWidget(eDate);
    toolBar->addSeparator();
    btnSearch = toolBar->addAction(QStringLiteral("검색"), this, &TFrmAccount::reload);
    btnGaejung = toolBar->addAction(QStringLiteral("계정"), this, &TFrmAccount::btnGaejungClick);
    btnRecalc = toolBar->addAction(QStringLiteral("고침"), this, &TFrmAccount::btnRecalcClick);
    btnPrint = toolBar->addAction(QStringLiteral("출력"), this, &TFrmAccount::btnPrintClick);
    toolBar->addSeparator();
    btnAdd = toolBar->addAction(QStringLiteral("추가"), this, &TFrmAccount::btnAddClick);
    btnEdit = toolBar->addAction(QStringLiteral("수정"), this, &TFrmAccount::btnEditClick);
    btnDelete = toolBar->addAction(QStringLiteral("삭제"), this, &TFrmAccount::btnDeleteClick);
    btnAcDelete = toolBar->addAction(QStringLiteral("삭제"), this, &TFrmAccount::btnAcDeleteClick);
    btnAcDelete->setObjectName(QStringLiteral("btnAcDelete"));
    btnAcDelete->setToolTip(QStringLiteral("기간 자료 삭제"));
    toolBar->addSeparator();
    btnSave = toolBar->addAction(QStringLiteral("저장"), this, &TFrmAccount::btnSaveClick);
    btnClose = toolBar->addAction(QStringLiteral("닫기"), this, &QDialog::reject);
    // A whole end date reloads at once.
    connect(eDate, &QLineEdit::textChanged, this, [this] {
        if (eDate->isValidDate() && sDate->isValidDate())
            reload();
    });

    m_model = new QueryModel(Dm->db(), this);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->bindListKeys({[this] { btnAddClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); },
                          [this] { reject(); }});

    lbBusy = new QLabel(QStringLiteral("입출금 내역을 정리중입니다.... 잠시만 기다려 주세요......."), this);
    pbBusy = new QProgressBar(this);
    lbBusy->hide();
    pbBusy->hide();

    auto total = [this](const char *name, const QColor &color) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 16);
        QPalette p = e->palette();
        p.setColor(QPalette::Text, color);
        e->setPalette(p);
        return e;
    };
    edInSum = total("edInSum", Qt::blue);
    edOutSum = total("edOutSum", Qt::red);
    edBalance = total("edBalance", QColor(0, 128, 0));
    edOpening = total("edOpening", Qt::black);
    edClosing = total("edClosing", Qt::black);
    auto *footer = new QHBoxLayout;
    footer->addWidget(lbBusy);
    footer->addWidget(pbBusy, 1);
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("기간 출납 합계"), this));
    footer->addSpacing(12);
    footer->addWidget(new QLabel(QStringLiteral("수입"), this));
    footer->addWidget(edInSum);
    footer->addWidget(new QLabel(QStringLiteral("지출"), this));
    footer->addWidget(edOutSum);
    footer->addWidget(new QLabel(QStringLiteral("잔액"), this));
    footer->addWidget(edBalance);
    // The period's difference alone does not say what is in the till:
    // what came in from before and where the book stands at the end do.
    footer->addSpacing(12);
    footer->addWidget(new QLabel(QStringLiteral("전기 이월"), this));
    footer->addWidget(edOpening);
    footer->addWidget(new QLabel(QStringLiteral("기말 잔액"), this));
    footer->addWidget(edClosing);

    auto *v = new QVBoxLayout(this);
    v->addWidget(toolBar);
    v->addWidget(DBGrid, 1);
    v->addLayout(footer);
    resize(1000, 640);

    activate();
    GridOutput::RestoreColumnLayout(DBGrid, kLayoutKey);
    DBGrid->setFocus();
}

namespace {
// Other screens read the book through the data module's shared view.
void refreshSharedBook()
{
    if (Dm && Dm->DbAccount && Dm->DbAccount->isActive()) {
        try {
            Dm->DbAccount->reopen();
        } catch (const DbError &) {
            // The shared view follows at its next read.
        }
    }
}
} // namespace

void TFrmAccount::activate()
{
    refreshSharedBook();
    const QString today = DateText(Clock::today());
    const QSignalBlocker block(eDate);
    sDate->setDateText(today);
    eDate->setDateText(today);
    reload();
}

void TFrmAccount::reload()
{
    if (!sDate->isValidDate() || !eDate->isValidDate())
        return;
    const QString from = sDate->dateText().trimmed(), to = eDate->dateText().trimmed();
    const qint64 keep = currentNum();
    try {
        AccountQueries q(Dm->db());
        q.openList(*m_model, from, to);
        if (!m_built)
            DBGrid->setSource(m_model, {{QStringLiteral("GDate"), QStringLiteral("월일")},
                                        {QStringLiteral("GaejungCode"), QStringLiteral("코드")},
                                        {QStringLiteral("GaejungName"), QStringLiteral("계정명")},
                                        {QStringLiteral("InOutText"), QStringLiteral("출납 내용"), QString(), -1},
                                        {QStringLiteral("Inpay"), QStringLiteral("수입 금액"), kMoney, 14},
                                        {QStringLiteral("Outpay"), QStringLiteral("지출 금액"), kMoney, 14},
                                        {QStringLiteral("Janpay"), QStringLiteral("잔 액"), kMoney, 14}});
        m_built = true;
        const AccountQueries::Totals t = q.totals(from, to);
        edInSum->setText(FormatMoney(t.in));
        edOutSum->setText(FormatMoney(t.out));
        edBalance->setText(FormatMoney(t.balance()));
        const double opening = q.balanceBefore(from);
        edOpening->setText(FormatMoney(opening));
        edClosing->setText(FormatMoney(opening + t.balance()));
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    keepRow(DBGrid, keep);
}

qint64 TFrmAccount::currentNum() const
{
    return rowNum(DBGrid, m_built);
}

void TFrmAccount::btnAddClick()
{
    TFrmAccountInPut d(0, this);
    Prompt::execDialog(&d);
    activate();
}

void TFrmAccount::btnEditClick()
{
    const qint64 num = currentNum();
    if (num == 0)
        return;
    try {
        TFrmAccountInPut d(num, this);
        Prompt::execDialog(&d);
    } catch (const DbError &) {
        // The entry is gone: nothing to edit.
    }
    activate();
}

void TFrmAccount::btnDeleteClick()
{
    if (!Prompt::confirm(this, QStringLiteral("선택한 자료를 삭제 하시겠습니까?")))
        return;
    const qint64 num = currentNum();
    if (num == 0)
        Prompt::info(this, QStringLiteral("찾을 수 없습니다."));
    else
        ShowBookOutcome(this, CashBook(Dm->db()).remove(num));
    refreshSharedBook();
    reload();
}

void TFrmAccount::btnAcDeleteClick()
{
    TFrmDataDelete d(this);
    Prompt::execDialog(&d);
    activate();
}

void TFrmAccount::btnRecalcClick()
{
    lbBusy->show();
    pbBusy->show();
    pbBusy->setValue(0);
    const Outcome o = CashBook(Dm->db()).recalc([this](int done, int total) {
        pbBusy->setMaximum(total);
        pbBusy->setValue(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    lbBusy->hide();
    pbBusy->hide();
    ShowBookOutcome(this, o);
    refreshSharedBook();
    reload();
}

void TFrmAccount::btnGaejungClick()
{
    TFrmGaejung d(this);
    Prompt::execDialog(&d);
    activate();
}

void TFrmAccount::btnPrintClick()
{
    TFrmAccountPrint d(sDate->dateText(), eDate->dateText(), this);
    Prompt::execDialog(&d);
    activate();
}

void TFrmAccount::btnSaveClick()
{
    if (!m_built)
        return;
    GridOutput::ExportList(this, DBGrid);
}

void TFrmAccount::done(int result)
{
    GridOutput::SaveColumnLayout(DBGrid, kLayoutKey);
    m_model->closeQuery();
    QDialog::done(result);
}
