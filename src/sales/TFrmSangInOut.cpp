/*
 * Lists the stock purchases and returns of a period in a grid, narrowed by kind, by date range and
 * by supplier code, with purchase, return and net totals below. Every header change funnels into
 * rebuild, which reruns the query, keeps the user's column order and widths and the selected
 * movement, and records the period and supplier it listed. Printing names that recorded period.
 * Adding, correcting and deleting open their dialogs or call StockService and then always rebuild,
 * so the list follows the database after each. Closing through done saves the column layout under
 * the key the constructor restores from.
 */
#include "TFrmSangInOut.h"
#include "ReportOutcome.h"
#include "StockService.h"
#include "TFrmSangInOutEdit.h"
#include "TFrmSangInoutInput.h"
#include "TFrmSelectCom.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "data/QueryModel.h"
#include "data/StockQueries.h"
#include "users/Session.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/GridOutput.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Shared by done, which saves the grid's column layout under it, and the constructor, which
// restores from it.
const QString kLayoutKey = QStringLiteral("SangInOut");
// Number format given to the price, quantity and amount columns in rebuild.
const QString kMoney = QStringLiteral(",0;-,0");
} // namespace

TFrmSangInOut::TFrmSangInOut(QWidget *parent)
    : PeriodWindow(QStringLiteral("FrmSangInOut"), QStringLiteral("상품 입고 반품"), parent)
{
    actAdd = toolBar->addAction(QStringLiteral("추가"), this, &TFrmSangInOut::btnAddClick);
    actEdit = toolBar->addAction(QStringLiteral("수정"), this, &TFrmSangInOut::btnEditClick);
    actDelete = toolBar->addAction(QStringLiteral("삭제"), this, &TFrmSangInOut::btnDeleteClick);
    actPrint = toolBar->addAction(QStringLiteral("출력"), this, &TFrmSangInOut::btnPrintClick);
    actSave = toolBar->addAction(QStringLiteral("저장"), this, &TFrmSangInOut::btnSaveClick);
    actClose = toolBar->addAction(QStringLiteral("닫기"), this, &QDialog::reject);
    // Restricted users get a disabled delete action; btnDeleteClick checks this flag itself
    // because the grid's delete key calls that slot directly.
    actDelete->setEnabled(Session::CurrentLevel != kLevelRestricted);

    // ---- header
    auto *gbKind = new QGroupBox(QStringLiteral("구분"), this);
    rbAll = new QRadioButton(QStringLiteral("전체"), gbKind);
    rbBuy = new QRadioButton(QStringLiteral("매입"), gbKind);
    rbReturn = new QRadioButton(QStringLiteral("반품"), gbKind);
    // "전체" starts checked, so the first rebuild lists both kinds.
    rbAll->setChecked(true);
    auto *kindLay = new QHBoxLayout(gbKind);
    auto *kinds = new QButtonGroup(this);
    for (QRadioButton *b : {rbAll, rbBuy, rbReturn}) {
        kindLay->addWidget(b);
        kinds->addButton(b);
    }
    // Any click in the group reruns the query, even a click on the button already checked.
    connect(kinds, &QButtonGroup::buttonClicked, this, &TFrmSangInOut::rebuild);

    auto *gbPeriod = new QGroupBox(QStringLiteral("기간"), this);
    edFrom = new DateField(gbPeriod);
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edTo = new DateField(gbPeriod);
    edTo->setObjectName(QStringLiteral("edTo"));
    const QDate today = Clock::today();
    // The period defaults to the whole current month, from day 1 to the last day given by
    // daysInMonth, e.g. 1 to 30 in a 30-day month.
    edFrom->setDateText(DateText(QDate(today.year(), today.month(), 1)));
    edTo->setDateText(DateText(QDate(today.year(), today.month(), today.daysInMonth())));
    auto *periodLay = new QHBoxLayout(gbPeriod);
    periodLay->addWidget(edFrom);
    periodLay->addWidget(new QLabel(QStringLiteral("~"), gbPeriod));
    periodLay->addWidget(edTo);
    // A date typed whole rebuilds the list at once.
    for (DateField *d : {edFrom, edTo})
        connect(d, &QLineEdit::textChanged, this, [this, d] {
            if (d->isValidDate())
                rebuild();
        });

    auto *gbCom = new QGroupBox(QStringLiteral("거래처 선택"), this);
    edComCode = new QLineEdit(gbCom);
    edComCode->setObjectName(QStringLiteral("edComCode"));
    // Wide enough for six digits plus padding.
    edComCode->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    edSangho = new QLineEdit(gbCom);
    edSangho->setObjectName(QStringLiteral("edSangho"));
    auto *comLay = new QHBoxLayout(gbCom);
    comLay->addWidget(new QLabel(QStringLiteral("코드"), gbCom));
    comLay->addWidget(edComCode);
    comLay->addWidget(new QLabel(QStringLiteral("상호"), gbCom));
    comLay->addWidget(edSangho, 1);
    for (QLineEdit *e : {edComCode, edSangho}) {
        e->setToolTip(QStringLiteral("Enter, 더블클릭 : 거래처 선택"));
        // The filter turns Enter and double-click in either box into a supplier lookup.
        e->installEventFilter(this);
    }
    // A supplier code typed by hand narrows the list when the box is left.
    connect(edComCode, &QLineEdit::editingFinished, this, [this] {
        // Comparing with m_comCode, the code the list was last built for, avoids a second query
        // when the box is left unchanged or a lookup already rebuilt.
        if (edComCode->text().trimmed() != m_comCode)
            rebuild();
    });

    auto *header = new QHBoxLayout;
    header->addWidget(gbKind);
    header->addWidget(gbPeriod);
    header->addWidget(gbCom, 1);

    // ---- list
    m_model = new QueryModel(Dm->db(), this);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->installEventFilter(this);
    // The four callbacks give the grid's keys add, edit, delete and close, in that order.
    DBGrid->bindListKeys({[this] { btnAddClick(); }, [this] { btnEditClick(); }, [this] { btnDeleteClick(); },
                          [this] { reject(); }});

    // ---- footer totals
    auto total = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for a twelve-digit amount with separators.
        e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 16);
        return e;
    };
    edBuyTotal = total("edBuyTotal");
    edReturnTotal = total("edReturnTotal");
    edNetTotal = total("edNetTotal");
    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(new QLabel(QStringLiteral("매입 합계"), this));
    footer->addWidget(edBuyTotal);
    footer->addSpacing(12);
    footer->addWidget(new QLabel(QStringLiteral("반품 합계"), this));
    footer->addWidget(edReturnTotal);
    footer->addSpacing(12);
    footer->addWidget(new QLabel(QStringLiteral("순 매입 합계"), this));
    footer->addWidget(edNetTotal);

    auto *v = new QVBoxLayout(this);
    v->addWidget(toolBar);
    v->addLayout(header);
    v->addWidget(DBGrid, 1);
    v->addLayout(footer);
    resize(1000, 640);

    // The first rebuild binds the grid's columns, which must exist before the saved layout can be
    // put back on them.
    rebuild();
    // The saved order comes back; the widths are fitted to what is listed
    // now, so no date or amount is cut and the name takes what is left.
    GridOutput::RestoreColumnLayout(DBGrid, kLayoutKey);
    DBGrid->fitColumns();
    DBGrid->setFocus();
}

void TFrmSangInOut::rebuild()
{
    // An empty kind, when "전체" is checked, lists both purchases and returns.
    const QString kind = rbBuy->isChecked() ? QStringLiteral("매입") : rbReturn->isChecked() ? QStringLiteral("반품") : QString();
    // A date half typed leaves the list as it was.
    if (!edFrom->isValidDate() || !edTo->isValidDate())
        return;
    const QString from = edFrom->dateText().trimmed(), to = edTo->dateText().trimmed();
    const QString comCode = edComCode->text().trimmed();
    // Read before the query replaces the rows, so the same movement can be selected again by its
    // number afterwards.
    const qint64 keep = currentNum();
    // The grid puts its columns back in their first order on a new query;
    // the order and widths the user set stay.
    const QByteArray layout = m_built ? DBGrid->horizontalHeader()->saveState() : QByteArray();
    try {
        StockQueries q(Dm->db());
        q.openList(*m_model, kind, from, to, comCode);
        if (!layout.isEmpty()) {
            DBGrid->horizontalHeader()->restoreState(layout);
            // The order stays; widths follow the new rows (those the user
            // dragged in this window stay too).
            DBGrid->fitColumns();
        }
        // Columns and captions are bound only once; later builds requery the same model under
        // them.
        if (!m_built)
            DBGrid->setSource(m_model, {{QStringLiteral("Num"), QStringLiteral("일련번호")},
                                        {QStringLiteral("GJong"), QStringLiteral("구분")},
                                        {QStringLiteral("GDate"), QStringLiteral("거래일")},
                                        {QStringLiteral("GWeek"), QStringLiteral("요일")},
                                        {QStringLiteral("GTime"), QStringLiteral("시간")},
                                        {QStringLiteral("SangCode"), QStringLiteral("상품코드")},
                                        {QStringLiteral("Barcode"), QStringLiteral("바코드")},
                                        {QStringLiteral("SangName"), QStringLiteral("상품명"), QString(), -1},
                                        {QStringLiteral("Danga"), QStringLiteral("단가"), kMoney},
                                        {QStringLiteral("Su"), QStringLiteral("수량"), kMoney},
                                        {QStringLiteral("OutPay"), QStringLiteral("금액"), kMoney}});
        // Totals take no kind, so they cover both purchases and returns of the period and supplier
        // even while the list shows one kind.
        const StockQueries::Totals t = q.totals(from, to, comCode);
        edBuyTotal->setText(FormatMoney(t.purchases));
        edReturnTotal->setText(FormatMoney(t.returns));
        edNetTotal->setText(FormatMoney(t.net()));
        // Set only after the query and totals succeed, so after a failure printing still names the
        // period actually listed and the code box compares with the supplier still shown.
        m_from = from;
        m_to = to;
        m_comCode = comCode;
        m_built = true;
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        // After a database error the selection is not restored and m_built keeps its value, so a
        // first build that fails leaves print and save doing nothing.
        return;
    }
    // keepRow gets the number read before the query.
    keepRow(DBGrid, keep);
}

qint64 TFrmSangInOut::currentNum() const
{
    // Callers treat 0 as no movement selected.
    return rowNum(DBGrid, m_built);
}

bool TFrmSangInOut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edComCode || watched == edSangho) {
        const bool enter = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::MouseButtonDblClick) {
            // Enter on an exact code takes it without the picker; what was
            // typed into a picker and named no supplier stays in the code box.
            QString leftover;
            // Enter in the code box tries the typed code directly; Enter in the name box and a
            // double-click in either box open the picker.
            const bool taken = enter && watched == edComCode
                                   ? TFrmSelectCom::enterCode(this, 1, edComCode, edSangho, &leftover)
                                   : TFrmSelectCom::choose(this, 1, edComCode, edSangho, &leftover);
            // A taken supplier reruns the list at once; editingFinished then finds the code equal
            // to m_comCode and does not query again.
            if (taken)
                rebuild();
            else if (!leftover.isEmpty())
                edComCode->setText(leftover);
            // The event is consumed in every case, so Enter never reaches the line edit or the
            // dialog: editingFinished does not fire from it and no default button is pressed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSangInOut::btnAddClick()
{
    // The dialog starts from the supplier in the header; its result is not read, so the list is
    // rebuilt however it was closed.
    TFrmSangInoutInput d(edComCode->text().trimmed(), edSangho->text(), this);
    Prompt::execDialog(&d);
    rebuild();
}

void TFrmSangInOut::btnEditClick()
{
    const qint64 num = currentNum();
    // With no row selected, Edit only refreshes the list.
    if (num == 0) {
        rebuild();
        return;
    }
    TFrmSangInOutEdit d(num, this);
    // When found is false, for a movement gone or unreadable, no dialog shows and the rebuild
    // drops the stale row.
    if (d.found())
        Prompt::execDialog(&d);
    rebuild();
}

void TFrmSangInOut::btnDeleteClick()
{
    // Needed because the grid's delete key reaches this slot without passing through the disabled
    // action.
    if (!actDelete->isEnabled())
        return;
    const qint64 num = currentNum();
    if (num == 0)
        return;
    if (!Prompt::confirm(this, QStringLiteral("상품 입고/반품 내역을 삭제합니다.\r\r삭제 할까요?")))
        return;
    // StockService gets the user level with the number; ReportOutcome shows whatever it returns,
    // and the list is rebuilt even after a refusal.
    ReportOutcome(this, StockService(Dm->db()).remove(num, Session::CurrentLevel));
    rebuild();
}

void TFrmSangInOut::btnPrintClick()
{
    if (!m_built)
        return;
    // The title names the period the list was built for.
    GridOutput::PrintList(this, DBGrid, edSangho->text() + QStringLiteral("[") + m_from + QStringLiteral("~") + m_to + QStringLiteral("]"));
}

void TFrmSangInOut::btnSaveClick()
{
    // Nothing is exported before the first successful build.
    if (!m_built)
        return;
    GridOutput::ExportList(this, DBGrid);
}

void TFrmSangInOut::done(int result)
{
    // Every way of closing passes here, "닫기" and Esc through reject included, so the layout is
    // saved on each close before the query is closed.
    GridOutput::SaveColumnLayout(DBGrid, kLayoutKey);
    m_model->closeQuery();
    QDialog::done(result);
}
