#include "TFrmPrnCustSales.h"
#include "PrintJob.h"
#include "widgets/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TFrmPrnCustSales::TFrmPrnCustSales(Statement statement, QWidget *parent)
    : QDialog(parent), m_statement(std::move(statement))
{
    setWindowTitle(m_statement.title());
    auto *top = new QHBoxLayout;
    for (const char *caption : {"이전", "다음", "인쇄", "PDF 저장", "닫기"}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setAutoDefault(false);
        top->addWidget(b);
        m_buttons << b;
    }
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { --m_page; showPage(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { ++m_page; showPage(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] {
        const Outcome o = PrintPages(this, m_statement, PrinterChoice::Ask);
        if (!o.ok())
            Prompt::error(this, QStringLiteral("고객정보를 출력하지 못했습니다.\r%1").arg(o.message));
    });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] {
        const Outcome o = SavePagesAsPdf(this, m_statement);
        if (o.kind == Outcome::Kind::Failed || (!o.ok() && !o.message.startsWith(QStringLiteral("PDF 파일로 저장하지"))))
            Prompt::error(this, o.message);
    });
    connect(m_buttons[4], &QPushButton::clicked, this, &QDialog::reject);
    m_pageLabel = new QLabel(this);
    top->addSpacing(16);
    top->addWidget(m_pageLabel);
    top->addStretch(1);
    m_sheet = new QLabel;
    m_sheet->setAlignment(Qt::AlignCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_sheet);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(scroll, 1);
    resize(760, 900);
    showPage();
}

QPushButton *TFrmPrnCustSales::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TFrmPrnCustSales::showPage()
{
    const int pages = m_statement.pageCount();
    m_page = std::clamp(m_page, 1, pages);
    m_pageLabel->setText(QStringLiteral("Page : %1 / %2").arg(m_page).arg(pages));
    m_buttons[0]->setEnabled(m_page > 1);
    m_buttons[1]->setEnabled(m_page < pages);
    m_sheet->setPixmap(QPixmap::fromImage(m_statement.renderPage(m_page - 1, 80)));
}
