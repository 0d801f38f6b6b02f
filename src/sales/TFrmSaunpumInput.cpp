#include "TFrmSaunpumInput.h"
#include "ReportOutcome.h"
#include "GiftRegister.h"
#include "data/Dm.h"
#include "widgets/MoneyEdit.h"
#include "data/TableDefs.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmSaunpumInput::TFrmSaunpumInput(qint64 num, const QString &newCode, QWidget *parent)
    : EntryDialog(parent)
{
    setWindowTitle(QStringLiteral("사은품 등록"));
    if (num != 0) {
        m_row = RowEditor::load(Dm->db(), QStringLiteral("Saunpum"), num);
        if (!m_row.isValid())
            throw DbError(QStringLiteral("사은품을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    } else {
        m_row = RowEditor::forInsert(QStringLiteral("Saunpum"), {{QStringLiteral("SaunCode"), newCode}, {QStringLiteral("Point"), 0}});
    }

    const int cw = fontMetrics().averageCharWidth();
    m_code = new QLineEdit(m_row.text(QStringLiteral("SaunCode")), this);
    m_code->setObjectName(QStringLiteral("edtSaunCode"));
    m_code->setReadOnly(true);
    m_code->setFixedWidth(cw * 10 + 12);
    m_name = new QLineEdit(m_row.text(QStringLiteral("SaunName")), this);
    m_name->setObjectName(QStringLiteral("edtSaunName"));
    m_name->setMinimumWidth(cw * 32 + 12);
    if (const FieldDef *f = FindTable(QStringLiteral("Saunpum"))->field(QStringLiteral("SaunName")))
        LimitBytes(m_name, f->size, Database::fieldLabel(*f));
    m_point = new MoneyEdit(this);
    m_point->setObjectName(QStringLiteral("edtPoint"));
    m_point->setValue(m_row.value(QStringLiteral("Point")));
    m_point->setFixedWidth(cw * 14 + 12);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("코  드"), m_code);
    form->addRow(QStringLiteral("사은품명"), m_name);
    form->addRow(QStringLiteral("차감 포인트"), m_point);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 12);
    lay->addLayout(form);
    lay->addWidget(buttonRow());
    addFieldChain({m_code, m_name, m_point});
    m_name->setFocus();
}

bool TFrmSaunpumInput::save()
{
    m_row.setValue(QStringLiteral("SaunName"), m_name->text());
    m_row.setValue(QStringLiteral("Point"), m_point->value());
    const Outcome o = GiftRegister(Dm->db()).save(m_row);
    if (!o.ok()) {
        ReportOutcome(this, o);
        return false;
    }
    m_code->setText(m_row.text(QStringLiteral("SaunCode")));
    setSavedNum(m_row.key());
    return true;
}
