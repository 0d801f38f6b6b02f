#include "TFrmPreview.h"
#include "GridPrint.h"
#include "OutputProgress.h"
#include "Prompt.h"

#include <QComboBox>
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
    resize(760, 900);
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
    m_sheet->setPixmap(QPixmap::fromImage(m_pages.renderPage(m_page - 1, 700)));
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

void TFrmPreview::btnSetupClick()
{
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
    QFileDialog dialog(this, QStringLiteral("PDF 파일로 저장"), QDir::homePath(), QStringLiteral("PDF (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(m_grid ? QStringLiteral("file1.pdf") : m_pages.docName() + QStringLiteral(".pdf"));
    if (Prompt::execDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString name = dialog.selectedFiles().constFirst();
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
    m_paper = new QComboBox(this);
    for (auto id : {QPageSize::A4, QPageSize::B5, QPageSize::A3, QPageSize::Letter})
        m_paper->addItem(QPageSize::name(id), int(id));
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(int(s.page.pageSize().id()))));
    m_orientation = new QComboBox(this);
    m_orientation->addItem(QStringLiteral("세로"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("가로"), int(QPageLayout::Landscape));
    m_orientation->setCurrentIndex(s.page.orientation() == QPageLayout::Landscape ? 1 : 0);
    const QMarginsF m = s.page.margins(QPageLayout::Millimeter);
    const double values[4] = {m.top(), m.bottom(), m.left(), m.right()};
    const char *captions[4] = {"위 여백 (mm)", "아래 여백 (mm)", "왼쪽 여백 (mm)", "오른쪽 여백 (mm)"};
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("용지"), m_paper);
    form->addRow(QStringLiteral("방향"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(this);
        m_margins[i]->setRange(0, 50);
        m_margins[i]->setDecimals(1);
        m_margins[i]->setValue(values[i]);
        form->addRow(QString::fromUtf8(captions[i]), m_margins[i]);
    }
    m_points = new QDoubleSpinBox(this);
    m_points->setRange(6, 20);
    m_points->setDecimals(1);
    m_points->setValue(s.fontPoints);
    form->addRow(QStringLiteral("글자 크기 (pt)"), m_points);
    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(box);
}

void TFrmPrintSetup::accept()
{
    GridPrint::Setup s = m_print.setup();
    s.page = QPageLayout(QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt())),
                         QPageLayout::Orientation(m_orientation->currentData().toInt()),
                         QMarginsF(m_margins[2]->value(), m_margins[0]->value(), m_margins[3]->value(), m_margins[1]->value()),
                         QPageLayout::Millimeter);
    s.fontPoints = m_points->value();
    m_print.setSetup(s);
    QDialog::accept();
}
