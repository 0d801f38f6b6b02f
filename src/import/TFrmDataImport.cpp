/*
 * A three-page dialog that reads the first sheet of a spreadsheet or CSV file, lets the user pick
 * a program field for each of the file's columns, previews the planned rows and the refused rows,
 * and then imports them after backing up the data folder. Control runs through btnNextClick. On
 * page 0, readFile fills m_sheet and the mapping grid. On page 1, makePlan checks the choices,
 * builds m_plan with a DataImport job and fills both preview grids. On page 2, runImport backs up
 * and then runs a new DataImport job on m_sheet with the grid's current mapping. m_done locks Back
 * and Next once an import succeeds, and btnSaveRefusedClick writes the refused rows out from
 * m_plan.
 */
#include "TFrmDataImport.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"
#include "customers/CustomerService.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "widgets/GridExport.h"
#include "widgets/Prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Upper limit on the rows put into the preview grid; fillPreview notes in the summary when the
// plan holds more rows than this.
constexpr int kPreviewRows = 200;

// Read-only table that selects whole rows, with each row's height set to the font height plus 8
// pixels of padding.
QTableWidget *grid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
    g->horizontalHeader()->setHighlightSections(false);
    return g;
}

// The tooltip repeats the full text, so the whole value of a cell cut off by a narrow column can
// be read by hovering.
QTableWidgetItem *item(const QString &text)
{
    auto *i = new QTableWidgetItem(text);
    i->setToolTip(text);
    return i;
}

// Bools show as 예/아니오. A double with no fractional part goes through FormatMoney (1500.0 as money
// text), and any other double keeps 15 significant digits (12.5 stays "12.5"). Every other type
// uses its own toString.
QString shown(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("예") : QStringLiteral("아니오");
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return d == std::floor(d) ? FormatMoney(d) : QString::number(d, 'g', 15);
    }
    return v.toString();
}

} // namespace

// The three pages go into the QStackedWidget in order, so their indexes 0, 1 and 2 match the steps
// array in showPage and the switch in btnNextClick.
TFrmDataImport::TFrmDataImport(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDataImport"));
    setWindowTitle(QStringLiteral("자료 가져오기"));
    resize(980, 620);
    auto *top = new QVBoxLayout(this);
    lbStep = new QLabel(this);
    lbStep->setObjectName(QStringLiteral("lbStep"));
    QFont bold = lbStep->font();
    bold.setBold(true);
    lbStep->setFont(bold);
    top->addWidget(lbStep);

    pages = new QStackedWidget(this);
    top->addWidget(pages, 1);

    // 1. The file and what it holds.
    auto *filePage = new QWidget(pages);
    auto *form = new QFormLayout(filePage);
    auto *fileRow = new QHBoxLayout;
    edFile = new QLineEdit(filePage);
    edFile->setObjectName(QStringLiteral("edFile"));
    edFile->setPlaceholderText(QStringLiteral("엑셀(.xlsx, .xls) 또는 CSV 파일"));
    btnBrowse = new QPushButton(QStringLiteral("찾기(&F)..."), filePage);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    fileRow->addWidget(edFile, 1);
    fileRow->addWidget(btnBrowse);
    auto *fileLabel = new QLabel(QStringLiteral("파일(&P)"), filePage);
    fileLabel->setBuddy(edFile);
    form->addRow(fileLabel, fileRow);
    cbKind = new QComboBox(filePage);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    // Each entry stores the kind as an int, which kind() reads back and casts to ImportKind.
    for (ImportKind k : {ImportKind::Customers, ImportKind::Products, ImportKind::Suppliers, ImportKind::Balances})
        cbKind->addItem(ImportRules::kindName(k), int(k));
    auto *kindLabel = new QLabel(QStringLiteral("자료 종류(&K)"), filePage);
    kindLabel->setBuddy(cbKind);
    form->addRow(kindLabel, cbKind);
    auto *hint = new QLabel(QStringLiteral("첫 줄은 열 이름(성명, 휴대폰, 생일 ...)이어야 합니다. 입고처를 먼저, 그다음 상품과 고객, "
                                           "마지막으로 미수금/적립금 이월을 가져오세요.\n가져오기 전에 자료를 자동으로 백업하고, "
                                           "가져오기는 한 번에 모두 기록되거나 하나도 기록되지 않습니다."),
                           filePage);
    hint->setWordWrap(true);
    form->addRow(QString(), hint);
    pages->addWidget(filePage);

    // 2. The file's columns beside the program's fields.
    auto *mapPage = new QWidget(pages);
    auto *mapLayout = new QVBoxLayout(mapPage);
    lbFileInfo = new QLabel(mapPage);
    lbFileInfo->setObjectName(QStringLiteral("lbFileInfo"));
    mapLayout->addWidget(lbFileInfo);
    gridMap = grid(mapPage, "gridMap");
    gridMap->setColumnCount(3);
    gridMap->setHorizontalHeaderLabels({QStringLiteral("파일의 열"), QStringLiteral("첫 행의 값"), QStringLiteral("프로그램 항목")});
    // This overrides the whole-row selection set by grid(), so a single cell can be selected on
    // the mapping page.
    gridMap->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab goes from one field choice to the next; arrows change a choice.
    gridMap->setTabKeyNavigation(false);
    // The grid never takes focus itself, so Tab moves between the combo boxes placed in its third
    // column.
    gridMap->setFocusPolicy(Qt::NoFocus);
    gridMap->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    gridMap->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gridMap->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
    gridMap->setColumnWidth(0, 220);
    gridMap->setColumnWidth(2, 220);
    mapLayout->addWidget(gridMap, 1);
    auto *dateRow = new QHBoxLayout;
    auto *dateLabel = new QLabel(QStringLiteral("이월 기준일(&D)"), mapPage);
    edDate = new QLineEdit(mapPage);
    edDate->setObjectName(QStringLiteral("edDate"));
    // The mask only fixes the shape of the text as digits in 0000-00-00. Whether it is a real date
    // is checked in makePlan with IsValidDateText.
    edDate->setInputMask(QStringLiteral("0000-00-00"));
    edDate->setText(DateText(Clock::today()));
    edDate->setMaximumWidth(edDate->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 24);
    dateLabel->setBuddy(edDate);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(edDate);
    dateRow->addStretch(1);
    mapLayout->addLayout(dateRow);
    // readFile finds this label by this name, to show or hide it together with edDate.
    dateLabel->setObjectName(QStringLiteral("lbDate"));
    pages->addWidget(mapPage);

    // 3. The rows as they will be stored, the rows refused, the import.
    auto *previewPage = new QWidget(pages);
    auto *pv = new QVBoxLayout(previewPage);
    lbSummary = new QLabel(previewPage);
    lbSummary->setObjectName(QStringLiteral("lbSummary"));
    pv->addWidget(lbSummary);
    tabs = new QTabWidget(previewPage);
    gridPreview = grid(tabs, "gridPreview");
    gridRefused = grid(tabs, "gridRefused");
    // The file's own row numbers are shown; the grid's would differ.
    gridPreview->verticalHeader()->hide();
    gridRefused->verticalHeader()->hide();
    gridRefused->setWordWrap(true);
    tabs->addTab(gridPreview, QStringLiteral("가져올 자료"));
    tabs->addTab(gridRefused, QStringLiteral("받지 않는 행"));
    pv->addWidget(tabs, 1);
    auto *progressRow = new QHBoxLayout;
    progress = new QProgressBar(previewPage);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setValue(0);
    lbProgress = new QLabel(previewPage);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    // The label is kept wide enough for a count as large as "100,000 / 100,000 행", so the progress
    // bar does not shift as the numbers grow.
    lbProgress->setMinimumWidth(lbProgress->fontMetrics().horizontalAdvance(QStringLiteral("100,000 / 100,000 행")) + 8);
    btnSaveRefused = new QPushButton(QStringLiteral("받지 않는 행 저장(&S)..."), previewPage);
    btnSaveRefused->setObjectName(QStringLiteral("btnSaveRefused"));
    progressRow->addWidget(progress, 1);
    progressRow->addWidget(lbProgress);
    progressRow->addWidget(btnSaveRefused);
    pv->addLayout(progressRow);
    pages->addWidget(previewPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnBack = new QPushButton(QStringLiteral("< 이전(&B)"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {btnBack, btnNext, btnClose}) {
        // With autoDefault off on all three buttons, only btnNext is the default, so Enter moves
        // the wizard forward.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnNext->setDefault(true);
    top->addLayout(buttons);

    connect(btnBrowse, &QPushButton::clicked, this, &TFrmDataImport::btnBrowseClick);
    connect(btnNext, &QPushButton::clicked, this, &TFrmDataImport::btnNextClick);
    connect(btnBack, &QPushButton::clicked, this, &TFrmDataImport::btnBackClick);
    connect(btnSaveRefused, &QPushButton::clicked, this, &TFrmDataImport::btnSaveRefusedClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    showPage(0);
}

int TFrmDataImport::page() const
{
    return pages->currentIndex();
}

ImportKind TFrmDataImport::kind() const
{
    return ImportKind(cbKind->currentData().toInt());
}

// p indexes the three-entry steps array, so it must be 0, 1 or 2. After a successful import
// (m_done), Back and Next stay disabled so the same import cannot be run twice. Saving refused
// rows is enabled only on the preview page, and only when there are refused rows.
void TFrmDataImport::showPage(int p)
{
    pages->setCurrentIndex(p);
    static const char *steps[] = {"1단계: 파일과 자료 종류를 고르세요.",
                                  "2단계: 파일의 열마다 들어갈 프로그램 항목을 확인하세요.",
                                  "3단계: 저장될 모습과 받지 않는 행을 확인하고 가져오세요."};
    lbStep->setText(QString::fromUtf8(steps[p]));
    btnBack->setEnabled(p > 0 && !m_done);
    btnNext->setText(p == 2 ? QStringLiteral("가져오기(&I)") : QStringLiteral("다음(&N) >"));
    btnNext->setEnabled(!m_done);
    btnSaveRefused->setEnabled(p == 2 && !m_plan.refused.isEmpty());
    if (p == 0)
        edFile->setFocus();
    else if (p == 1) {
        // cellWidget returns null when the mapping grid has no rows, and then no focus is set.
        if (QWidget *first = gridMap->cellWidget(0, 2))
            first->setFocus();
    } else
        btnNext->setFocus();
}

void TFrmDataImport::btnBrowseClick()
{
    QFileDialog dialog(this, QStringLiteral("가져올 파일"), QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("엑셀, CSV 파일 (*.xlsx *.xls *.csv *.txt)"), QStringLiteral("모든 파일 (*)")});
    // If the dialog is cancelled or nothing is selected, edFile keeps its old text.
    if (Prompt::execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The path is shown with native separators; readFile converts it back with
    // fromNativeSeparators before reading.
    edFile->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    cbKind->setFocus();
}

// Returns true only when the file exists, is read without error and has at least one data row. On
// false, btnNextClick stays on page 0. On success it fills the file info, rebuilds the mapping
// grid for the current kind and shows the date field only for balances.
bool TFrmDataImport::readFile()
{
    const QString path = edFile->text().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Prompt::error(this, path.isEmpty() ? QStringLiteral("가져올 파일을 고르세요.")
                                           : QStringLiteral("파일이 없습니다.\r\r%1").arg(path));
        edFile->setFocus();
        return false;
    }
    {
        // The scope closes right after the read, so the busy cursor ends before any error box
        // appears.
        BusyCursor busy; // a large workbook takes a few seconds
        m_sheet = SheetReader::read(QDir::fromNativeSeparators(path));
    }
    if (!m_sheet.ok()) {
        Prompt::error(this, m_sheet.error);
        return false;
    }
    if (m_sheet.rows.isEmpty()) {
        Prompt::error(this, QStringLiteral("파일에 가져올 행이 없습니다.\r\r첫 줄은 열 이름, 그 아래에 자료가 있어야 합니다."));
        return false;
    }
    // For example "고객.csv — 120행, 5열", with the encoding added for CSV files.
    QString info = QStringLiteral("%1 — %2행, %3열").arg(QFileInfo(path).fileName()).arg(m_sheet.rows.size()).arg(m_sheet.header.size());
    if (!m_sheet.encoding.isEmpty())
        info += QStringLiteral(" — 문자 인코딩: %1").arg(m_sheet.encoding);
    lbFileInfo->setText(info);
    // The remembered mapping is looked up by kind and header row. The grid is rebuilt each time
    // page 0 is passed, so going back and changing the kind refills every combo box with that
    // kind's fields.
    fillMapping(DataImport::rememberedMapping(TamvoIni(AppPaths::programDir()), kind(), m_sheet.header));
    const bool balances = kind() == ImportKind::Balances;
    edDate->setVisible(balances);
    // This relies on the "lbDate" object name set in the constructor; findChild would return null
    // without it.
    findChild<QLabel *>(QStringLiteral("lbDate"))->setVisible(balances);
    return true;
}

// Builds one grid row per header column. Column 0 holds the header, or "(n열)" when the header is
// blank. Column 1 holds the first data row's value, which is empty when that row is shorter.
// Column 2 holds a combo box of this kind's fields.
void TFrmDataImport::fillMapping(const QStringList &mapping)
{
    gridMap->setRowCount(int(m_sheet.header.size()));
    for (int c = 0; c < m_sheet.header.size(); ++c) {
        const QString head = m_sheet.header[c].isEmpty() ? QStringLiteral("(%1열)").arg(c + 1) : m_sheet.header[c];
        gridMap->setItem(c, 0, item(head));
        gridMap->setItem(c, 1, item(m_sheet.rows.first().cells.value(c)));
        auto *box = new QComboBox(gridMap);
        // The first entry carries an empty field name, which mapping() reports as "not imported".
        box->addItem(QStringLiteral("(가져오지 않음)"), QString());
        for (const ImportField &f : ImportRules::fields(kind()))
            box->addItem(f.required ? f.label + QStringLiteral(" *") : f.label, f.field);
        // findData returns -1 for a field not in this kind's list, and qMax turns that into entry
        // 0, "not imported".
        box->setCurrentIndex(qMax(0, box->findData(mapping.value(c))));
        gridMap->setCellWidget(c, 2, box);
    }
}

// Returns one entry per file column in header order, with an empty string for columns that are not
// imported or have no combo box.
QStringList TFrmDataImport::mapping() const
{
    QStringList r;
    for (int c = 0; c < gridMap->rowCount(); ++c) {
        const auto *box = qobject_cast<QComboBox *>(gridMap->cellWidget(c, 2));
        r << (box ? box->currentData().toString() : QString());
    }
    return r;
}

// Stops on a duplicated field, or on a bad opening date for balances; otherwise builds m_plan and
// remembers the mapping. Returns true only when the plan is valid.
bool TFrmDataImport::makePlan()
{
    const QStringList m = mapping();
    for (int c = 0; c < m.size(); ++c)
        if (!m[c].isEmpty() && m.indexOf(m[c]) != c) {
            Prompt::error(this, QStringLiteral("'%1' 항목을 두 열에 골랐습니다.\r\r%2행과 %3행 가운데 하나만 고르세요.")
                                    .arg(DataImport::previewLabel(kind(), m[c]))
                                    .arg(m.indexOf(m[c]) + 1)
                                    .arg(c + 1));
            if (QWidget *box = gridMap->cellWidget(c, 2))
                box->setFocus();
            return false;
        }
    if (kind() == ImportKind::Balances && !IsValidDateText(edDate->text())) {
        Prompt::error(this, QStringLiteral("이월 기준일이 올바른 날짜가 아닙니다.\r\r입력한 날짜: %1").arg(edDate->text()));
        edDate->setFocus();
        return false;
    }
    // The job is set up the same way as in runImport: today's date, the read end from setup, and
    // the opening date.
    DataImport job(Dm->db(), kind());
    job.setToday(Clock::today());
    job.setReadEnd(CustomerService::readEnd(Dm->setupValue(QStringLiteral("ReadEnd"))));
    job.setOpeningDate(edDate->text());
    {
        BusyCursor busy;
        m_plan = job.plan(m_sheet, m);
    }
    if (!m_plan.ok()) {
        Prompt::error(this, m_plan.error);
        return false;
    }
    // The mapping is saved only after a valid plan, so a failed plan does not overwrite the
    // remembered choices.
    IniFile ini = TamvoIni(AppPaths::programDir());
    DataImport::rememberMapping(ini, kind(), m_sheet.header, m);
    fillPreview();
    return true;
}

// Only the preview fields that have a non-empty value in at least one planned row become columns,
// after a first column with the file's row number. The first kPreviewRows rows are listed.
void TFrmDataImport::fillPreview()
{
    const QStringList fields = DataImport::previewFields(kind());
    QStringList used;
    for (const QString &f : fields)
        for (const ImportRow &r : m_plan.rows)
            if (r.values.contains(f) && !r.values.value(f).toString().isEmpty()) {
                used << f;
                break;
            }
    gridPreview->clear();
    gridPreview->setColumnCount(int(used.size()) + 1);
    QStringList labels{QStringLiteral("행")};
    for (const QString &f : used)
        labels << DataImport::previewLabel(kind(), f);
    gridPreview->setHorizontalHeaderLabels(labels);
    const int shownRows = int(qMin<qsizetype>(kPreviewRows, m_plan.rows.size()));
    gridPreview->setRowCount(shownRows);
    for (int r = 0; r < shownRows; ++r) {
        gridPreview->setItem(r, 0, item(QString::number(m_plan.rows[r].line)));
        for (int c = 0; c < used.size(); ++c)
            gridPreview->setItem(r, c + 1, item(shown(m_plan.rows[r].values.value(used[c]))));
    }
    gridPreview->resizeColumnsToContents();

    gridRefused->clear();
    // Refused rows show the row number, the reasons, then the file's own columns. Cells beyond the
    // header's width are not shown.
    gridRefused->setColumnCount(int(m_sheet.header.size()) + 2);
    QStringList refusedLabels{QStringLiteral("행"), QStringLiteral("받지 않는 까닭")};
    refusedLabels << m_sheet.header;
    gridRefused->setHorizontalHeaderLabels(refusedLabels);
    gridRefused->setRowCount(int(m_plan.refused.size()));
    for (int r = 0; r < m_plan.refused.size(); ++r) {
        const RefusedRow &row = m_plan.refused[r];
        gridRefused->setItem(r, 0, item(QString::number(row.line)));
        // Reasons joined with " / " are split so that each one goes on its own line in the wrapped
        // cell.
        gridRefused->setItem(r, 1, item(QString(row.reason).replace(QStringLiteral(" / "), QStringLiteral("\n"))));
        for (int c = 0; c < row.cells.size() && c < m_sheet.header.size(); ++c)
            gridRefused->setItem(r, c + 2, item(row.cells[c]));
    }
    gridRefused->resizeColumnsToContents();
    // The reason column is limited to 420 pixels, so a long reason wraps instead of widening the
    // grid.
    gridRefused->setColumnWidth(1, qMin(gridRefused->columnWidth(1), 420));
    // Every reason of a row on its own line (a long list keeps one line a row).
    if (m_plan.refused.size() <= 2000)
        gridRefused->resizeRowsToContents();

    // For example: "고객: 가져올 행 300개 (새 번호 12개), 받지 않는 행 3개 — 처음 200행만 보입니다."
    QString summary = QStringLiteral("%1: 가져올 행 %2개").arg(ImportRules::kindName(kind())).arg(m_plan.rows.size());
    if (m_plan.newKeys)
        summary += QStringLiteral(" (새 번호 %1개)").arg(m_plan.newKeys);
    summary += QStringLiteral(", 받지 않는 행 %1개").arg(m_plan.refused.size());
    if (m_plan.skipped)
        summary += QStringLiteral(", 이월할 금액이 없는 행 %1개").arg(m_plan.skipped);
    if (m_plan.rows.size() > kPreviewRows)
        summary += QStringLiteral(" — 처음 %1행만 보입니다.").arg(kPreviewRows);
    lbSummary->setText(summary);
    tabs->setTabText(0, QStringLiteral("가져올 자료 (%1)").arg(m_plan.rows.size()));
    tabs->setTabText(1, QStringLiteral("받지 않는 행 (%1)").arg(m_plan.refused.size()));
    // The refused tab opens first only when nothing can be imported but some rows were refused.
    tabs->setCurrentIndex(m_plan.rows.isEmpty() && !m_plan.refused.isEmpty() ? 1 : 0);
    // qMax keeps the range at least 0..1 when there are no rows; a 0..0 range would make
    // QProgressBar show a busy indicator.
    progress->setRange(0, qMax(1, int(m_plan.rows.size())));
    progress->setValue(0);
    lbProgress->setText(QStringLiteral("0 / %1 행").arg(m_plan.rows.size()));
}

// The page advances only when that page's step returns true; on the last page, the step is the
// import itself.
void TFrmDataImport::btnNextClick()
{
    if (m_done)
        return;
    switch (page()) {
    case 0:
        if (readFile())
            showPage(1);
        break;
    case 1:
        if (makePlan())
            showPage(2);
        break;
    default:
        runImport();
        break;
    }
}

void TFrmDataImport::btnBackClick()
{
    if (page() > 0 && !m_done)
        showPage(page() - 1);
}

// The order is: confirm, disable navigation, back up, then import. If the backup fails, nothing is
// imported, and showPage(2) enables the buttons again because m_done is still false.
void TFrmDataImport::runImport()
{
    if (m_plan.rows.isEmpty()) {
        Prompt::error(this, QStringLiteral("가져올 수 있는 행이 없습니다.\r\r받지 않는 행의 까닭을 확인하세요."));
        return;
    }
    QString question = QStringLiteral("%1 %2행을 가져옵니다.").arg(ImportRules::kindName(kind())).arg(m_plan.rows.size());
    if (!m_plan.refused.isEmpty())
        question += QStringLiteral("\r받지 않는 행 %1개는 가져오지 않습니다.").arg(m_plan.refused.size());
    question += QStringLiteral("\r\r가져오기 전에 지금 자료를 백업합니다. 계속할까요?");
    if (!Prompt::confirm(this, question))
        return;
    btnNext->setEnabled(false);
    btnBack->setEnabled(false);
    lbProgress->setText(QStringLiteral("백업 중..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The backup archive is named from today's date.
    const ArchiveResult backup = ArchiveDataFolder(SafetyArchiveName(Clock::today()));
    if (!backup.ok) {
        QApplication::restoreOverrideCursor();
        showPage(2);
        Prompt::error(this, backup.error + QStringLiteral("\r\r백업하지 못해 가져오지 않았습니다."));
        return;
    }
    DataImport job(Dm->db(), kind());
    job.setToday(Clock::today());
    job.setReadEnd(CustomerService::readEnd(Dm->setupValue(QStringLiteral("ReadEnd"))));
    job.setOpeningDate(edDate->text());
    // The callback always returns true. processEvents without user input repaints the progress bar
    // and label, but does not let clicks through while the import runs.
    const ImportResult r = job.run(m_sheet, mapping(), [this](int done, int total) {
        progress->setRange(0, qMax(1, total));
        progress->setValue(done);
        lbProgress->setText(QStringLiteral("%1 / %2 행").arg(FormatMoney(done), FormatMoney(total)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        showPage(2);
        Prompt::error(this, r.message);
        return;
    }
    // m_done is set only after a successful run, so the showPage(2) that follows disables Back and
    // Next for good.
    m_done = true;
    showPage(2);
    btnClose->setFocus();
    QString done = QStringLiteral("%1 %2행을 가져왔습니다.\r\r백업: %3")
                       .arg(ImportRules::kindName(kind()))
                       .arg(r.imported)
                       .arg(QDir::toNativeSeparators(backup.archivePath));
    if (r.refused)
        done += QStringLiteral("\r\r받지 않은 행 %1개는 '받지 않는 행 저장'으로 파일에 저장해 고친 뒤 다시 가져오세요.").arg(r.refused);
    Prompt::info(this, done);
}

// The save format comes from the chosen filter unless the typed file name says otherwise;
// withExtension then makes sure the name ends to match that format.
void TFrmDataImport::btnSaveRefusedClick()
{
    if (m_plan.refused.isEmpty())
        return;
    QFileDialog dialog(this, QStringLiteral("받지 않는 행 저장"), QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Excel 통합 문서 (*.xlsx)"), QStringLiteral("CSV (쉼표로 분리) (*.csv)")});
    dialog.selectFile(QStringLiteral("받지않은행"));
    if (Prompt::execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const GridExport::Format chosen =
        dialog.selectedNameFilter().contains(QStringLiteral("csv")) ? GridExport::Format::Csv : GridExport::Format::Xlsx;
    const GridExport::Format format = GridExport::formatForName(dialog.selectedFiles().constFirst(), chosen);
    const QString name = GridExport::withExtension(dialog.selectedFiles().constFirst(), format);
    // The file's own columns first, so the fixed file maps as before; the
    // reason and the row number after them.
    GridTable t;
    for (const QString &h : m_sheet.header)
        t.columns << GridTable::Column{h, false};
    t.columns << GridTable::Column{ImportRules::refusedReasonCaption(), false}
              << GridTable::Column{ImportRules::refusedLineCaption(), false};
    // The refused list is copied and captured by value, so t.text does not read m_plan while the
    // file is being written.
    const QList<RefusedRow> rows = m_plan.refused;
    const int width = int(m_sheet.header.size());
    t.rows = int(rows.size());
    // For a header of 3 columns: c 0 to 2 give the file's cells (empty for a short row), c = 3
    // gives the reason and c = 4 gives the row number.
    t.text = [rows, width](int r, int c) {
        if (c < width)
            return rows[r].cells.value(c);
        return c == width ? rows[r].reason : QString::number(rows[r].line);
    };
    // No cell is given a numeric value; every column is supplied only through t.text.
    t.number = [](int, int) { return QVariant(); };
    const GridExport::Result w = GridExport::write(t, name, format);
    // On a write error, the message from GridExport is shown and no success notice follows.
    if (!w.ok) {
        Prompt::error(this, w.message);
        return;
    }
    Prompt::info(this, QStringLiteral("받지 않는 행 %1개를 저장했습니다.\r\r%2").arg(rows.size()).arg(QDir::toNativeSeparators(name)));
}
