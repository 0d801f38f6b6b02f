#include "TFrmAnalyze.h"
#include "TFrmFillter.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "data/QueryModel.h"
#include "printing/TFrmLabelPrint.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/GridOutput.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QHash<int, TFrmAnalyze::SendAction> &sendActions()
{
    static QHash<int, TFrmAnalyze::SendAction> a = {
        {int(TFrmAnalyze::SendTo::Labels), [](QWidget *parent, QueryModel &list) {
             TFrmLabelPrint labels(list, parent);
             Prompt::execDialog(&labels);
         }}};
    return a;
}

// Periods longer than this are read behind a notice: over years of
// transactions the count and the first rows take a moment.
constexpr qint64 kQuickDays = 92;

// A window that says the data is being read, painted before the engine
// starts; it cannot be closed, so the read is never cut off half-way.
class WaitNotice
{
public:
    WaitNotice(QWidget *parent, bool show)
    {
        if (!show)
            return;
        m_dialog = new QProgressDialog(QStringLiteral("자료를 읽는 중입니다. 잠시 기다려 주세요..."), QString(), 0, 0, parent);
        m_dialog->setObjectName(QStringLiteral("WaitNotice"));
        m_dialog->setWindowTitle(QStringLiteral("고객 분석"));
        m_dialog->setCancelButton(nullptr);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitNotice() { delete m_dialog; }

private:
    QProgressDialog *m_dialog = nullptr;
};

} // namespace

void TFrmAnalyze::setSendAction(SendTo target, SendAction action)
{
    sendActions()[int(target)] = std::move(action);
}

QString TFrmAnalyze::sendCaption(SendTo target)
{
    switch (target) {
    case SendTo::Email:
        return QStringLiteral("이메일 발송");
    case SendTo::Message:
        return QStringLiteral("메세제 발송");
    case SendTo::Labels:
        break;
    }
    return QStringLiteral("우편라벨 인쇄");
}

QString TFrmAnalyze::layoutKey(int kind)
{
    return QStringLiteral("A") + AnalysisQueries::caption(kind);
}

TFrmAnalyze::TFrmAnalyze(QWidget *parent)
    : PeriodWindow(QStringLiteral("FrmAnalyze"), QStringLiteral("고객 분석"), parent)
{
    btnSearch = toolBar->addAction(QStringLiteral("검색"), this, &TFrmAnalyze::btnSearchClick);
    btnMessage = toolBar->addAction(QStringLiteral("메세지"), this, &TFrmAnalyze::miMessageClick);
    btnSave = toolBar->addAction(QStringLiteral("저장"), this, &TFrmAnalyze::btnSaveClick);
    btnPrint = toolBar->addAction(QStringLiteral("출력"), this, &TFrmAnalyze::btnPrintClick);
    btnClose = toolBar->addAction(QStringLiteral("닫기"), this, &QDialog::reject);

    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->setPlaceholderText(QStringLiteral("선택하세요"));
    cbKind->setMaxVisibleItems(15);
    for (int k = 0; k < AnalysisQueries::kindCount(); ++k)
        cbKind->addItem(AnalysisQueries::caption(k));
    cbKind->setCurrentIndex(-1);
    cbKind->setMinimumContentsLength(14);
    connect(cbKind, &QComboBox::activated, this, [this](int) { btnSearchClick(); });

    makePeriod(sDate, eDate, DateText(Clock::today()));

    lbCount = new QLabel(QStringLiteral("자료수 : 0"), this);
    lbCount->setObjectName(QStringLiteral("lbCount"));

    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("분석 종류"), this));
    header->addWidget(cbKind);
    header->addSpacing(12);
    header->addWidget(new QLabel(QStringLiteral("기간"), this));
    header->addWidget(sDate);
    header->addWidget(new QLabel(QStringLiteral("~"), this));
    header->addWidget(eDate);
    header->addStretch(1);
    header->addWidget(lbCount);

    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu = new QMenu(this);
    miFilter = PopupMenu->addAction(QStringLiteral("조건 지정"), this, &TFrmAnalyze::miFilterClick);
    miFilterClear = PopupMenu->addAction(QStringLiteral("조건 해제"), this, &TFrmAnalyze::miFilterClearClick);
    PopupMenu->addSeparator();
    miHide = PopupMenu->addAction(QStringLiteral("필드 숨기기"), this, &TFrmAnalyze::miHideClick);
    miShowAll = PopupMenu->addAction(QStringLiteral("숨긴 필드 보이기"), this, &TFrmAnalyze::miShowAllClick);
    QMenu *sort = PopupMenu->addMenu(QStringLiteral("필드 정렬"));
    miSortAsc = sort->addAction(QStringLiteral("오름 차순"), this, &TFrmAnalyze::miSortAscClick);
    miSortDesc = sort->addAction(QStringLiteral("내림 차순"), this, &TFrmAnalyze::miSortDescClick);
    PopupMenu->addSeparator();
    miEmail = PopupMenu->addAction(sendCaption(SendTo::Email), this, &TFrmAnalyze::miEmailClick);
    miMessage = PopupMenu->addAction(sendCaption(SendTo::Message), this, &TFrmAnalyze::miMessageClick);
    miLabel = PopupMenu->addAction(sendCaption(SendTo::Labels), this, &TFrmAnalyze::miLabelClick);
    connect(DBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex at = DBGrid->indexAt(pos);
        if (at.isValid())
            DBGrid->setCurrentIndex(at);
        PopupMenu->popup(DBGrid->viewport()->mapToGlobal(pos));
    });

    lbFilter = new QListWidget(this);
    lbFilter->setObjectName(QStringLiteral("lbFilter"));
    lbFilter->setFocusPolicy(Qt::NoFocus);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid);
    split->addWidget(lbFilter);
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 1);

    auto *v = new QVBoxLayout(this);
    v->addWidget(toolBar);
    v->addLayout(header);
    v->addWidget(split, 1);
    resize(1100, 700);
}

TFrmAnalyze::~TFrmAnalyze() = default;

QString TFrmAnalyze::printTitle() const
{
    if (!hasResult())
        return QString();
    QString title = AnalysisQueries::caption(m_shownKind);
    if (AnalysisQueries::hasPeriod(m_shownKind))
        title += QStringLiteral("[") + m_shown.from + QStringLiteral("~") + m_shown.to + QStringLiteral("]");
    return title;
}

void TFrmAnalyze::saveLayout()
{
    if (hasResult())
        GridOutput::SaveColumnLayout(DBGrid, layoutKey(m_shownKind));
}

void TFrmAnalyze::btnSearchClick()
{
    const int kind = cbKind->currentIndex();
    if (kind < 0)
        return;
    m_filters.clear();
    m_sortField.clear();
    m_descending = false;
    refreshPanel();
    saveLayout();
    run(kind, false);
}

bool TFrmAnalyze::run(int kind, bool keepShownLayout)
{
    AnalysisQueries::Request r;
    r.kind = kind;
    r.conditions = m_filters.conditions();
    r.sortField = m_sortField;
    r.descending = m_descending;
    bool longRange = false;
    if (AnalysisQueries::hasPeriod(kind)) {
        if (!sDate->isValidDate() || !eDate->isValidDate()) {
            Prompt::error(this, QStringLiteral("기간을 YYYY-MM-DD 형식으로 바르게 입력하세요."));
            (sDate->isValidDate() ? eDate : sDate)->setFocus();
            return false;
        }
        r.from = sDate->dateText().trimmed();
        r.to = eDate->dateText().trimmed();
        longRange = ParseDateText(r.from).daysTo(ParseDateText(r.to)) > kQuickDays;
    }
    // A rerun for a condition or a sort keeps what the user did to the
    // columns; a new kind takes the layout kept for it.
    const QByteArray shownLayout = keepShownLayout && hasResult() ? DBGrid->horizontalHeader()->saveState() : QByteArray();
    qint64 count = 0;
    try {
        WaitNotice wait(this, longRange);
        AnalysisQueries q(Dm->db());
        count = q.count(r);
        q.open(*Dm->QrAnalyze, r);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    if (kind != m_shownKind || DBGrid->source() != Dm->QrAnalyze) {
        QList<GridColumn> cols;
        for (const AnalysisQueries::Column &c : AnalysisQueries::columns(kind))
            cols << GridColumn(c.field, c.caption);
        DBGrid->setSource(Dm->QrAnalyze, cols);
    }
    if (!shownLayout.isEmpty())
        DBGrid->horizontalHeader()->restoreState(shownLayout);
    else
        GridOutput::RestoreColumnLayout(DBGrid, layoutKey(kind));
    m_shownKind = kind;
    m_shown = r;
    m_count = count;
    lbCount->setText(QStringLiteral("자료수 : ") + FormatNumber(double(count), QStringLiteral("###,##0")));
    return true;
}

void TFrmAnalyze::refreshPanel()
{
    lbFilter->clear();
    lbFilter->addItems(m_filters.panelLines());
}

int TFrmAnalyze::selectedColumn() const
{
    if (!hasResult())
        return -1;
    const int c = DBGrid->currentIndex().column();
    return c >= 0 && c < AnalysisQueries::columns(m_shownKind).size() ? c : -1;
}

void TFrmAnalyze::miFilterClick()
{
    const int c = selectedColumn();
    if (c < 0)
        return;
    const AnalysisQueries::Column col = AnalysisQueries::columns(m_shownKind)[c];
    QString preset;
    if (DBGrid->currentRow() >= 0)
        preset = DBGrid->model()->data(DBGrid->currentIndex()).toString();
    TFrmFillter dialog(col.caption, col.field, col.numeric, preset, this);
    if (Prompt::execDialog(&dialog) != QDialog::Accepted || !dialog.item())
        return;
    m_filters.add(*dialog.item());
    refreshPanel();
    run(m_shownKind, true);
}

void TFrmAnalyze::miFilterClearClick()
{
    if (!hasResult())
        return;
    m_filters.clear();
    refreshPanel();
    run(m_shownKind, true);
}

void TFrmAnalyze::miHideClick()
{
    const int c = selectedColumn();
    if (c >= 0)
        DBGrid->setColumnHidden(c, true);
}

void TFrmAnalyze::miShowAllClick()
{
    if (!hasResult())
        return;
    for (int c = 0; c < DBGrid->horizontalHeader()->count(); ++c)
        DBGrid->setColumnHidden(c, false);
}

void TFrmAnalyze::sortBy(bool descending)
{
    const int c = selectedColumn();
    if (c < 0)
        return;
    m_sortField = AnalysisQueries::columns(m_shownKind)[c].field;
    m_descending = descending;
    run(m_shownKind, true);
}

void TFrmAnalyze::miSortAscClick()
{
    sortBy(false);
}

void TFrmAnalyze::miSortDescClick()
{
    sortBy(true);
}

void TFrmAnalyze::sendTo(SendTo target)
{
    if (!hasResult() || !AnalysisQueries::hasRecipients(m_shownKind))
        return;
    const SendAction action = sendActions().value(int(target));
    if (!action) {
        Prompt::info(this, sendCaption(target) + QStringLiteral(" 화면이 이 프로그램에 아직 연결되어 있지 않습니다."));
        return;
    }
    QueryModel &list = *Dm->DmQuery;
    try {
        AnalysisQueries(Dm->db()).openRecipients(list, m_shown);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    if (list.rowCount() == 0) {
        list.closeQuery();
        Prompt::info(this, QStringLiteral("발송을 허용한 고객이 없습니다."));
        return;
    }
    action(this, list);
}

void TFrmAnalyze::miEmailClick()
{
    sendTo(SendTo::Email);
}

void TFrmAnalyze::miMessageClick()
{
    sendTo(SendTo::Message);
}

void TFrmAnalyze::miLabelClick()
{
    sendTo(SendTo::Labels);
}

void TFrmAnalyze::btnSaveClick()
{
    if (hasResult())
        GridOutput::ExportList(this, DBGrid, QString());
}

void TFrmAnalyze::btnPrintClick()
{
    if (hasResult())
        GridOutput::PrintList(this, DBGrid, printTitle());
}

void TFrmAnalyze::done(int result)
{
    saveLayout();
    if (hasResult())
        Dm->QrAnalyze->closeQuery();
    m_shownKind = -1;
    QDialog::done(result);
}
