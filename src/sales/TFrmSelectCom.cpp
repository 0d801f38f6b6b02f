#include "TFrmSelectCom.h"
#include "data/Dm.h"
#include "data/RegisterQueries.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"

#include <QKeyEvent>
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
            take();
        } else if (e->key() == Qt::Key_Escape) {
            e->accept();
            reject();
        }
    });
    connect(m_grid, &DataGrid::rowActivated, this, [this](int) { take(); });
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_grid);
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

bool TFrmSelectCom::choose(QWidget *parent, int target, QLineEdit *codeBox, QLineEdit *nameBox)
{
    TFrmSelectCom picker(target, codeBox, nameBox, parent);
    return Prompt::execDialog(&picker) == QDialog::Accepted && picker.taken();
}
