#include "TFrmRestore.h"
#include "ArchivePanel.h"
#include "DataRestore.h"
#include "common/Clock.h"
#include "data/Alias.h"
#include "data/Dm.h"
#include "users/Session.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

TFrmRestore::TFrmRestore(QWidget *parent) : BusyDialog(parent)
{
    setWindowTitle(QStringLiteral("자료 복구"));
    auto *layout = new QVBoxLayout(this);
    m_panel = new ArchivePanel(false, this);
    layout->addWidget(m_panel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk = new QPushButton(QStringLiteral("복구"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnClose = new QPushButton(QStringLiteral("닫기"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, &TFrmRestore::btnOkClick);
    connect(m_btnClose, &QPushButton::clicked, this, &BusyDialog::btnCloseClick);
    resize(460, 360);
}

QString TFrmRestore::chooseArchive()
{
    QFileDialog dialog(this, QStringLiteral("복구할 백업 파일"), BackupFolder(), QStringLiteral("*.ZIP (*.zip *.ZIP)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog (no desktop one) would otherwise speak English.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("찾는 위치:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("파일 이름:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("파일 형식:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("열기"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("취소"));
    if (Prompt::execDialog(&dialog) != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void TFrmRestore::btnOkClick()
{
    if (isBusy())
        return;
    if (!Prompt::confirm(this, QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?.")))
        return;
    const QString archive = chooseArchive();
    if (archive.isEmpty())
        return;
    if (!Dm) {
        Prompt::error(this, QStringLiteral("자료가 열려 있지 않습니다."));
        return;
    }

    setBusy(true);
    m_btnOk->setEnabled(false);
    m_btnClose->setEnabled(false);
    std::optional<BusyCursor> cursor(std::in_place);
    auto finish = [&] {
        cursor.reset();
        setBusy(false);
        m_btnOk->setEnabled(true);
        m_btnClose->setEnabled(true);
    };

    // The chosen archive is checked and unpacked beside the data first: a
    // refused one costs nothing, and choosing today's safety archive itself
    // still restores what it held before a new safety copy takes its name.
    m_panel->clearList();
    DataRestore restore(Dm->dataDir());
    restore.setObserver(m_panel->observer(false));
    if (!restore.prepare(archive)) {
        finish();
        Prompt::error(this, restore.error());
        return;
    }
    // The data as it is now survives in the safety archive before anything is replaced.
    m_panel->clearList();
    const ArchiveResult safety = ArchiveDataFolder(SafetyArchiveName(Clock::today()), m_panel->observer(true));
    if (!safety.ok) {
        finish();
        Prompt::error(this, safety.error + QStringLiteral("\r\r복구하지 않았습니다."));
        return;
    }
    if (!restore.installFiles(Dm)) {
        finish();
        Prompt::error(this, restore.error());
        return;
    }
    m_panel->fileList()->clear();
    m_panel->fileList()->addItems(restore.preparedFiles());
    cursor.reset();
    Prompt::info(this, QStringLiteral("압축 풀기 완료 : ") + QString::number(restore.installedCount()));
    finish();

    if (!restore.reopen(Dm, m_reopen)) {
        Prompt::error(this, QStringLiteral("복구한 자료에 문제가 있거나, 프로그램 버전과 맞지 않습니다.\r\r구입처에 문의하세요"));
        Session::LoggedIn = false;
    }
}
