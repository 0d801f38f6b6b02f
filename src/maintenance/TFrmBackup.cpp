#include "TFrmBackup.h"
#include "ArchivePanel.h"
#include "common/Clock.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmBackup::TFrmBackup(QWidget *parent) : BusyDialog(parent)
{
    setWindowTitle(QStringLiteral("자료저장"));
    auto *layout = new QVBoxLayout(this);
    m_panel = new ArchivePanel(true, this);
    layout->addWidget(m_panel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnSave = new QPushButton(QStringLiteral("백업"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnClose = new QPushButton(QStringLiteral("닫기"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnSave, &QPushButton::clicked, this, &TFrmBackup::btnSaveClick);
    connect(m_btnClose, &QPushButton::clicked, this, &BusyDialog::btnCloseClick);
    resize(460, 380);
}

void TFrmBackup::btnSaveClick()
{
    if (isBusy())
        return;
    setBusy(true);
    m_btnSave->setEnabled(false);
    m_btnClose->setEnabled(false);
    {
        BusyCursor cursor;
        m_panel->clearList();
        m_result = ArchiveDataFolder(BackupArchiveName(Clock::today()), m_panel->observer(true));
    }
    setBusy(false);
    m_btnClose->setEnabled(true);
    if (m_result.ok)
        Prompt::info(this, QString::number(m_result.files) + QStringLiteral(" 개의 파일을 압축하였습니다."));
    else
        Prompt::error(this, m_result.error);
    m_btnSave->setEnabled(true);
}
