#include "TFrmAccountInPut.h"
#include "CashBook.h"
#include "TFrmAccount.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/AccountQueries.h"
#include "data/Dm.h"
#include "data/TableDefs.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/LimitBytes.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAccountInPut::TFrmAccountInPut(qint64 num, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAccountInPut"));
    setWindowTitle(QStringLiteral("출납"));
    if (num != 0) {
        m_row = RowEditor::load(Dm->db(), QStringLiteral("Account"), num);
        if (!m_row.isValid())
            throw DbError(QStringLiteral("찾을 수 없습니다."));
    }

    const int cw = fontMetrics().averageCharWidth();
    auto line = [&](const char *name, const char *field, int chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(cw * chars + 12);
        if (const FieldDef *f = FindTable(QStringLiteral("Account"))->field(QString::fromLatin1(field)))
            LimitBytes(e, f->size, Database::fieldLabel(*f));
        return e;
    };
    edDate = new DateField(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCaption(QStringLiteral("월일"));
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setFixedWidth(cw * 8 + 12);
    edName = line("edName", "GaejungName", 30);
    edText = line("edText", "InOutText", 30);
    edIn = new MoneyEdit(this);
    edIn->setObjectName(QStringLiteral("edIn"));
    edOut = new MoneyEdit(this);
    edOut->setObjectName(QStringLiteral("edOut"));
    edBigo = line("edBigo", "Bigo", 30);

    btnNext = new QPushButton(QStringLiteral("계속F8"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnSave = new QPushButton(QStringLiteral("저장F9"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("취 소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnNext, btnSave, btnCancel})
        b->setAutoDefault(false);
    connect(btnNext, &QPushButton::clicked, this, &TFrmAccountInPut::btnNextClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmAccountInPut::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("월  일"), edDate);
    form->addRow(QStringLiteral("계정코드"), edCode);
    form->addRow(QStringLiteral("계정명"), edName);
    form->addRow(QStringLiteral("내    용"), edText);
    form->addRow(QStringLiteral("수입금액"), edIn);
    form->addRow(QStringLiteral("지출금액"), edOut);
    form->addRow(QStringLiteral("비  고"), edBigo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addStretch(1);
    left->addLayout(buttons);

    m_codes = new QueryModel(Dm->db(), this);
    codeGrid = new DataGrid(this);
    codeGrid->setObjectName(QStringLiteral("codeGrid"));
    try {
        AccountQueries(Dm->db()).openCodes(*m_codes);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    codeGrid->setSource(m_codes, {{QStringLiteral("GaejungCode"), QStringLiteral("계정코드")},
                                  {QStringLiteral("GaejungName"), QStringLiteral("계정명"), QString(), -1},
                                  {QStringLiteral("Gubun"), QStringLiteral("구분")}});
    codeGrid->setMinimumWidth(cw * 44);
    connect(codeGrid, &DataGrid::rowActivated, this, [this](int) { takeCode(true); });
    connect(codeGrid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            takeCode(false);
        }
    });
    connect(edCode, &QLineEdit::textEdited, this, &TFrmAccountInPut::codeTyped);

    auto *lay = new QHBoxLayout(this);
    lay->addLayout(left);
    lay->addWidget(codeGrid, 1);

    m_order = {edDate, edCode, edName, edText, edIn, edOut, edBigo, btnNext};
    for (QWidget *w : m_order)
        w->installEventFilter(this);

    if (m_row.isValid())
        showRow();
    else
        startNew(DateText(Clock::today()));
    resize(820, 360);
    edCode->setFocus();
}

void TFrmAccountInPut::startNew(const QString &date)
{
    m_row = RowEditor::forInsert(QStringLiteral("Account"), {{QStringLiteral("GDate"), date},
                                                             {QStringLiteral("Inpay"), 0.0},
                                                             {QStringLiteral("Outpay"), 0.0}});
    showRow();
}

void TFrmAccountInPut::showRow()
{
    edDate->setDateText(m_row.text(QStringLiteral("GDate")));
    edCode->setText(m_row.text(QStringLiteral("GaejungCode")));
    edName->setText(m_row.text(QStringLiteral("GaejungName")));
    edText->setText(m_row.text(QStringLiteral("InOutText")));
    edIn->setValue(m_row.value(QStringLiteral("Inpay")));
    edOut->setValue(m_row.value(QStringLiteral("Outpay")));
    edBigo->setText(m_row.text(QStringLiteral("Bigo")));
    if (!edCode->text().isEmpty())
        codeGrid->locate(QStringLiteral("GaejungCode"), edCode->text());
}

void TFrmAccountInPut::codeTyped()
{
    // The list moves to the first code at or after the number typed.
    bool ok = false;
    const int n = edCode->text().trimmed().toInt(&ok);
    if (codeGrid->isEmpty())
        return;
    if (!ok) {
        codeGrid->setCurrentRow(0);
        return;
    }
    const QString wanted = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    m_codes->fetchAllRows();
    const int rows = m_codes->rowCount();
    int row = rows - 1;
    for (int r = 0; r < rows; ++r)
        if (m_codes->value(r, QStringLiteral("GaejungCode")).toString() >= wanted) {
            row = r;
            break;
        }
    codeGrid->setCurrentRow(row);
}

void TFrmAccountInPut::takeCode(bool zeroAmounts)
{
    if (codeGrid->isEmpty() || codeGrid->currentRow() < 0)
        return;
    edCode->setText(codeGrid->value(QStringLiteral("GaejungCode")).toString());
    edName->setText(codeGrid->value(QStringLiteral("GaejungName")).toString());
    if (zeroAmounts) {
        edIn->setValue(0.0);
        edOut->setValue(0.0);
    }
    edText->setFocus();
}

QString TFrmAccountInPut::currentKind() const
{
    if (codeGrid->isEmpty() || codeGrid->currentRow() < 0)
        return QString();
    return codeGrid->value(QStringLiteral("Gubun")).toString();
}

bool TFrmAccountInPut::postEntry()
{
    if (!edDate->isValidDate()) {
        Prompt::info(this, QStringLiteral("월일을 바르게 입력하세요."));
        edDate->setFocus();
        return false;
    }
    m_row.setValue(QStringLiteral("GDate"), edDate->dateText().trimmed());
    m_row.setValue(QStringLiteral("GaejungCode"), edCode->text().trimmed());
    m_row.setValue(QStringLiteral("GaejungName"), edName->text());
    m_row.setValue(QStringLiteral("InOutText"), edText->text());
    m_row.setValue(QStringLiteral("Inpay"), edIn->value());
    m_row.setValue(QStringLiteral("Outpay"), edOut->value());
    m_row.setValue(QStringLiteral("Bigo"), edBigo->text());
    const Outcome o = CashBook(Dm->db()).post(m_row);
    if (!o.ok()) {
        ShowBookOutcome(this, o);
        return false;
    }
    ++m_saved;
    return true;
}

bool TFrmAccountInPut::btnNextClick()
{
    if (!postEntry())
        return false;
    startNew(edDate->dateText().trimmed());
    edCode->setFocus();
    return true;
}

bool TFrmAccountInPut::btnSaveClick()
{
    if (!postEntry())
        return false;
    accept();
    return true;
}

void TFrmAccountInPut::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        btnNextClick();
        return;
    case Qt::Key_F9:
        btnSaveClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // no default button
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TFrmAccountInPut::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const int key = k->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool down = key == Qt::Key_Down, up = key == Qt::Key_Up;
    auto *w = qobject_cast<QWidget *>(watched);
    if (w == btnNext && enter) {
        btnNextClick();
        return true;
    }
    if (w == edCode) {
        if (enter || down) {
            if (!codeGrid->isEmpty()) {
                takeCode(true);
                return true;
            }
            edName->setFocus();
            return true;
        }
        return false;
    }
    if (w == edText && (enter || down)) {
        const QString kind = currentKind();
        if (kind == QStringLiteral("지출"))
            edOut->setFocus();
        else if (kind == QStringLiteral("수입"))
            edIn->setFocus();
        return true;
    }
    if (w == edText && up) {
        edCode->setFocus();
        return true;
    }
    if ((w == edIn || w == edOut) && (enter || down || up)) {
        (enter ? static_cast<QWidget *>(edBigo) : down ? static_cast<QWidget *>(btnNext) : static_cast<QWidget *>(edText))
            ->setFocus();
        return true;
    }
    const int at = int(m_order.indexOf(w));
    if (at >= 0 && (enter || down) && at + 1 < m_order.size()) {
        m_order[at + 1]->setFocus();
        return true;
    }
    if (at > 0 && up) {
        m_order[at - 1]->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
