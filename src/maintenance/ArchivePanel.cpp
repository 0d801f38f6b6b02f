#include "ArchivePanel.h"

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
    layout->addWidget(m_list, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setMinimumHeight(m_status->fontMetrics().height() + 6);
    layout->addWidget(m_status);
    m_fileGauge = new QProgressBar(this);
    m_fileGauge->setObjectName(QStringLiteral("FileGauge"));
    m_totalGauge = new QProgressBar(this);
    m_totalGauge->setObjectName(QStringLiteral("TotalGauge"));
    for (QProgressBar *g : {m_fileGauge, m_totalGauge}) {
        g->setRange(0, 100);
        g->setValue(0);
        layout->addWidget(g);
    }
}

void ArchivePanel::pump()
{
    // Paint what changed; clicks wait, the buttons are off while busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ArchiveObserver ArchivePanel::observer(bool packing)
{
    ArchiveObserver o;
    o.archiveNamed = [this](const QString &path) {
        if (m_path)
            m_path->setText(QDir::toNativeSeparators(path));
        pump();
    };
    o.preparing = [this](const QString &name) {
        setStatus(QStringLiteral(" ") + name + QStringLiteral(" 파일 준비중..."));
        m_fileGauge->setValue(0);
        pump();
    };
    o.fileStarted = [this, packing](const QString &name) {
        m_list->addItem(name);
        m_list->scrollToBottom();
        setStatus(QStringLiteral(" ") + name
                  + (packing ? QStringLiteral(" 파일 압축중...") : QStringLiteral(" 파일 압축해제 중...")));
        m_fileGauge->setValue(0);
        pump();
    };
    o.progress = [this](int file, int total) {
        m_fileGauge->setValue(file);
        m_totalGauge->setValue(total);
        pump();
    };
    o.saving = [this] {
        setStatus(QStringLiteral("압축 파일 저장 중입니다.  잠시만 기다려 주세요."));
        pump();
    };
    o.finished = [this] {
        setStatus(QString());
        pump();
    };
    return o;
}

void ArchivePanel::clearList()
{
    m_list->clear();
    m_fileGauge->setValue(0);
    m_totalGauge->setValue(0);
}

void ArchivePanel::setStatus(const QString &text)
{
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
    for (int i = 0; i < m_list->count(); ++i)
        r << m_list->item(i)->text();
    return r;
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}
