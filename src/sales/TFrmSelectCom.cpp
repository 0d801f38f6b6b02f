#include "TFrmSelectCom.h"
#include "data/Dm.h"
#include "data/RegisterQueries.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmSelectCom::TFrmSelectCom(int target, QLineEdit *codeBox, QLineEdit *nameBox, QWidget *parent)
    : QDialog(parent), m_target(target), m_codeBox(codeBox), m_nameBox(nameBox)
{
    setWindowTitle(QStringLiteral("입고처 선택"));
    resize(360, 420);
    m_query = new QueryModel(Dm->db(), this);
    try {
        RegisterQueries(Dm->db()).openSuppliersByName(*m_query);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setSource(m_query, {{QStringLiteral("코드"), QString(), QString(), 6}, {QStringLiteral("상호")}});
    m_grid->setCurrentRow(0);
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            if (m_typed.isEmpty()) {
                take();
            } else if (!takeCode(m_typed)) {
                // Not a code: a scan or keys meant for the window below.
                reject();
            }
        } else if (e->key() == Qt::Key_Escape) {
            e->accept();
            m_typed.clear();
            reject();
        } else if (e->key() == Qt::Key_Backspace && !m_typed.isEmpty()) {
            e->accept();
            m_typed.chop(1);
            m_typedLabel->setText(m_typed);
        } else if (const QString t = e->text(); !t.isEmpty() && t.at(0).isPrint()
                                                 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            e->accept();
            m_typed += t;
            m_typedLabel->setText(m_typed);
        }
    });
    connect(m_grid, &DataGrid::rowActivated, this, [this](int) { take(); });
    m_typedLabel = new QLabel(this);
    m_typedLabel->setObjectName(QStringLiteral("lbTyped"));
    m_typedLabel->setToolTip(QStringLiteral("코드를 입력하고 Enter 를 누르면 그 입고처를 고릅니다."));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_grid);
    lay->addWidget(m_typedLabel);
    m_grid->setFocus();
}

TFrmSelectCom::~TFrmSelectCom() = default;

void TFrmSelectCom::take()
{
    if (m_grid->currentRow() < 0) {
        reject();
        return;
    }
    m_code = m_grid->value(QStringLiteral("코드")).toString();
    m_name = m_grid->value(QStringLiteral("상호")).toString();
    m_taken = true;
    if (m_codeBox)
        m_codeBox->setText(m_code);
    if (m_target != 0 && m_nameBox)
        m_nameBox->setText(m_name);
    accept();
}

void TFrmSelectCom::done(int result)
{
    m_query->closeQuery();
    QDialog::done(result);
}

bool TFrmSelectCom::takeCode(const QString &code)
{
    QString name;
    try {
        RegisterQueries q(Dm->db());
        if (!q.supplierExists(code))
            return false;
        name = q.supplierName(code);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    m_code = code;
    m_name = name;
    m_taken = true;
    m_typed.clear();
    if (m_codeBox)
        m_codeBox->setText(m_code);
    if (m_target != 0 && m_nameBox)
        m_nameBox->setText(m_name);
    accept();
    return true;
}

bool TFrmSelectCom::choose(QWidget *parent, int target, QLineEdit *codeBox, QLineEdit *nameBox, QString *leftover)
{
    TFrmSelectCom picker(target, codeBox, nameBox, parent);
    const bool taken = Prompt::execDialog(&picker) == QDialog::Accepted && picker.taken();
    if (leftover)
        *leftover = taken ? QString() : picker.typedText();
    return taken;
}

bool TFrmSelectCom::enterCode(QWidget *parent, int target, QLineEdit *codeBox, QLineEdit *nameBox, QString *leftover)
{
    if (leftover)
        leftover->clear();
    const QString code = codeBox ? codeBox->text().trimmed() : QString();
    if (!code.isEmpty()) {
        try {
            RegisterQueries q(Dm->db());
            if (q.supplierExists(code)) {
                codeBox->setText(code);
                if (target != 0 && nameBox)
                    nameBox->setText(q.supplierName(code));
                return true;
            }
        } catch (const DbError &e) {
            Prompt::error(parent, e.message());
            return false;
        }
    }
    return choose(parent, target, codeBox, nameBox, leftover);
}
