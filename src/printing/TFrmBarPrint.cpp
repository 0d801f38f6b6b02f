#include "TFrmBarPrint.h"
#include "LabelSheets.h"
#include "PagesPreview.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"
#include "widgets/TFrmPreview.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBarPrint::TFrmBarPrint(const QList<SaleLine> &lines, QWidget *parent)
    : QDialog(parent), m_lines(lines)
{
    setWindowTitle(QStringLiteral("바코드 출력"));
    edBlank = new QLineEdit(QStringLiteral("0"), this);
    edBlank->setObjectName(QStringLiteral("edBlank"));
    pbLines = new QProgressBar(this);
    pbLabels = new QProgressBar(this);
    for (QProgressBar *b : {pbLines, pbLabels})
        b->setValue(0);
    btnPrint = new QPushButton(QStringLiteral("출력"), this);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmBarPrint::btnPrintClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("라벨 공란수"), edBlank);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(pbLines);
    v->addWidget(pbLabels);
    v->addLayout(buttons);
}

void TFrmBarPrint::btnPrintClick()
{
    bool ok = false;
    const int blanks = edBlank->text().trimmed().toInt(&ok);
    // More blanks than a sheet holds would only print empty sheets.
    if (!ok || blanks < 0 || blanks >= BarcodeSheet::kPerSheet) {
        Prompt::info(this, QStringLiteral("라벨 공란수는 0부터 %1까지의 숫자로 입력하세요.").arg(BarcodeSheet::kPerSheet - 1));
        edBlank->setFocus();
        edBlank->selectAll();
        return;
    }
    QStringList invalid;
    BarcodeSheet sheet;
    try {
        sheet = BarcodeSheet::throughBuffer(Dm->db(), m_lines, blanks, &invalid);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    pbLines->setRange(0, int(m_lines.size()));
    pbLines->setValue(int(m_lines.size()));
    pbLabels->setRange(0, std::max(1, sheet.printedCount()));
    pbLabels->setValue(sheet.printedCount());
    if (!invalid.isEmpty())
        Prompt::info(this, QStringLiteral("EAN-13 바코드가 아니어서 라벨을 출력하지 않는 상품입니다.\r\r%1")
                               .arg(invalid.join(QLatin1Char('\r'))));
    if (sheet.printedCount() == 0) {
        Prompt::info(this, QStringLiteral("출력할 바코드 라벨이 없습니다.\r\r라벨 출력이 표시된 상품의 수량을 확인하세요."));
        return;
    }
    // The sheet is looked over first; printing and PDF are in the preview.
    PagesPreview pages(sheet);
    TFrmPreview preview(pages, this);
    Prompt::execDialog(&preview);
}
