/*
 * Builds the supplier entry dialog around a RowEditor for the Company row, with line edits keyed
 * by field name on the basic and contact pages and a plain-text memo. The constructor loads or
 * prepares the row and fills each edit from it. save() copies every edit and the memo back into
 * the row and hands it to SupplierRegister::save, which assigns a new supplier's code. showEvent
 * resets the page and focus each time the dialog appears.
 */
#include "TFrmCompanyInput.h"
#include "ReportOutcome.h"
#include "SupplierRegister.h"
#include "data/Dm.h"
#include "data/TableDefs.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmCompanyInput::TFrmCompanyInput(qint64 num, const QString &newCode, QWidget *parent)
    : EntryDialog(parent)
{
    setWindowTitle(QStringLiteral("거래처 [등록/수정]"));
    // A missing row is raised as DbError so the caller reports it instead of showing an empty
    // dialog.
    if (num != 0) {
        m_row = RowEditor::load(Dm->db(), QStringLiteral("Company"), num);
        if (!m_row.isValid())
            throw DbError(QStringLiteral("거래처를 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    } else {
        m_row = RowEditor::forInsert(QStringLiteral("Company"), {{QStringLiteral("Code"), newCode}});
    }

    // Each edit is named "edt" plus its field, starts from the row's text and is registered in
    // m_edits, which save() uses to write it back. Text fields are limited to their byte size from
    // the table definition; the minimum width is chars average characters plus 12 pixels, e.g. 14
    // chars at 7 pixels each gives 110.
    auto edit = [this](const QString &field, int chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edt") + field);
        e->setText(m_row.text(field));
        if (const FieldDef *f = FindTable(QStringLiteral("Company"))->field(field); f && f->isText())
            LimitBytes(e, f->size, Database::fieldLabel(*f));
        e->setMinimumWidth(fontMetrics().averageCharWidth() * chars + 12);
        m_edits.insert(field, e);
        return e;
    };

    auto *basic = new QWidget;
    auto *form = new QFormLayout(basic);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QList<QWidget *> chain;
    const struct
    {
        const char *label;
        const char *field;
        int chars;
    } basicRows[] = {{"상호", "Sangho", 30},   {"사업자등록번호", "SaNo", 14}, {"대표자", "CeoName", 16},
                     {"업태", "Uptae", 24},    {"종목", "Jongmok", 24},      {"전화번호", "Tel", 14},
                     {"팩스번호", "Fax", 14},  {"우편번호", "Post", 8}};
    for (const auto &r : basicRows) {
        QLineEdit *e = edit(QString::fromLatin1(r.field), r.chars);
        // The stretch keeps the edit at its sized width instead of filling the row.
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addStretch(1);
        form->addRow(QString::fromUtf8(r.label), row);
        chain << e;
    }
    QLineEdit *juso1 = edit(QStringLiteral("Juso1"), 40);
    QLineEdit *juso2 = edit(QStringLiteral("Juso2"), 40);
    form->addRow(QStringLiteral("주  소"), juso1);
    // The second address line sits under the first with no label.
    form->addRow(QString(), juso2);
    chain << juso1 << juso2;
    const struct
    {
        const char *label;
        const char *field;
    } bankRows[] = {{"거래은행", "Bank"}, {"계좌번호", "OnlineNo"}, {"예금주", "OnlineName"}};
    for (const auto &r : bankRows) {
        QLineEdit *e = edit(QString::fromLatin1(r.field), 20);
        auto *row = new QHBoxLayout;
        row->addWidget(e);
        row->addStretch(1);
        form->addRow(QString::fromUtf8(r.label), row);
        chain << e;
    }
    addFieldChain(chain);

    auto *contact = new QWidget;
    auto *form2 = new QFormLayout(contact);
    form2->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLineEdit *damdang = edit(QStringLiteral("Damdang"), 16);
    QLineEdit *hp = edit(QStringLiteral("Hp"), 14);
    // The memo is kept outside m_edits, so save() writes it separately.
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("edtMemo"));
    m_memo->setPlainText(m_row.text(QStringLiteral("Memo")));
    form2->addRow(QStringLiteral("담당자"), damdang);
    form2->addRow(QStringLiteral("이동전화"), hp);
    form2->addRow(QStringLiteral("메모"), m_memo);
    // The contact page gets its own field chain, which leaves out the memo.
    addFieldChain({damdang, hp});

    m_pages = new QTabWidget(this);
    m_pages->addTab(basic, QStringLiteral("기본정보"));
    m_pages->addTab(contact, QStringLiteral("담당 정보"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->addWidget(m_pages);
    lay->addWidget(buttonRow());
}

void TFrmCompanyInput::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    // Each showing returns to the first page and the trade name, whichever page was open before.
    m_pages->setCurrentIndex(0);
    focusField(m_edits.value(QStringLiteral("Sangho")));
}

bool TFrmCompanyInput::save()
{
    // Every edit is written, changed or not; Code has no edit, so the row keeps the code it
    // already holds.
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        m_row.setValue(it.key(), it.value()->text());
    m_row.setValue(QStringLiteral("Memo"), m_memo->toPlainText());
    const Outcome o = SupplierRegister(Dm->db()).save(m_row);
    // A refused or failed save is reported and returns false, leaving the typed values in the
    // edits.
    if (!o.ok()) {
        ReportOutcome(this, o);
        return false;
    }
    setSavedNum(m_row.key());
    return true;
}
