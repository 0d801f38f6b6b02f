#include "TFrmSaunpumInput.h"
#include "ReportOutcome.h"
#include "RowStore.h"
#include "data/Dm.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmSaunpumInput::TFrmSaunpumInput(qint64 num, const QString &newCode, QWidget *parent)
    : EntryDialog(parent), m_num(num)
{
    setWindowTitle(QStringLiteral("사은품 등록"));
    const QStringList fields = {QStringLiteral("SaunCode"), QStringLiteral("SaunName"), QStringLiteral("Point")};
    if (num != 0) {
        m_values = RowStore(Dm->db()).load(QStringLiteral("Saunpum"), num, fields);
        if (m_values.isEmpty())
            throw DbError(QStringLiteral("사은품을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    } else {
        m_values = {{QStringLiteral("SaunCode"), newCode}, {QStringLiteral("Point"), 0}};
    }

    const int cw = fontMetrics().averageCharWidth();
    m_code = new QLineEdit(m_values.value(QStringLiteral("SaunCode")).toString(), this);
    m_code->setObjectName(QStringLiteral("edtSaunCode"));
    m_code->setReadOnly(true);
    m_code->setFixedWidth(cw * 10 + 12);
    m_name = new QLineEdit(m_values.value(QStringLiteral("SaunName")).toString(), this);
    m_name->setObjectName(QStringLiteral("edtSaunName"));
    m_name->setMinimumWidth(cw * 32 + 12);
    m_point = new MoneyEdit(this);
    m_point->setObjectName(QStringLiteral("edtPoint"));
    m_point->setValue(m_values.value(QStringLiteral("Point")));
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
    QVariantMap row = m_values;
    row.insert(QStringLiteral("SaunName"), m_name->text());
    row.insert(QStringLiteral("Point"), m_point->value());
    qint64 num = m_num;
    const Outcome o = RowStore(Dm->db()).save(QStringLiteral("Saunpum"), num, row);
    if (!o.ok()) {
        ReportOutcome(this, o);
        return false;
    }
    m_num = num;
    setSavedNum(num);
    return true;
}
