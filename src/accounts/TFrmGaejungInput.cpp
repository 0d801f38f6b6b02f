#include "TFrmGaejungInput.h"
#include "AccountCodes.h"
#include "TFrmAccount.h"
#include "data/Dm.h"
#include "data/TableDefs.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmGaejungInput::TFrmGaejungInput(qint64 num, const QString &newCode, QWidget *parent)
    : EntryDialog(parent)
{
    setWindowTitle(QStringLiteral("계정 [등록/수정]"));
    if (num != 0) {
        m_row = RowEditor::load(Dm->db(), QStringLiteral("GaeJung"), num);
        if (!m_row.isValid())
            throw DbError(QStringLiteral("계정코드를 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    } else {
        m_row = RowEditor::forInsert(QStringLiteral("GaeJung"), {{QStringLiteral("GaejungCode"), newCode},
                                                                 {QStringLiteral("Gubun"), QStringLiteral("지출")}});
    }
    const int cw = fontMetrics().averageCharWidth();
    edCode = new QLineEdit(m_row.text(QStringLiteral("GaejungCode")), this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setReadOnly(true);
    edCode->setFocusPolicy(Qt::NoFocus);
    edCode->setFixedWidth(cw * 8 + 12);
    edName = new QLineEdit(m_row.text(QStringLiteral("GaejungName")), this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMinimumWidth(cw * 32 + 12);
    if (const FieldDef *f = FindTable(QStringLiteral("GaeJung"))->field(QStringLiteral("GaejungName")))
        LimitBytes(edName, f->size, QStringLiteral("계정내용"));
    cbGubun = new QComboBox(this);
    cbGubun->setObjectName(QStringLiteral("cbGubun"));
    cbGubun->addItems(AccountCodes::kinds());
    const int kind = cbGubun->findText(m_row.text(QStringLiteral("Gubun")));
    cbGubun->setCurrentIndex(kind < 0 ? 1 : kind);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("계정코드"), edCode);
    form->addRow(QStringLiteral("계정내용"), edName);
    form->addRow(QStringLiteral("계정구분"), cbGubun);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 12);
    lay->addLayout(form);
    lay->addWidget(buttonRow());
    addFieldChain({edName, cbGubun});
    edName->setFocus();
}

bool TFrmGaejungInput::save()
{
    m_row.setValue(QStringLiteral("GaejungName"), edName->text());
    m_row.setValue(QStringLiteral("Gubun"), cbGubun->currentText());
    const Outcome o = AccountCodes(Dm->db()).save(m_row);
    if (!o.ok()) {
        ShowBookOutcome(this, o);
        return false;
    }
    edCode->setText(m_row.text(QStringLiteral("GaejungCode")));
    setSavedNum(m_row.key());
    return true;
}
