#include "TFrmPreview.h"
#include "FilePrompt.h"
#include "GridPrint.h"
#include "OutputProgress.h"
#include "Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TFrmPreview::TFrmPreview(PreviewSource &pages, QWidget *parent)
    : QDialog(parent), m_pages(pages), m_grid(dynamic_cast<GridPrint *>(&pages))
{
    setWindowTitle(QStringLiteral("인쇄 미리보기"));
    auto *top = new QHBoxLayout;
    const struct
    {
        const char *caption;
        void (TFrmPreview::*slot)();
    } buttons[] = {{"이전", &TFrmPreview::btnPrevClick},
                   {"다음", &TFrmPreview::btnNextClick},
                   {"설정", &TFrmPreview::btnSetupClick},
                   {"인쇄", &TFrmPreview::btnPrintClick},
                   {"PDF 저장", nullptr},
                   {"닫기", nullptr}};
    for (const auto &b : buttons) {
        auto *btn = new QPushButton(QString::fromUtf8(b.caption), this);
        btn->setAutoDefault(false);
        if (b.slot)
            connect(btn, &QPushButton::clicked, this, b.slot);
        top->addWidget(btn);
        m_buttons << btn;
    }
    m_buttons[2]->setEnabled(m_grid != nullptr);
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { btnPdfClick(); });
    connect(m_buttons[5], &QPushButton::clicked, this, &QDialog::reject);
    m_pageLabel = new QLabel(QStringLiteral("Page : 1"), this);
    top->addSpacing(16);
    top->addWidget(m_pageLabel);
    top->addStretch(1);

    m_sheet = new QLabel;
    m_sheet->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_sheet);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(m_scroll, 1);
    // As big as the screen allows, a whole sheet in view.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    resize(fittedSize(screen ? screen->availableGeometry().size() : QSize(1366, 768), m_pages.pageLayout()));
    showPage();
}

QSize TFrmPreview::fittedSize(const QSize &available, const QPageLayout &page)
{
    const QSizeF sheet = page.fullRectPoints().size();
    const int height = std::max(400, int(available.height() * 0.92));
    const double ratio = sheet.height() > 0 ? sheet.width() / sheet.height() : 0.75;
    // The buttons' row and the frame take about 90 pixels of the height.
    const int width = int((height - 90) * ratio) + 60;
    const int widest = std::max(320, int(available.width() * 0.95));
    return QSize(std::clamp(width, std::min(640, widest), widest), height);
}

void TFrmPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_sheet && isVisible())
        showPage();
}

// Drawn again once the window has its size: the sheet drawn in the
// constructor saw a viewport not yet laid out (and a list may have turned
// to landscape since).
void TFrmPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_sheet)
        showPage();
}

QPushButton *TFrmPreview::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

bool TFrmPreview::ensureLaidOut()
{
    OutputProgress progress(this, QStringLiteral("인쇄할 쪽을 나누는 중입니다..."));
    return m_pages.layout(progress.callback());
}

void TFrmPreview::showPage()
{
    const int pages = m_pages.pageCount();
    m_page = std::clamp(m_page, 1, pages);
    m_pageLabel->setText(QStringLiteral("Page : %1").arg(m_page));
    m_buttons[0]->setEnabled(m_page > 1);
    m_buttons[1]->setEnabled(m_page < pages);
    // The whole sheet in view: as wide as the window allows and no taller
    // than it, never smaller than readable.
    const QSizeF sheet = m_pages.pageLayout().fullRectPoints().size();
    const double ratio = sheet.height() > 0 ? sheet.width() / sheet.height() : 0.75;
    const int byHeight = int((m_scroll->viewport()->height() - 24) * ratio);
    const int width = std::max(400, std::min(m_scroll->viewport()->width() - 24, byHeight));
    m_sheet->setPixmap(QPixmap::fromImage(m_pages.renderPage(m_page - 1, width)));
}

void TFrmPreview::btnPrevClick()
{
    if (m_page <= 1)
        return;
    --m_page;
    showPage();
}

void TFrmPreview::btnNextClick()
{
    // Pages past the last would be blank: the last page is as far as it goes.
    if (m_page >= m_pages.pageCount())
        return;
    ++m_page;
    showPage();
}

void TFrmPreview::setSetupAction(std::function<bool(QWidget *)> action)
{
    m_setupAction = std::move(action);
    m_buttons[2]->setEnabled(m_grid != nullptr || m_setupAction != nullptr);
}

void TFrmPreview::btnSetupClick()
{
    if (!m_grid && m_setupAction) {
        if (m_setupAction(this)) {
            ensureLaidOut();
            showPage();
        }
        return;
    }
    if (!m_grid)
        return;
    TFrmPrintSetup setup(*m_grid, this);
    if (Prompt::execDialog(&setup) != QDialog::Accepted)
        return;
    if (!ensureLaidOut())
        m_grid->setSetup(m_grid->setup()); // cancelled: laid out again on next use
    showPage();
}

void TFrmPreview::btnPrintClick()
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (Prompt::confirm(this, QStringLiteral("설치된 프린터가 없어 인쇄할 수 없습니다.\r\rPDF 파일로 저장할까요?")))
            btnPdfClick();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(m_pages.fullPage());
    printer.setPageLayout(m_pages.pageLayout());
    printer.setDocName(m_pages.docName());
    QPrintDialog dialog(&printer, this);
    if (Prompt::execDialog(&dialog) != QDialog::Accepted)
        return;
    OutputProgress progress(this, QStringLiteral("인쇄 중입니다..."));
    if (!m_pages.paintAll(&printer, progress.callback()) || printer.printerState() == QPrinter::Error) {
        if (progress.wasCancelled())
            Prompt::info(this, QStringLiteral("인쇄를 취소했습니다."));
        else
            Prompt::error(this, QStringLiteral("인쇄할 수 없습니다.\r\r프린터 '%1'의 상태를 확인하세요.").arg(printer.printerName()));
    }
}

bool TFrmPreview::btnPdfClick()
{
    FileQuestion q;
    q.title = QStringLiteral("PDF 파일로 저장");
    q.filter = QStringLiteral("PDF (*.pdf)");
    q.suggested = m_grid ? QStringLiteral("file1.pdf") : m_pages.docName() + QStringLiteral(".pdf");
    QString name = AskForFile(this, q);
    if (name.isEmpty())
        return false;
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    OutputProgress progress(this, QStringLiteral("PDF 파일로 저장하는 중입니다..."));
    const PreviewSource::Result r = m_pages.writePdf(name, progress.callback());
    if (r.cancelled)
        Prompt::info(this, QStringLiteral("저장을 취소했습니다."));
    else if (!r.ok)
        Prompt::error(this, r.message);
    return r.ok;
}

TFrmPrintSetup::TFrmPrintSetup(GridPrint &print, QWidget *parent)
    : QDialog(parent), m_print(print)
{
    setWindowTitle(QStringLiteral("인쇄 설정"));
    const GridPrint::Setup &s = print.setup();
    auto spin = [this](double lo, double hi, double value, int decimals = 1) {
        auto *b = new QDoubleSpinBox(this);
        b->setRange(lo, hi);
        b->setDecimals(decimals);
        b->setValue(value);
        connect(b, &QDoubleSpinBox::valueChanged, this, &TFrmPrintSetup::refreshPreview);
        return b;
    };
    auto check = [this](const char *caption, bool on) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), this);
        c->setChecked(on);
        connect(c, &QCheckBox::toggled, this, &TFrmPrintSetup::refreshPreview);
        return c;
    };

    // Paper and orientation come first (tests and keyboards rely on the order).
    m_paper = new QComboBox(this);
    for (auto id : {QPageSize::A4, QPageSize::B5, QPageSize::A3, QPageSize::Letter})
        m_paper->addItem(QPageSize::name(id), int(id));
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(int(s.page.pageSize().id()))));
    m_orientation = new QComboBox(this);
    m_orientation->addItem(QStringLiteral("세로"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("가로"), int(QPageLayout::Landscape));
    m_orientation->addItem(QStringLiteral("자동 (넓은 목록은 가로)"), -1);
    m_orientation->setCurrentIndex(s.autoOrientation ? 2 : s.page.orientation() == QPageLayout::Landscape ? 1 : 0);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &TFrmPrintSetup::refreshPreview);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &TFrmPrintSetup::refreshPreview);
    const QMarginsF m = s.page.margins(QPageLayout::Millimeter);
    const double values[4] = {m.top(), m.bottom(), m.left(), m.right()};
    const char *captions[4] = {"위 (mm)", "아래 (mm)", "왼쪽 (mm)", "오른쪽 (mm)"};
    auto *paperBox = new QGroupBox(QStringLiteral("용지와 여백"), this);
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("용지"), m_paper);
    paperForm->addRow(QStringLiteral("방향"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(0, 50, values[i]);
        paperForm->addRow(QStringLiteral("여백 ") + QString::fromUtf8(captions[i]), m_margins[i]);
    }

    auto *fontBox = new QGroupBox(QStringLiteral("글꼴과 간격"), this);
    auto *fontForm = new QFormLayout(fontBox);
    m_font = new QFontComboBox(this);
    m_font->setWritingSystem(QFontDatabase::Korean);
    m_font->setCurrentFont(QFont(s.fontFamily));
    connect(m_font, &QFontComboBox::currentFontChanged, this, &TFrmPrintSetup::refreshPreview);
    m_points = spin(6, 20, s.fontPoints);
    m_titlePoints = spin(8, 30, s.titlePoints);
    m_spacing = spin(0, 10, s.rowSpacingMm);
    fontForm->addRow(QStringLiteral("글꼴"), m_font);
    fontForm->addRow(QStringLiteral("글자 크기 (pt)"), m_points);
    fontForm->addRow(QStringLiteral("제목 크기 (pt)"), m_titlePoints);
    fontForm->addRow(QStringLiteral("줄 간격 (mm)"), m_spacing);

    auto *textBox = new QGroupBox(QStringLiteral("제목, 날짜, 쪽"), this);
    auto *textForm = new QFormLayout(textBox);
    m_showTitle = check("제목 인쇄", s.showTitle);
    m_title = new QLineEdit(s.titleText, this);
    m_title->setPlaceholderText(print.title());
    connect(m_title, &QLineEdit::textChanged, this, &TFrmPrintSetup::refreshPreview);
    m_showDate = check("출력일 인쇄", s.showDate);
    m_showTime = check("시각도 인쇄", s.showTime);
    m_pageNumbers = check("쪽 번호 인쇄", s.pageNumbers);
    m_firstPage = new QSpinBox(this);
    m_firstPage->setRange(1, 9999);
    m_firstPage->setValue(s.firstPage);
    connect(m_firstPage, &QSpinBox::valueChanged, this, &TFrmPrintSetup::refreshPreview);
    textForm->addRow(m_showTitle);
    textForm->addRow(QStringLiteral("제목"), m_title);
    textForm->addRow(m_showDate);
    textForm->addRow(m_showTime);
    textForm->addRow(m_pageNumbers);
    textForm->addRow(QStringLiteral("첫 쪽 번호"), m_firstPage);

    auto *lineBox = new QGroupBox(QStringLiteral("테두리"), this);
    auto *lineForm = new QVBoxLayout(lineBox);
    m_borders = check("칸 테두리", s.borders);
    m_shade = check("머리글 회색 바탕", s.shadeHeader);
    lineForm->addWidget(m_borders);
    lineForm->addWidget(m_shade);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("setupPreview"));
    m_preview->setMinimumSize(240, 340);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addWidget(paperBox);
    left->addWidget(fontBox);
    auto *middle = new QVBoxLayout;
    middle->addWidget(textBox);
    middle->addWidget(lineBox);
    middle->addStretch(1);
    auto *cols = new QHBoxLayout;
    cols->addLayout(left);
    cols->addLayout(middle);
    cols->addWidget(m_preview, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(cols);
    v->addWidget(box);
    refreshPreview();
}

GridPrint::Setup TFrmPrintSetup::chosen() const
{
    GridPrint::Setup s = m_print.setup();
    const int orientation = m_orientation->currentData().toInt();
    s.autoOrientation = orientation < 0;
    s.page = QPageLayout(QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt())),
                         orientation == int(QPageLayout::Landscape) ? QPageLayout::Landscape : QPageLayout::Portrait,
                         QMarginsF(m_margins[2]->value(), m_margins[0]->value(), m_margins[3]->value(), m_margins[1]->value()),
                         QPageLayout::Millimeter);
    s.fontFamily = m_font->currentFont().family();
    s.fontPoints = m_points->value();
    s.titlePoints = m_titlePoints->value();
    s.rowSpacingMm = m_spacing->value();
    s.showTitle = m_showTitle->isChecked();
    s.titleText = m_title->text().trimmed();
    s.showDate = m_showDate->isChecked();
    s.showTime = m_showTime->isChecked();
    s.pageNumbers = m_pageNumbers->isChecked();
    s.firstPage = m_firstPage->value();
    s.borders = m_borders->isChecked();
    s.shadeHeader = m_shade->isChecked();
    return s;
}

void TFrmPrintSetup::refreshPreview()
{
    if (!m_preview)
        return;
    // The first page as it would print, small: the list itself, laid out anew.
    GridPrint sample(m_print.table(), m_print.title());
    sample.setSetup(chosen());
    m_preview->setPixmap(QPixmap::fromImage(sample.renderPage(0, 240)));
}

void TFrmPrintSetup::accept()
{
    const GridPrint::Setup s = chosen();
    m_print.setSetup(s);
    s.save();
    QDialog::accept();
}
