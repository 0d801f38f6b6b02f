/*
 * Edits one product row held in a ProductEntry whose mode (add, edit or register scanned) the
 * caller fixes. The constructor builds the boxes, loads them from the entry's values, and lets the
 * entry decide whether barcode generation and the print flag are allowed. collect copies the boxes
 * back into the entry before generateBarcode and save, which leave checking and storage to the
 * entry and report its Outcome. registerBarcode is the static route used by stock entry: it runs
 * the dialog for a scanned code and refreshes the shared product view after a save.
 */
#include "TFrmSangpumInput.h"
#include "ReportOutcome.h"
#include "TFrmSelectCom.h"
#include "data/Dm.h"
#include "data/RegisterQueries.h"
#include "data/TableDefs.h"
#include "widgets/LimitBytes.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSangpumInput::TFrmSangpumInput(ProductEntry entry, QWidget *parent)
    : EntryDialog(parent), m_entry(std::move(entry))
{
    setWindowTitle(m_entry.caption());

    m_comCode = new QLineEdit(this);
    m_comCode->setObjectName(QStringLiteral("edtComCode"));
    m_comCode->setMaxLength(4);
    m_comCode->setFixedWidth(fontMetrics().averageCharWidth() * 8 + 12);
    m_sangho = new QLabel(this);
    m_sangho->setObjectName(QStringLiteral("lblSangho"));
    m_select = new QPushButton(QStringLiteral("선택"), this);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    m_barCode = new QLineEdit(this);
    m_barCode->setObjectName(QStringLiteral("edtBarCode"));
    // Read-only: the barcode comes only from the entry or from generateBarcode, and collect never
    // writes it back.
    m_barCode->setReadOnly(true);
    m_autoCreate = new QPushButton(QStringLiteral("자동생성"), this);
    m_autoCreate->setObjectName(QStringLiteral("btnAutoCreate"));
    m_sangName = new QLineEdit(this);
    m_sangName->setObjectName(QStringLiteral("edtSangName"));
    m_inPay = new MoneyEdit(this);
    m_inPay->setObjectName(QStringLiteral("edtInPay"));
    m_danga = new MoneyEdit(this);
    m_danga->setObjectName(QStringLiteral("edtDanga"));
    m_dcRate = new MoneyEdit(this, QStringLiteral(",0.0"));
    m_dcRate->setObjectName(QStringLiteral("edtDcRate"));
    m_jaego = new MoneyEdit(this);
    m_jaego->setObjectName(QStringLiteral("edtJaego"));
    m_safeJaego = new MoneyEdit(this);
    m_safeJaego->setObjectName(QStringLiteral("edtSafeJaego"));
    m_prnstatus = new QComboBox(this);
    m_prnstatus->setObjectName(QStringLiteral("cbPrnstatus"));
    m_prnstatus->addItems({QStringLiteral("False"), QStringLiteral("True")});
    for (QPushButton *b : {m_select, m_autoCreate})
        b->setAutoDefault(false);
    m_jaego->setWholeNumbers(true); // counts: stored as shown
    m_safeJaego->setWholeNumbers(true);
    // When the table definition has ComCode and SangName fields, those boxes are limited to the
    // field sizes; with no definition, no limit is set.
    if (const TableDef *t = FindTable(QStringLiteral("Sangpum"))) {
        for (const auto &[edit, field] : {std::pair{m_comCode, "ComCode"}, std::pair{m_sangName, "SangName"}})
            if (const FieldDef *f = t->field(QString::fromLatin1(field)))
                LimitBytes(edit, f->size, Database::fieldLabel(*f));
    }

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Captures row by reference, so each label lands on the row that the following addWidget uses
    // before row++ advances it.
    auto label = [&](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
    };
    label(QStringLiteral("입고처"));
    auto *supplier = new QHBoxLayout;
    supplier->addWidget(m_comCode);
    supplier->addWidget(m_sangho, 1);
    grid->addLayout(supplier, row, 1);
    grid->addWidget(m_select, row++, 2);
    label(QStringLiteral("바코드"));
    grid->addWidget(m_barCode, row, 1);
    grid->addWidget(m_autoCreate, row++, 2);
    const struct
    {
        const char *text;
        QWidget *field;
    } rest[] = {{"상품명", m_sangName},  {"입고 단가", m_inPay},     {"판매 단가", m_danga},
                {"할인율", m_dcRate},    {"현재 재고", m_jaego},     {"안전 재고", m_safeJaego},
                {"인쇄여부", m_prnstatus}};
    for (const auto &r : rest) {
        label(QString::fromUtf8(r.text));
        // Only the name spans columns 1 and 2; the other boxes leave column 2 empty.
        grid->addWidget(r.field, row++, 1, 1, r.field == m_sangName ? 2 : 1);
    }
    for (MoneyEdit *m : {m_inPay, m_danga, m_dcRate, m_jaego, m_safeJaego})
        m->setFixedWidth(fontMetrics().averageCharWidth() * 16 + 12);
    m_prnstatus->setFixedWidth(fontMetrics().averageCharWidth() * 16 + 12);
    grid->setColumnStretch(1, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 12);
    lay->addLayout(grid);
    lay->addSpacing(8);
    lay->addWidget(buttonRow());
    setMinimumWidth(qMax(460, fontMetrics().averageCharWidth() * 64));

    // Order of the focus chain through the boxes, starting at the supplier code.
    addFieldChain({m_comCode, m_barCode, m_sangName, m_inPay, m_danga, m_dcRate, m_jaego, m_safeJaego, m_prnstatus});

    // The row into the boxes.
    m_comCode->setText(m_entry.value(QStringLiteral("ComCode")).toString());
    m_barCode->setText(m_entry.value(QStringLiteral("BarCode")).toString());
    m_sangName->setText(m_entry.value(QStringLiteral("SangName")).toString());
    m_inPay->setValue(m_entry.value(QStringLiteral("InPay")));
    m_danga->setValue(m_entry.value(QStringLiteral("Danga")));
    m_dcRate->setValue(m_entry.value(QStringLiteral("DcRate")));
    m_jaego->setValue(m_entry.value(QStringLiteral("Jaego")));
    m_safeJaego->setValue(m_entry.value(QStringLiteral("SafeJaego")));
    // Index 1 is True, the same mapping collect uses when writing back.
    m_prnstatus->setCurrentIndex(m_entry.value(QStringLiteral("Prnstatus")).toBool() ? 1 : 0);
    m_autoCreate->setEnabled(m_entry.barcodeGeneratorEnabled());
    m_prnstatus->setEnabled(m_entry.printFlagEditable());
    // Called directly because textChanged is connected only below, after setText has already run.
    showSupplierName();

    connect(m_comCode, &QLineEdit::textChanged, this, &TFrmSangpumInput::showSupplierName);
    connect(m_select, &QPushButton::clicked, this, &TFrmSangpumInput::chooseSupplier);
    connect(m_autoCreate, &QPushButton::clicked, this, &TFrmSangpumInput::generateBarcode);
    m_comCode->setFocus();
}

void TFrmSangpumInput::showSupplierName()
{
    const QString code = m_comCode->text().trimmed();
    QString name;
    // A blank code or no data module gives an empty label, and a lookup error leaves it empty as
    // well.
    if (!code.isEmpty() && Dm) {
        try {
            name = RegisterQueries(Dm->db()).supplierName(code);
        } catch (const DbError &) {
            // Only a hint beside the code.
        }
    }
    m_sangho->setText(name);
}

void TFrmSangpumInput::collect()
{
    m_entry.setValue(QStringLiteral("ComCode"), m_comCode->text());
    m_entry.setValue(QStringLiteral("SangName"), m_sangName->text());
    m_entry.setValue(QStringLiteral("InPay"), m_inPay->value());
    m_entry.setValue(QStringLiteral("Danga"), m_danga->value());
    m_entry.setValue(QStringLiteral("DcRate"), m_dcRate->value());
    m_entry.setValue(QStringLiteral("Jaego"), m_jaego->value());
    m_entry.setValue(QStringLiteral("SafeJaego"), m_safeJaego->value());
    m_entry.setValue(QStringLiteral("Prnstatus"), m_prnstatus->currentIndex() == 1);
}

void TFrmSangpumInput::chooseSupplier()
{
    // The mode 0 picker fills only the code box; the supplier name then follows through
    // textChanged.
    TFrmSelectCom::choose(this, 0, m_comCode);
    focusField(m_barCode);
}

void TFrmSangpumInput::generateBarcode()
{
    // Collecting first makes the entry generate from what is on screen. On success the new code is
    // shown, the print flag is set to True, and focus moves to the name.
    collect();
    const Outcome o = m_entry.generateBarcode();
    if (!o.ok()) {
        ReportOutcome(this, o);
        return;
    }
    m_barCode->setText(m_entry.value(QStringLiteral("BarCode")).toString());
    m_prnstatus->setCurrentIndex(1);
    focusField(m_sangName);
}

bool TFrmSangpumInput::save()
{
    collect();
    const Outcome o = m_entry.save();
    if (!o.ok()) {
        ReportOutcome(this, o);
        return false;
    }
    // Records the saved row number; registerBarcode reads savedNum to tell a save apart from a
    // close.
    setSavedNum(m_entry.num());
    return true;
}

bool TFrmSangpumInput::registerBarcode(QWidget *parent, const QString &barcode)
{
    TFrmSangpumInput dialog(ProductEntry(Dm->db(), ProductEntry::Mode::RegisterScanned, 0, barcode), parent);
    Prompt::execDialog(&dialog);
    // A savedNum of 0 means the dialog closed without saving.
    if (dialog.savedNum() == 0)
        return false;
    // Reopened only while the view is active, so lists over DbSangpum include the new product.
    if (Dm->DbSangpum && Dm->DbSangpum->isActive()) {
        try {
            Dm->DbSangpum->reopen();
        } catch (const DbError &) {
            // Saved; the shared view follows at its next read.
        }
    }
    return true;
}
