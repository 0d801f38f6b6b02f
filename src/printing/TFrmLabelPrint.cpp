#include "TFrmLabelPrint.h"
#include "LabelSheets.h"
#include "PagesPreview.h"
#include "data/QueryModel.h"
#include "widgets/Prompt.h"
#include "widgets/TFrmPreview.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFrmLabelPrint::TFrmLabelPrint(QueryModel &mailingList, QWidget *parent)
    : QDialog(parent), m_list(mailingList)
{
    setWindowTitle(QStringLiteral("DM 라벨 출력"));
    edBlank = new QSpinBox(this);
    edBlank->setRange(0, AddressSheet::kPerSheet - 1);
    edBlank->setValue(0);
    pbCustomers = new QProgressBar(this);
    pbBlanks = new QProgressBar(this);
    for (QProgressBar *b : {pbCustomers, pbBlanks})
        b->setValue(0);
    btnPrint = new QPushButton(QStringLiteral("출력"), this);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    connect(btnPrint, &QPushButton::clicked, this, &TFrmLabelPrint::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("라벨 공란수"), edBlank);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(pbCustomers);
    v->addWidget(pbBlanks);
    v->addLayout(buttons);
}

TFrmLabelPrint::~TFrmLabelPrint()
{
    m_list.closeQuery();
}

AddressLabel TFrmLabelPrint::labelOf(const QueryModel &list, int row)
{
    auto text = [&](const char *field) { return list.value(row, QString::fromLatin1(field)).toString(); };
    AddressLabel l;
    l.cardno = text("Gono");
    l.gname = text("gName");
    const bool work = text("Dmto").trimmed() == QStringLiteral("직장");
    l.juso1 = text(work ? "Juso21" : "Juso11");
    l.juso2 = text(work ? "Juso22" : "Juso12");
    l.zipcode = text(work ? "Post2" : "Post1");
    return l;
}

void TFrmLabelPrint::btnPrintClick()
{
    m_list.fetchAllRows();
    const int customers = m_list.rowCount();
    if (customers == 0) {
        Prompt::info(this, QStringLiteral("우편 라벨을 출력할 고객이 없습니다."));
        return;
    }
    AddressSheet sheet;
    const int blanks = edBlank->value();
    pbBlanks->setRange(0, std::max(1, blanks));
    for (int i = 0; i < blanks; ++i)
        sheet.labels << AddressLabel{};
    pbBlanks->setValue(blanks);
    pbCustomers->setRange(0, customers);
    for (int r = 0; r < customers; ++r) {
        sheet.labels << labelOf(m_list, r);
        // A customer without a number still gets a label.
        if (sheet.labels.last().cardno.isEmpty())
            sheet.labels.last().cardno = QStringLiteral(" ");
    }
    pbCustomers->setValue(customers);
    // The sheet is looked over first; printing and PDF are in the preview.
    PagesPreview pages(sheet);
    TFrmPreview preview(pages, this);
    Prompt::execDialog(&preview);
}
