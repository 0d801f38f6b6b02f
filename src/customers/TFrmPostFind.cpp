#include "TFrmPostFind.h"
#include "ListGrid.h"
#include "data/QueryModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmPostFind::TFrmPostFind(QueryModel *result, QWidget *parent)
    : TFrmPostFind(result,
                   {QStringLiteral("우편번호"), QStringLiteral("시도"), QStringLiteral("시군구"), QStringLiteral("읍면동"),
                    QStringLiteral("리"), QStringLiteral("도서"), QStringLiteral("번지"), QStringLiteral("대량발송처")},
                   parent)
{
}

TFrmPostFind::TFrmPostFind(QueryModel *result, const QStringList &captions, QWidget *parent)
    : QDialog(parent), m_result(result)
{
    setObjectName(QStringLiteral("FrmPostFind"));
    setWindowTitle(QStringLiteral("우편번호 찾기(선택 후 엔터를 누르세요)"));
    for (int i = 0; i < captions.size() && i < result->columnCount(); ++i)
        result->setHeaderData(i, Qt::Horizontal, captions.at(i));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(result);
    SetupListGrid(DBGrid1);
    for (int c = int(captions.size()); c < result->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, true);
    DBGrid1->resizeColumnsToContents();
    for (int c = 0; c < result->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, DBGrid1->columnWidth(c) + 16);
    DBGrid1->installEventFilter(this);
    if (result->rowCount() > 0)
        DBGrid1->setCurrentIndex(result->index(0, 0));
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmPostFind::btnOkClick);

    btnOk = new QPushButton(QStringLiteral("선택"), this);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TFrmPostFind::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DBGrid1);
    lay->addLayout(buttons);
    resize(720, 420);
    DBGrid1->setFocus();
}

void TFrmPostFind::btnOkClick()
{
    const QModelIndex cur = DBGrid1->currentIndex();
    if (!cur.isValid())
        return;
    m_chosen = m_result->record(cur.row());
    accept();
}

bool TFrmPostFind::eventFilter(QObject *o, QEvent *e)
{
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOkClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
