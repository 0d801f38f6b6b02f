#include "TFrmDataRebuild.h"
#include "ArchivePanel.h"
#include "DataRebuild.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataRebuild::TFrmDataRebuild(QWidget *parent) : BusyDialog(parent)
{
    setWindowTitle(QStringLiteral("데이터 정리"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("데이터를 검사하여 최적화 합니다"), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge"));
    m_gauge->setRange(0, int(DataRebuild::tableOrder().size()));
    m_gauge->setValue(0);
    m_gauge->setFormat(QStringLiteral("%v / %m"));
    layout->addWidget(m_gauge);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnSave = new QPushButton(QStringLiteral("정리"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose = new QPushButton(QStringLiteral("닫기"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnSave, &QPushButton::clicked, this, &TFrmDataRebuild::btnSaveClick);
    connect(m_btnClose, &QPushButton::clicked, this, &BusyDialog::btnCloseClick);
    resize(360, 140);
}

void TFrmDataRebuild::btnSaveClick()
{
    if (isBusy() || !Dm)
        return;
    setBusy(true);
    m_btnSave->setEnabled(false);
    m_btnClose->setEnabled(false);
    DataRebuild rebuild;
    bool ok;
    {
        BusyCursor cursor;
        ok = rebuild.run(Dm, [this](int done, int total) {
            m_gauge->setMaximum(total);
            m_gauge->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    setBusy(false);
    m_btnSave->setEnabled(true);
    m_btnClose->setEnabled(true);
    if (ok)
        Prompt::info(this, QStringLiteral("완료되었습니다."));
    else
        Prompt::error(this, rebuild.error());
}
