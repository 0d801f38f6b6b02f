#include "PrintJob.h"
#include "PrintedPages.h"
#include "widgets/FilePrompt.h"
#include "widgets/Prompt.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

Outcome SavePagesAsPdf(QWidget *parent, const PrintedPages &pages)
{
    FileQuestion q;
    q.title = QStringLiteral("PDF 파일로 저장");
    q.filter = QStringLiteral("PDF (*.pdf)");
    q.suggested = pages.title() + QStringLiteral(".pdf");
    QString name = AskForFile(parent, q);
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("PDF 파일로 저장하지 않았습니다."));
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return pages.writePdf(name);
}

Outcome PrintPages(QWidget *parent, const PrintedPages &pages, PrinterChoice choice)
{
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (!Prompt::confirm(parent, QStringLiteral("설치된 프린터가 없어 인쇄할 수 없습니다.\r\rPDF 파일로 저장할까요?")))
            return Outcome::refused(QStringLiteral("설치된 프린터가 없습니다."));
        return SavePagesAsPdf(parent, pages);
    }
    QPrinter printer(QPrinter::HighResolution);
    if (choice == PrinterChoice::Default) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        if (!def.isNull())
            printer.setPrinterName(def.printerName());
    }
    printer.setFullPage(true); // drawn from the paper's corner
    printer.setDocName(pages.title());
    printer.setPageLayout(pages.pageLayout());
    if (choice == PrinterChoice::Ask) {
        QPrintDialog dialog(&printer, parent);
        if (Prompt::execDialog(&dialog) != QDialog::Accepted)
            return Outcome::refused(QStringLiteral("인쇄를 취소했습니다."));
    }
    const Outcome painted = pages.paintAll(printer);
    if (!painted.ok() || printer.printerState() == QPrinter::Error)
        return Outcome::refused(QStringLiteral("프린터 '%1'에 인쇄할 수 없습니다. 프린터의 상태를 확인하세요.\r%2")
                                    .arg(printer.printerName(), painted.message));
    return Outcome::done();
}
