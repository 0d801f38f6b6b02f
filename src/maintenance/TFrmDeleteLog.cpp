#include "TFrmDeleteLog.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/DeletionLog.h"
#include "data/Dm.h"
#include "data/QueryModel.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/GridOutput.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

TFrmDeleteLog::TFrmDeleteLog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDeleteLog"));
    setWindowTitle(QStringLiteral("삭제 기록"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sDate = new DateField(bar);
    sDate->setObjectName(QStringLiteral("sDate"));
    eDate = new DateField(bar);
    eDate->setObjectName(QStringLiteral("eDate"));
    bar->addWidget(new QLabel(QStringLiteral(" 삭제일 "), bar));
    bar->addWidget(sDate);
    bar->addWidget(new QLabel(QStringLiteral(" ~ "), bar));
    bar->addWidget(eDate);
    bar->addSeparator();
    btnSearch = bar->addAction(QStringLiteral("검색"), this, &TFrmDeleteLog::reload);
    btnPrint = bar->addAction(QStringLiteral("출력"), this, &TFrmDeleteLog::btnPrintClick);
    btnSave = bar->addAction(QStringLiteral("저장"), this, &TFrmDeleteLog::btnSaveClick);
    btnClose = bar->addAction(QStringLiteral("닫기"), this, &QDialog::reject);

    m_model = new QueryModel(Dm->db(), this);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->bindListKeys({{}, {}, {}, [this] { reject(); }});
    lbCount = new QLabel(this);

    auto *v = new QVBoxLayout(this);
    v->addWidget(bar);
    v->addWidget(DBGrid, 1);
    v->addWidget(lbCount);
    resize(1100, 640);

    // The month so far: what a master looks at after a day or a week.
    const QDate today = Clock::today();
    sDate->setDateText(DateText(QDate(today.year(), today.month(), 1)));
    eDate->setDateText(DateText(today));
    connect(eDate, &QLineEdit::returnPressed, this, &TFrmDeleteLog::reload);
    connect(sDate, &QLineEdit::returnPressed, this, &TFrmDeleteLog::reload);
    reload();
    DBGrid->setFocus();
}

void TFrmDeleteLog::reload()
{
    if (!sDate->isValidDate() || !eDate->isValidDate()) {
        Prompt::info(this, QStringLiteral("기간을 정확히 선택하세요"));
        return;
    }
    try {
        DeletionLog(Dm->db()).openList(*m_model, sDate->dateText().trimmed(), eDate->dateText().trimmed());
        m_model->fetchAllRows();
        if (!m_built)
            DBGrid->setSource(m_model, {{QStringLiteral("DDate"), QStringLiteral("삭제일")},
                                        {QStringLiteral("DTime"), QStringLiteral("시각")},
                                        {QStringLiteral("UserName"), QStringLiteral("삭제자")},
                                        {QStringLiteral("Computer"), QStringLiteral("컴퓨터")},
                                        {QStringLiteral("Kind"), QStringLiteral("구분")},
                                        {QStringLiteral("RowKey"), QStringLiteral("번호")},
                                        {QStringLiteral("RowText"), QStringLiteral("삭제된 자료"), QString(), -1}});
        m_built = true;
        DBGrid->setCurrentRow(0);
        lbCount->setText(QStringLiteral("자료수 : %1").arg(FormatNumber(m_model->rowCount(), QStringLiteral("###,##0"))));
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
}

void TFrmDeleteLog::btnPrintClick()
{
    if (!m_built)
        return;
    GridOutput::PrintList(this, DBGrid,
                          QStringLiteral("삭제 기록 [%1~%2]").arg(sDate->dateText().trimmed(), eDate->dateText().trimmed()));
}

void TFrmDeleteLog::btnSaveClick()
{
    if (!m_built)
        return;
    GridOutput::ExportList(this, DBGrid, QStringLiteral("삭제기록"));
}
