/*
 * Lists in a grid the products that the name search finds for the given text and lets the user
 * pick one. The query runs once, in the constructor; a database error is reported and the grid
 * shows whatever the model then holds. Enter on a non-empty grid, an activated row and the OK
 * button all accept the dialog, and chosenCode then reads the product code of the grid's current
 * row.
 */
#include "TFrmDspSangpum.h"
#include "data/Dm.h"
#include "data/ProductQueries.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDspSangpum::TFrmDspSangpum(const QString &name, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("상품찾기"));
    resize(760, 400);
    // The model is owned by the dialog and filled before the grid is bound to it.
    m_query = new QueryModel(Dm->db(), this);
    try {
        ProductQueries(Dm->db()).openNameSearch(*m_query, name);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    // Money and stock columns are shown with thousands grouping, the discount rate with two
    // decimals.
    m_grid->setSource(m_query, {{QStringLiteral("SangCode"), QStringLiteral("상품코드")},
                                {QStringLiteral("BarCode"), QStringLiteral("바코드")},
                                {QStringLiteral("SangName"), QStringLiteral("상품명"), QString(), -1},
                                {QStringLiteral("InPay"), QStringLiteral("입고가"), QStringLiteral("###,##0")},
                                {QStringLiteral("Danga"), QStringLiteral("판매가"), QStringLiteral("###,##0")},
                                {QStringLiteral("DcRate"), QStringLiteral("할인율"), QStringLiteral("0.00")},
                                {QStringLiteral("Jaego"), QStringLiteral("현재고"), QStringLiteral("###,##0")},
                                {QStringLiteral("SafeJaego"), QStringLiteral("안전재고"), QStringLiteral("###,##0")}});
    // Starting on the first row lets a single Enter pick the first match.
    m_grid->setCurrentRow(0);
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        // On an empty grid Enter is left alone, so the dialog never closes with OK and no product.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_grid->isEmpty()) {
            e->accept();
            accept();
        }
    });
    connect(m_grid, &DataGrid::rowActivated, this, &QDialog::accept);

    auto *ok = new QPushButton(QStringLiteral("확인"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // Without auto-default the button does not take Enter from the grid; only the grid's own
    // handler reacts to it.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_grid, 1);
    lay->addLayout(buttons);
    m_grid->setFocus();
}

QString TFrmDspSangpum::chosenCode() const
{
    // Read from the grid's current row at the moment of the call.
    return m_grid->value(QStringLiteral("SangCode")).toString();
}
