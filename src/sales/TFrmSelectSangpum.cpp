#include "TFrmSelectSangpum.h"
#include "data/Dm.h"
#include "data/ProductQueries.h"
#include "data/QueryModel.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TFrmSelectSangpum::TFrmSelectSangpum(int target, const QString &filter, bool byName, QWidget *parent)
    : QDialog(parent), m_target(target)
{
    setObjectName(QStringLiteral("FrmSelectSangpum"));
    setWindowTitle(QStringLiteral("상품 선택"));
    resize(720, 460);
    m_query = new QueryModel(Dm->db(), this);
    try {
        ProductQueries(Dm->db()).openPicker(*m_query, filter, byName);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // Sale entry (target 2) prices at the selling price; stock entry
    // (target 1) at the cost price, with the label flag.
    const QList<GridColumn> forSale{{QStringLiteral("SangCode"), QStringLiteral("상품코드"), QString(), 11},
                                    {QStringLiteral("BarCode"), QStringLiteral("바코드"), QString(), 16},
                                    {QStringLiteral("SangName"), QStringLiteral("상품명"), QString(), -1},
                                    {QStringLiteral("Danga"), QStringLiteral("판매단가"), QStringLiteral(",0;-,0"), 10},
                                    {QStringLiteral("DcRate"), QStringLiteral("할인율"), QStringLiteral(",0.0"), 6},
                                    {QStringLiteral("Jaego"), QStringLiteral("재고"), QStringLiteral(",0;-,0"), 7}};
    const QList<GridColumn> forStock{{QStringLiteral("SangCode"), QStringLiteral("상품코드"), QString(), 11},
                                     {QStringLiteral("BarCode"), QStringLiteral("바코드"), QString(), 16},
                                     {QStringLiteral("SangName"), QStringLiteral("상품명"), QString(), -1},
                                     {QStringLiteral("InPay"), QStringLiteral("입고단가"), QStringLiteral(",0;-,0"), 10},
                                     {QStringLiteral("Jaego"), QStringLiteral("재고"), QStringLiteral(",0;-,0"), 7},
                                     {QStringLiteral("Prnstatus"), QStringLiteral("출력"), QString(), 6}};
    m_grid->setSource(m_query, target == 1 ? forStock : forSale);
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

TFrmSelectSangpum::~TFrmSelectSangpum() = default;

void TFrmSelectSangpum::take()
{
    if (m_grid->currentRow() < 0) {
        reject();
        return;
    }
    try {
        m_taken = ProductQueries(Dm->db()).product(m_grid->value(QStringLiteral("Num")).toLongLong());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    if (m_taken.isEmpty()) {
        Prompt::info(this, QStringLiteral("선택한 상품이 방금 삭제되었습니다.\r\r다른 상품을 선택하세요."));
        return;
    }
    accept();
}

void TFrmSelectSangpum::done(int result)
{
    m_query->closeQuery();
    QDialog::done(result);
}

QSqlRecord TFrmSelectSangpum::choose(QWidget *parent, int target, const QString &filter, bool byName)
{
    TFrmSelectSangpum picker(target, filter, byName, parent);
    if (Prompt::execDialog(&picker) == QDialog::Accepted)
        return picker.taken();
    return QSqlRecord();
}
