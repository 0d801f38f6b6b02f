/*
 * Shows one archive run: an optional path row, the file list, a status line and two gauges. The
 * observer built by observer() never writes to the widgets itself. Its callbacks store names,
 * status text and percents in the pending fields and call changed(). changed() moves them onto the
 * screen together and runs the event loop without user input: at once for the naming, preparing,
 * saving and finished events, and otherwise only after kPaintEveryMs have passed since the last
 * paint. The callbacks capture this, so the panel must outlive any run that uses its observer;
 * BackupFolder and ArchiveDataFolder set up a DataArchiver from the open data and its settings.
 */
#include "ArchivePanel.h"
#include "common/AppPaths.h"
#include "data/Alias.h"
#include "data/Dm.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

ArchivePanel::ArchivePanel(bool showPath, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without showPath m_path stays null, and both archiveNamed and archivePath check for that.
    if (showPath) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(QStringLiteral("저장경로"), this);
        m_path = new QLabel(this);
        m_path->setObjectName(QStringLiteral("lblPath"));
        m_path->setFrameShape(QFrame::StyledPanel);
        m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_path->setMinimumWidth(300);
        row->addWidget(caption);
        row->addWidget(m_path, 1);
        layout->addLayout(row);
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FileList"));
    m_list->setMinimumHeight(160);
    // One line per name: adding rows never measures the rows already there.
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    // Reserves one text line plus 6 pixels, so the layout keeps its height when the status is
    // cleared to an empty string.
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 6);
    layout->addWidget(m_status);
    m_fileGauge = new QProgressBar(this);
    m_fileGauge->setObjectName(QStringLiteral("FileGauge"));
    m_totalGauge = new QProgressBar(this);
    m_totalGauge->setObjectName(QStringLiteral("TotalGauge"));
    // Both gauges take whole percents from 0 to 100, the range the observer's progress callback
    // delivers.
    for (QProgressBar *g : {m_fileGauge, m_totalGauge}) {
        g->setRange(0, 100);
        g->setValue(0);
        layout->addWidget(g);
    }
    // Starts the default clock, which elapsed() uses whenever no test clock has been set.
    m_steady.start();
}

qint64 ArchivePanel::elapsed() const
{
    return m_clock ? m_clock() : m_steady.elapsed();
}

void ArchivePanel::pump()
{
    // Paint what changed; clicks wait, the buttons are off while busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ArchivePanel::flush()
{
    // The held names go in with one call and one scroll per paint, not one per file.
    if (!m_pending.isEmpty()) {
        m_list->addItems(m_pending);
        m_pending.clear();
        m_list->scrollToBottom();
    }
    if (m_statusPending) {
        m_status->setText(m_pendingStatus);
        m_statusPending = false;
    }
    // The percents are written on every flush, whether or not they changed since the last one.
    m_fileGauge->setValue(m_filePercent);
    m_totalGauge->setValue(m_totalPercent);
}

void ArchivePanel::changed(bool now)
{
    const qint64 t = elapsed();
    // Example: after a paint at 100 ms, a file event at 130 ms is only held (30 < 50), and one at
    // 160 ms paints everything held since. An m_lastPaint of -1 makes the next call paint.
    if (!now && m_lastPaint >= 0 && t - m_lastPaint < kPaintEveryMs)
        return;
    flush();
    pump();
    // Read after pump(), so the time spent painting does not count toward the next interval.
    m_lastPaint = elapsed();
}

ArchiveObserver ArchivePanel::observer(bool packing)
{
    // Each new observer starts a new run, so its first event paints at once whatever the last run
    // left.
    m_lastPaint = -1;
    ArchiveObserver o;
    o.archiveNamed = [this](const QString &path) {
        if (m_path)
            m_path->setText(QDir::toNativeSeparators(path));
        changed(true);
    };
    o.preparing = [this](const QString &name) {
        // Only the file gauge restarts here; the total gauge keeps its value.
        m_pendingStatus = QStringLiteral(" ") + name + QStringLiteral(" 파일 준비중...");
        m_statusPending = true;
        m_filePercent = 0;
        changed(true);
    };
    o.fileStarted = [this, packing](const QString &name) {
        // The name joins the list at the next paint, so a burst of small files costs one list
        // update.
        m_pending << name;
        m_pendingStatus = QStringLiteral(" ") + name
                          + (packing ? QStringLiteral(" 파일 압축중...") : QStringLiteral(" 파일 압축해제 중..."));
        m_statusPending = true;
        m_filePercent = 0;
        changed(false);
    };
    o.progress = [this](int file, int total) {
        m_filePercent = file;
        m_totalPercent = total;
        changed(false);
    };
    o.saving = [this] {
        m_pendingStatus = QStringLiteral("압축 파일 저장 중입니다.  잠시만 기다려 주세요.");
        m_statusPending = true;
        changed(true);
    };
    o.finished = [this] {
        // Empties the status line but leaves the list and the gauges as the run left them.
        m_pendingStatus.clear();
        m_statusPending = true;
        changed(true);
    };
    return o;
}

void ArchivePanel::clearList()
{
    // Held names are dropped too; otherwise the next flush would put them back into the emptied
    // list.
    m_pending.clear();
    m_list->clear();
    m_filePercent = m_totalPercent = 0;
    m_fileGauge->setValue(0);
    m_totalGauge->setValue(0);
}

void ArchivePanel::setStatus(const QString &text)
{
    // Cancels any held status, so a later flush cannot overwrite the text set here.
    m_statusPending = false;
    m_status->setText(text);
}

QString ArchivePanel::status() const
{
    return m_status->text();
}

QString ArchivePanel::archivePath() const
{
    return m_path ? m_path->text() : QString();
}

QStringList ArchivePanel::fileNames() const
{
    QStringList r;
    r.reserve(m_list->count() + m_pending.size());
    for (int i = 0; i < m_list->count(); ++i)
        r << m_list->item(i)->text();
    // Held names come after the shown ones, the order in which flush() would add them.
    return r + m_pending;
}

BusyCursor::BusyCursor()
{
    // Each BusyCursor pushes one override cursor and its destructor pops one, so nested ones stack
    // and unwind in order.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

QString BackupFolder()
{
    QString path;
    // Without an open database, or when reading the setting throws DbError, the path stays empty
    // and BackupFolderFor chooses the folder from that.
    if (Dm && Dm->isOpen()) {
        try {
            path = Dm->setupValue(QStringLiteral("BackupPath")).toString();
        } catch (const DbError &) {
            path.clear();
        }
    }
    return BackupFolderFor(path);
}

ArchiveResult ArchiveDataFolder(const QString &fileName, const ArchiveObserver &observer, const ArchiveOptions &options)
{
    DataArchiver a(Dm ? Dm->source() : AliasSource(QStringLiteral("Tamvo")), BackupFolder());
    a.setObserver(observer);
    a.setOptions(options);
    // The keep count is read from the program folder, not from the database settings.
    a.setKeepCount(BackupKeepCount(AppPaths::programDir()));
    return a.archive(fileName);
}
