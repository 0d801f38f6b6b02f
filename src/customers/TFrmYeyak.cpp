#include "TFrmYeyak.h"
#include "widgets/DateField.h"
#include "widgets/FieldMoves.h"
#include "data/StaffQueries.h"
#include "data/Dm.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmYeyak::TFrmYeyak(RowEditor &row, const QString &customerName, QWidget *parent)
    : QDialog(parent), m_row(row)
{
    setObjectName(QStringLiteral("FrmYeyak"));
    setWindowTitle(QStringLiteral("상담"));

    edGono = new QLineEdit(row.text(QStringLiteral("Gono")), this);
    edGono->setReadOnly(true);
    edGono->setFocusPolicy(Qt::NoFocus);
    edName = new QLineEdit(customerName, this);
    edName->setReadOnly(true);
    edName->setFocusPolicy(Qt::NoFocus);
    edGDate = new DateField(this);
    edGDate->setDateText(row.text(QStringLiteral("GDate")));
    edYDate = new DateField(this);
    edYDate->setDateText(row.text(QStringLiteral("YDate")));
    cbDamdang = new QComboBox(this);
    cbDamdang->addItem(QString());
    try {
        cbDamdang->addItems(StaffQueries(Dm->db()).names());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    const QString staff = row.text(QStringLiteral("Damdang"));
    if (cbDamdang->findText(staff) < 0)
        cbDamdang->addItem(staff);
    cbDamdang->setCurrentIndex(cbDamdang->findText(staff));
    edBigo = new QLineEdit(row.text(QStringLiteral("Bigo")), this);
    LimitBytes(edBigo, 255, QStringLiteral("내용")); // CP949 bytes of Yeyak.Bigo
    edBigo->setMinimumWidth(360);

    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TFrmYeyak::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("고객번호"), edGono);
    form->addRow(QStringLiteral("고객성명"), edName);
    form->addRow(QStringLiteral("상담일"), edGDate);
    form->addRow(QStringLiteral("예약일"), edYDate);
    form->addRow(QStringLiteral("상담자"), cbDamdang);
    form->addRow(QStringLiteral("내용"), edBigo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    m_moves = new FieldMoves(btnOk, this);
    m_moves->setChain({edGDate, edYDate, cbDamdang, edBigo});
    m_moves->setArrowFields({edGDate, edYDate});
    edGDate->setFocus();
}

void TFrmYeyak::btnOkClick()
{
    if (!edGDate->isBlank() && !edGDate->isValidDate()) {
        Prompt::error(this, QStringLiteral("상담일을 바르게 입력하세요.\r\r예) 2005-05-10"));
        edGDate->setFocus();
        return;
    }
    if (!edYDate->isBlank() && !edYDate->isValidDate()) {
        Prompt::error(this, QStringLiteral("예약일을 바르게 입력하세요.\r\r예) 2005-05-10"));
        edYDate->setFocus();
        return;
    }
    RowEditor edited = m_row;
    edited.setValue(QStringLiteral("GDate"), edGDate->dateText());
    edited.setValue(QStringLiteral("YDate"), edYDate->dateText());
    edited.setValue(QStringLiteral("Damdang"), cbDamdang->currentText());
    edited.setValue(QStringLiteral("Bigo"), edBigo->text());
    try {
        edited.post(Dm->db());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    m_row = edited;
    accept();
}
