#include "TFrmAutoBackup.h"
#include "ArchivePanel.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFrmAutoBackup::TFrmAutoBackup(QWidget *parent) : BusyDialog(parent)
{
    setWindowTitle(QStringLiteral("자료저장"));
    setBusy(true); // the exit backup is not skipped by Esc or the close box
    auto *layout = new QVBoxLayout(this);
    m_panel = new ArchivePanel(true, this);
    layout->addWidget(m_panel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnClose = new QPushButton(QStringLiteral("종료"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setVisible(false);
    // Keeps the row's height while the button is hidden.
    QSizePolicy keep = m_btnClose->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_btnClose->setSizePolicy(keep);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnClose, &QPushButton::clicked, this, &BusyDialog::btnCloseClick);
    resize(460, 380);
}

void TFrmAutoBackup::showEvent(QShowEvent *e)
{
    BusyDialog::showEvent(e);
    // Once painted, the backup starts by itself.
    if (!m_started)
        QTimer::singleShot(0, this, &TFrmAutoBackup::FormActivate);
}

void TFrmAutoBackup::FormActivate()
{
    if (m_started)
        return;
    m_started = true;
    const QString today = DateText(Clock::today());
    QString dateError;
    {
        BusyCursor cursor;
        m_panel->clearList();
        // The archive carries today's date in its own copy of the settings;
        // the live data learns it only once the archive is complete, so a
        // failed or killed backup is tried again at the next exit.
        ArchiveOptions options;
        options.backupDate = today;
        m_result = ArchiveDataFolder(BackupArchiveName(Clock::today()), m_panel->observer(true), options);
        if (m_result.ok) {
            m_panel->setStatus(QStringLiteral(" ") + QString::number(m_result.files)
                               + QStringLiteral(" 개의 파일을 압축하였습니다."));
            try {
                if (Dm)
                    Dm->updateSetup({{QStringLiteral("BackupDate"), today}});
            } catch (const DbError &e) {
                dateError = e.message();
            }
        } else {
            m_panel->setStatus(QStringLiteral(" 자동 백업을 하지 못했습니다."));
        }
    }
    m_done = true;
    setBusy(false);
    if (!m_result.ok)
        Prompt::error(this, QStringLiteral("자동 백업을 하지 못했습니다.\r\r") + m_result.error
                                + QStringLiteral("\r\r다음에 프로그램을 마칠 때 다시 백업합니다."));
    else if (!dateError.isEmpty())
        Prompt::error(this, QStringLiteral("백업은 끝났으나 백업 날짜를 기록하지 못했습니다.\r\r") + dateError);
    m_btnClose->setVisible(true);
    m_btnClose->setFocus();
}
