#include "TFrmRestore.h"
#include "ArchivePanel.h"
#include "DataRestore.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Alias.h"
#include "data/Dm.h"
#include "users/Session.h"
#include "widgets/FilePrompt.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {
const QString kQuestion = QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?.");

QString sizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return FormatNumber(double((bytes + 1023) / 1024), QStringLiteral(",0")) + QStringLiteral(" KB");
    return FormatNumber(bytes / 1048576.0, QStringLiteral(",0.0")) + QStringLiteral(" MB");
}
} // namespace

TFrmRestore::TFrmRestore(QWidget *parent) : BusyDialog(parent)
{
    setWindowTitle(QStringLiteral("자료 복구"));
    auto *layout = new QVBoxLayout(this);

    auto *caption = new QLabel(QStringLiteral("백업 파일 목록(&L)"), this);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("lblFolder"));
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folder->setWordWrap(true);
    m_archives = new QTreeWidget(this);
    m_archives->setObjectName(QStringLiteral("lstArchives"));
    m_archives->setRootIsDecorated(false);
    m_archives->setUniformRowHeights(true);
    m_archives->setAllColumnsShowFocus(true);
    m_archives->setSelectionMode(QAbstractItemView::SingleSelection);
    m_archives->setHeaderLabels({QStringLiteral("백업 일시"), QStringLiteral("종류"), QStringLiteral("파일 이름"),
                                 QStringLiteral("크기")});
    m_archives->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    m_archives->header()->setStretchLastSection(false);
    m_archives->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_archives->setMinimumHeight(150);
    caption->setBuddy(m_archives);
    m_btnBrowse = new QPushButton(QStringLiteral("찾아보기..."), this);
    m_btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    m_btnBrowse->setAutoDefault(false);
    m_btnBrowse->setToolTip(QStringLiteral("다른 폴더나 USB 메모리에 있는 백업 파일을 골라 복구합니다."));
    auto *head = new QHBoxLayout;
    head->addWidget(caption);
    head->addSpacing(12);
    head->addWidget(m_folder, 1);
    layout->addLayout(head);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_archives, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(m_btnBrowse);
    side->addStretch(1);
    listRow->addLayout(side);
    layout->addLayout(listRow, 3);

    m_panel = new ArchivePanel(false, this);
    m_panel->fileList()->setMinimumHeight(90);
    layout->addWidget(m_panel, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk = new QPushButton(QStringLiteral("복구"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter in the list restores the selected archive.
    m_btnOk->setDefault(true);
    m_btnClose = new QPushButton(QStringLiteral("닫기"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setAutoDefault(false);
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnClose);
    layout->addLayout(buttons);
    connect(m_btnOk, &QPushButton::clicked, this, &TFrmRestore::btnOkClick);
    connect(m_btnBrowse, &QPushButton::clicked, this, &TFrmRestore::btnBrowseClick);
    connect(m_btnClose, &QPushButton::clicked, this, &BusyDialog::btnCloseClick);
    connect(m_archives, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(); });
    setTabOrder(m_archives, m_btnBrowse);
    setTabOrder(m_btnBrowse, m_btnOk);
    setTabOrder(m_btnOk, m_btnClose);
    refreshArchives();
    m_archives->setFocus();
    resize(640, 480);
}

QStringList TFrmRestore::rowTexts(const BackupArchiveInfo &a)
{
    const QString when = a.timeKnown ? a.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : DateText(a.made.date());
    const QString kind = !a.own ? QStringLiteral("기타") : a.safety ? QStringLiteral("복구 전 자동 저장") : QStringLiteral("백업");
    return {when, kind, QFileInfo(a.path).fileName(), sizeText(a.size)};
}

void TFrmRestore::refreshArchives(const QString &select)
{
    const QString folder = BackupFolder();
    m_archives->clear();
    const QList<BackupArchiveInfo> found = ListBackupArchives(folder);
    QList<QTreeWidgetItem *> items;
    items.reserve(found.size());
    QTreeWidgetItem *chosen = nullptr;
    const QString wanted = select.isEmpty() ? QString() : QFileInfo(select).absoluteFilePath();
    for (const BackupArchiveInfo &a : found) {
        auto *item = new QTreeWidgetItem(rowTexts(a));
        item->setData(0, Qt::UserRole, a.path);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(2, QDir::toNativeSeparators(a.path));
        if (!wanted.isEmpty() && a.path == wanted)
            chosen = item;
        items << item;
    }
    m_archives->addTopLevelItems(items);
    // Room for the header's own text and a gap before the next column.
    for (int c : {0, 1, 3}) {
        m_archives->resizeColumnToContents(c);
        m_archives->setColumnWidth(c, m_archives->columnWidth(c) + 16);
    }
    if (!chosen && !items.isEmpty())
        chosen = items.first();
    if (chosen) {
        m_archives->setCurrentItem(chosen);
        chosen->setSelected(true);
        m_archives->scrollToItem(chosen);
    }
    m_folder->setText(found.isEmpty() ? QStringLiteral("백업 폴더 %1 에 백업 파일이 없습니다. [찾아보기...]로 고르세요.")
                                             .arg(QDir::toNativeSeparators(folder))
                                      : QStringLiteral("백업 폴더: ") + QDir::toNativeSeparators(folder));
}

QString TFrmRestore::selectedArchive() const
{
    const QList<QTreeWidgetItem *> selected = m_archives->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, Qt::UserRole).toString();
}

QString TFrmRestore::chooseArchive()
{
    FileQuestion q;
    q.title = QStringLiteral("복구할 백업 파일");
    q.filter = QStringLiteral("*.ZIP (*.zip *.ZIP)");
    q.folder = BackupFolder();
    q.mode = FileQuestion::OpenOne;
    return AskForFile(this, q, [](QFileDialog &dialog) {
        // Whole sizes and dates in its columns, whole folder names at the side
        // (found by the names Qt gives its parts; left as they are otherwise).
        dialog.resize(820, 480);
        if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
            for (int c = 1; c < view->header()->count(); ++c)
                view->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        if (auto *split = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
            split->setSizes({180, 640});
    });
}

void TFrmRestore::btnOkClick()
{
    if (isBusy())
        return;
    const QString selected = selectedArchive();
    if (selected.isEmpty()) {
        btnBrowseClick();
        return;
    }
    if (!Prompt::confirm(this, kQuestion))
        return;
    restoreFrom(selected);
}

void TFrmRestore::btnBrowseClick()
{
    if (isBusy())
        return;
    if (!Prompt::confirm(this, kQuestion))
        return;
    const QString archive = chooseArchive();
    if (archive.isEmpty())
        return;
    restoreFrom(archive);
}

void TFrmRestore::restoreFrom(const QString &archive)
{
    if (!Dm) {
        Prompt::error(this, QStringLiteral("자료가 열려 있지 않습니다."));
        return;
    }

    setBusy(true);
    for (QWidget *w : {static_cast<QWidget *>(m_btnOk), static_cast<QWidget *>(m_btnBrowse),
                       static_cast<QWidget *>(m_btnClose), static_cast<QWidget *>(m_archives)})
        w->setEnabled(false);
    std::optional<BusyCursor> cursor(std::in_place);
    auto finish = [&] {
        cursor.reset();
        setBusy(false);
        for (QWidget *w : {static_cast<QWidget *>(m_btnOk), static_cast<QWidget *>(m_btnBrowse),
                           static_cast<QWidget *>(m_btnClose), static_cast<QWidget *>(m_archives)})
            w->setEnabled(true);
    };

    // The chosen archive is checked and unpacked beside the data first: a
    // refused one costs nothing, and choosing today's safety archive itself
    // still restores what it held before a new safety copy takes its name.
    m_panel->clearList();
    DataRestore restore(Dm->source());
    restore.setObserver(m_panel->observer(false));
    if (!restore.prepare(archive)) {
        finish();
        Prompt::error(this, restore.error());
        return;
    }
    // The data as it is now survives in the safety archive before anything
    // is replaced; the clean-up of older archives spares the chosen one.
    m_panel->clearList();
    ArchiveOptions options;
    options.spare = archive;
    const ArchiveResult safety = ArchiveDataFolder(SafetyArchiveName(Clock::today()), m_panel->observer(true), options);
    if (!safety.ok) {
        finish();
        refreshArchives(archive);
        Prompt::error(this, safety.error + QStringLiteral("\r\r복구하지 않았습니다."));
        return;
    }
    if (!restore.installFiles(Dm)) {
        finish();
        refreshArchives(archive);
        Prompt::error(this, restore.error());
        return;
    }
    m_panel->fileList()->clear();
    m_panel->fileList()->addItems(restore.preparedFiles());
    m_panel->fileList()->scrollToBottom();
    cursor.reset();
    Prompt::info(this, QStringLiteral("압축 풀기 완료 : ") + QString::number(restore.installedCount()));
    finish();

    const bool reopened = restore.reopen(Dm, m_reopen);
    // The safety archive is new in the list; the restored one stays selected.
    refreshArchives(archive);
    if (!reopened) {
        Prompt::error(this, QStringLiteral("복구한 자료에 문제가 있거나, 프로그램 버전과 맞지 않습니다.\r\r구입처에 문의하세요"));
        Session::LoggedIn = false;
    } else if (!restore.notice().isEmpty()) {
        Prompt::info(this, restore.notice());
    }
}
