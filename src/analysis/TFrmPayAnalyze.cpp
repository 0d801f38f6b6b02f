#include "TFrmPayAnalyze.h"
#include "ChartPages.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/AnalysisQueries.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "printing/PagesPreview.h"
#include "widgets/DateField.h"
#include "widgets/FilePrompt.h"
#include "widgets/GridExport.h"
#include "widgets/GridPrint.h"
#include "widgets/OutputProgress.h"
#include "widgets/Prompt.h"
#include "widgets/TFrmPreview.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QProgressDialog>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QLocale>
#include <QValueAxis>
#include <QVBoxLayout>

// The settlement rows as the grid shows them: texts formatted ",0", the
// total row red on yellow.
class SettlementModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setTable(const SettlementTable *t)
    {
        beginResetModel();
        m_t = t;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() || !m_t ? 0 : m_t->rowCount(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() || !m_t ? 0 : m_t->columnCount(); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!m_t || !i.isValid())
            return {};
        const bool total = i.row() == m_t->rowCount() - 1;
        switch (role) {
        case Qt::DisplayRole:
            return m_t->text(i.row(), i.column());
        case Qt::TextAlignmentRole:
            if (total)
                return int(Qt::AlignCenter);
            return int((i.column() < m_t->textColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            return total ? QVariant(QColor(Qt::red)) : QVariant();
        case Qt::BackgroundRole:
            return total ? QVariant(QColor(Qt::yellow)) : QVariant();
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (!m_t || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, o, role);
        if (o == Qt::Horizontal)
            return m_t->headers.value(section);
        return QVariant();
    }

private:
    const SettlementTable *m_t = nullptr;
};

namespace {

GridTable gridOf(const SettlementTable &t)
{
    GridTable g;
    for (int c = 0; c < t.columnCount(); ++c)
        g.columns << GridTable::Column{t.headers[c], c >= t.textColumns};
    g.rows = t.rowCount();
    g.text = [&t](int r, int c) { return t.text(r, c); };
    g.number = [&t](int r, int c) { return t.number(r, c); };
    return g;
}

} // namespace

TFrmPayAnalyze::TFrmPayAnalyze(QWidget *parent)
    : PeriodWindow(QStringLiteral("FrmPayAnalyze"), QStringLiteral("결산 분석"), parent)
{
    auto menuButton = [this](const QString &caption) {
        auto *b = new QToolButton(toolBar);
        b->setText(caption);
        b->setPopupMode(QToolButton::InstantPopup);
        auto *m = new QMenu(b);
        b->setMenu(m);
        toolBar->addWidget(b);
        return m;
    };
    QMenu *save = menuButton(QStringLiteral("저   장"));
    miSaveExcel = save->addAction(QStringLiteral("엑셀파일 저장"), this, &TFrmPayAnalyze::miSaveExcelClick);
    miSaveText = save->addAction(QStringLiteral("텍스트 파일 저장"), this, &TFrmPayAnalyze::miSaveTextClick);
    miSaveChart = save->addAction(QStringLiteral("차트 그림 저장"), this, &TFrmPayAnalyze::miSaveChartClick);
    QMenu *print = menuButton(QStringLiteral("출  력"));
    miPrint = print->addAction(QStringLiteral("인  쇄"), this, &TFrmPayAnalyze::miPrintClick);
    miPrintChart = print->addAction(QStringLiteral("차트 인쇄"), this, &TFrmPayAnalyze::miPrintChartClick);
    btnClose = toolBar->addAction(QStringLiteral("닫기"), this, &QDialog::reject);

    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->setPlaceholderText(QStringLiteral("선택하세요"));
    for (int k = 0; k < AnalysisQueries::settlementCount(); ++k)
        cbKind->addItem(AnalysisQueries::settlementCaption(k));
    cbKind->setCurrentIndex(-1);
    cbKind->setMinimumContentsLength(14);
    connect(cbKind, &QComboBox::activated, this, [this](int k) { runKind(k); });

    makePeriod(sDate, eDate, DateText(Clock::today()));

    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("기간"), this));
    header->addWidget(sDate);
    header->addWidget(new QLabel(QStringLiteral("~"), this));
    header->addWidget(eDate);
    header->addSpacing(12);
    header->addWidget(new QLabel(QStringLiteral("결산 종류"), this));
    header->addWidget(cbKind);
    header->addStretch(1);

    m_model = new SettlementModel(this);
    StringGrid = new QTableView(this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setModel(m_model);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->verticalHeader()->setDefaultSectionSize(StringGrid->fontMetrics().height() + 6);
    StringGrid->verticalHeader()->hide();

    ChartView = new QChartView(this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumWidth(360);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(StringGrid);
    split->addWidget(ChartView);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *v = new QVBoxLayout(this);
    v->addWidget(toolBar);
    v->addLayout(header);
    v->addWidget(split, 1);
    resize(1200, 700);
}

TFrmPayAnalyze::~TFrmPayAnalyze()
{
    m_model->setTable(nullptr);
}

QChart *TFrmPayAnalyze::chart() const
{
    return ChartView->chart();
}

bool TFrmPayAnalyze::runKind(int kind)
{
    if (kind < 0 || kind >= AnalysisQueries::settlementCount())
        return false;
    QString from, to;
    if (AnalysisQueries::settlementHasPeriod(kind)) {
        if (!sDate->isValidDate() || !eDate->isValidDate()) {
            Prompt::error(this, QStringLiteral("기간을 YYYY-MM-DD 형식으로 바르게 입력하세요."));
            return false;
        }
        from = sDate->dateText().trimmed();
        to = eDate->dateText().trimmed();
    }
    SettlementTable t;
    try {
        // Over years of transactions the totals take a moment: say so.
        std::unique_ptr<QProgressDialog> wait;
        if (AnalysisQueries::settlementHasPeriod(kind) && ParseDateText(from).daysTo(ParseDateText(to)) > 92) {
            wait = std::make_unique<QProgressDialog>(QStringLiteral("자료를 읽는 중입니다. 잠시 기다려 주세요..."), QString(), 0, 0, this);
            wait->setObjectName(QStringLiteral("WaitNotice"));
            wait->setCancelButton(nullptr);
            wait->setWindowModality(Qt::WindowModal);
            wait->setMinimumDuration(0);
            wait->show();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        t = Settlement::run(Dm->db(), kind, from, to);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    StringGrid->clearSpans();
    m_model->setTable(nullptr);
    m_table = std::move(t);
    m_model->setTable(&m_table);
    if (m_table.totalSpan > 1)
        StringGrid->setSpan(m_table.rowCount() - 1, 0, 1, m_table.totalSpan);
    StringGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid->resizeColumnsToContents();
    m_chartData = SettlementChart::of(m_table);
    showChart();
    cbKind->setCurrentIndex(kind);
    return true;
}

void TFrmPayAnalyze::showChart()
{
    auto *c = new QChart;
    c->setTitle(m_chartData.title);
    c->legend()->setAlignment(Qt::AlignBottom);
    // Won on the axis with thousands separators, like the grid beside it.
    c->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    c->setLocalizeNumbers(true);
    const SettlementChart &d = m_chartData;
    double lo = 0, hi = 0;
    for (const SettlementChart::Series &s : d.series)
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    auto valueAxis = [&](Qt::Alignment where) {
        auto *y = new QValueAxis;
        y->setLabelFormat(QStringLiteral("%.0f"));
        y->setRange(lo, hi > lo ? hi * 1.05 : lo + 1);
        y->applyNiceNumbers();
        c->addAxis(y, where);
        return y;
    };
    switch (d.shape) {
    case SettlementChart::Shape::None:
        break;
    case SettlementChart::Shape::Lines: {
        auto *x = new QDateTimeAxis;
        x->setFormat(QStringLiteral("MM-dd"));
        x->setTickCount(std::min<int>(8, std::max<int>(2, d.categories.size())));
        c->addAxis(x, Qt::AlignBottom);
        QValueAxis *y = valueAxis(Qt::AlignLeft);
        QDateTime first, last;
        for (const SettlementChart::Series &s : d.series) {
            auto *line = new QLineSeries;
            line->setName(s.name);
            for (int i = 0; i < s.values.size(); ++i) {
                const QDateTime at(ParseDateText(d.categories[i]), QTime(0, 0));
                if (!first.isValid() || at < first)
                    first = at;
                if (!last.isValid() || at > last)
                    last = at;
                line->append(double(at.toMSecsSinceEpoch()), s.values[i]);
            }
            line->setPointsVisible(s.values.size() < 40);
            c->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
        if (first.isValid())
            x->setRange(first, last > first ? last : first.addDays(1));
        break;
    }
    case SettlementChart::Shape::Bars:
    case SettlementChart::Shape::TopBars: {
        const bool top = d.shape == SettlementChart::Shape::TopBars;
        QAbstractBarSeries *bars = top ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                       : static_cast<QAbstractBarSeries *>(new QBarSeries);
        QStringList categories = d.categories;
        for (const SettlementChart::Series &s : d.series) {
            auto *set = new QBarSet(s.name);
            QList<double> values = s.values;
            // The largest at the top of a ranking.
            if (top)
                std::reverse(values.begin(), values.end());
            for (double v : values)
                *set << v;
            bars->append(set);
        }
        if (top)
            std::reverse(categories.begin(), categories.end());
        c->addSeries(bars);
        auto *cat = new QBarCategoryAxis;
        cat->append(categories);
        c->addAxis(cat, top ? Qt::AlignLeft : Qt::AlignBottom);
        QValueAxis *y = valueAxis(top ? Qt::AlignBottom : Qt::AlignLeft);
        bars->attachAxis(cat);
        bars->attachAxis(y);
        if (top)
            c->legend()->hide();
        break;
    }
    }
    QChart *old = ChartView->chart();
    ChartView->setChart(c);
    delete old;
}

QString TFrmPayAnalyze::askFileName(const QString &filter, const QString &title)
{
    FileQuestion q;
    q.title = title;
    q.filter = filter;
    return AskForFile(this, q);
}

void TFrmPayAnalyze::saveGrid(GridExport::Format format, const QString &filter, const QString &title)
{
    if (!hasResult())
        return;
    const QString typed = askFileName(filter, title);
    if (typed.isEmpty())
        return;
    // The name typed decides the format; the menu's kind serves a bare name.
    const GridExport::Format as = GridExport::formatForName(typed, format);
    OutputProgress progress(this, QStringLiteral("파일로 저장하는 중입니다..."));
    const GridExport::Result r = GridExport::write(gridOf(m_table), GridExport::withExtension(typed, as), as, progress.callback());
    progress.finish(); // gone before the message, not left at 100% over it
    if (r.cancelled)
        return;
    if (!r.ok) {
        Prompt::error(this, r.message);
        return;
    }
    Prompt::info(this, QStringLiteral("저장이 완료되었습니다."));
}

void TFrmPayAnalyze::miSaveExcelClick()
{
    saveGrid(GridExport::Format::Xlsx, QStringLiteral("엑셀 파일 (*.xlsx)"), QStringLiteral("엑셀파일 저장"));
}

void TFrmPayAnalyze::miSaveTextClick()
{
    saveGrid(GridExport::Format::Text, QStringLiteral("텍스트 파일 (*.txt)"), QStringLiteral("텍스트 파일 저장"));
}

void TFrmPayAnalyze::miSaveChartClick()
{
    if (!hasResult())
        return;
    QString name = askFileName(QStringLiteral("PNG 그림 (*.png)"), QStringLiteral("차트 그림 저장"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        name += QStringLiteral(".png");
    // The picture appears whole or not at all.
    QSaveFile file(name);
    const QImage image = ChartPages::renderChart(chart(), QSize(1600, 1000));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        Prompt::error(this, QStringLiteral("차트 그림을 저장하지 못했습니다.\r\r%1").arg(file.errorString()));
        return;
    }
    Prompt::info(this, QStringLiteral("저장이 완료되었습니다."));
}

void TFrmPayAnalyze::miPrintClick()
{
    if (!hasResult())
        return;
    GridPrint print(gridOf(m_table), m_table.caption, Clock::today());
    {
        OutputProgress progress(this, QStringLiteral("인쇄할 쪽을 나누는 중입니다..."));
        if (!print.layout(progress.callback()))
            return;
    }
    TFrmPreview preview(print, this);
    Prompt::execDialog(&preview);
}

void TFrmPayAnalyze::miPrintChartClick()
{
    if (!hasResult() || m_chartData.shape == SettlementChart::Shape::None)
        return;
    QString title = m_table.caption;
    if (AnalysisQueries::settlementHasPeriod(m_table.kind))
        title += QStringLiteral(" [") + sDate->dateText() + QStringLiteral("~") + eDate->dateText() + QStringLiteral("]");
    ChartPages pages(title, ChartPages::renderChart(chart()), GridPrint::printedLine(Clock::today()));
    PagesPreview preview(pages);
    TFrmPreview dialog(preview, this);
    Prompt::execDialog(&dialog);
}
