#include "TFrmGonoEdit.h"
#include "CustomerService.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmGonoEdit::TFrmGonoEdit(RowEditor &customer, QWidget *parent)
    : EntryDialog(parent), m_customer(customer)
{
    setObjectName(QStringLiteral("FrmGonoEdit"));
    setWindowTitle(QStringLiteral("고객번호 변경"));
    edOld = new QLineEdit(customer.text(QStringLiteral("Gono")), this);
    edOld->setReadOnly(true);
    edNew = new QLineEdit(this);
    edNew->setMaxLength(10);
    btnOk = okButton();
    btnCancel = cancelButton();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("기존번호"), edOld);
    form->addRow(QStringLiteral("새번호"), edNew);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttonRow());
    setMinimumWidth(300);
    // Enter on the old number moves to the new one, on the new one to "확인".
    addFieldChain({edOld, edNew});
    setTabOrder(edNew, btnOk);
    setTabOrder(btnOk, btnCancel);
    edNew->setFocus();
}

QString TFrmGonoEdit::existsText()
{
    return QStringLiteral("이미 있는 번호입니다.\r\r다른 번호를 입력하세요");
}

QString TFrmGonoEdit::digitsText()
{
    return QStringLiteral("고객번호는 숫자로만 입력하세요.");
}

bool TFrmGonoEdit::save()
{
    const QString oldGono = m_customer.text(QStringLiteral("Gono"));
    const QString newGono = edNew->text().trimmed();
    CustomerService::Renumber r;
    try {
        // A customer not yet stored only takes the number into its row;
        // a stored one is renumbered here, in one transaction.
        r = m_customer.isInserting() ? CustomerService::checkNewNumber(Dm->db(), newGono)
                                     : CustomerService::renumber(Dm->db(), m_customer.key(), oldGono, newGono);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        edNew->setFocus();
        return false;
    }
    switch (r) {
    case CustomerService::Renumber::Done:
        break;
    case CustomerService::Renumber::Empty:
        Prompt::error(this, QStringLiteral("새 고객번호를 입력하세요."));
        edNew->setFocus();
        return false;
    case CustomerService::Renumber::NotDigits:
    case CustomerService::Renumber::Exists:
        Prompt::error(this, r == CustomerService::Renumber::Exists ? existsText() : digitsText());
        edNew->setFocus();
        edNew->selectAll();
        return false;
    }
    if (m_customer.isInserting()) {
        m_customer.setValue(QStringLiteral("Gono"), newGono);
        return true;
    }
    m_customer.setStored(QStringLiteral("Gono"), newGono);
    setSavedNum(m_customer.key());
    try {
        Dm->setCurrentGono(newGono);
        Dm->DbSales->reopen();
    } catch (const DbError &e) {
        // The new number is stored; only the views lag behind.
        Prompt::error(this, e.message());
    }
    return true;
}
