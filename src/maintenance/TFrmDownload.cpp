#include "TFrmDownload.h"
#include "widgets/Prompt.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

TFrmDownload::TFrmDownload(QWidget *parent, const DownloadJob::Settings &settings)
    : TFrmDownload(DownloadJob::Kind::Utility, QStringLiteral("유틸리티 다운로드"), parent, settings)
{
    setObjectName(QStringLiteral("FrmDownload"));
}

TFrmDownload::TFrmDownload(DownloadJob::Kind kind, const QString &caption, QWidget *parent,
                           const DownloadJob::Settings &settings)
    : QDialog(parent)
    , m_job(new DownloadJob(kind, settings, this))
{
    build(caption);
    Downloader &get = m_job->downloader();
    connect(&get, &Downloader::started, this, &TFrmDownload::onStarted);
    connect(&get, &Downloader::progress, this, &TFrmDownload::onProgress);
    connect(&get, &Downloader::status, this, &TFrmDownload::onStatus);
    connect(&get, &Downloader::logLine, this, &TFrmDownload::addLog);
    connect(m_job, &DownloadJob::succeeded, this, &TFrmDownload::onSucceeded);
    connect(m_job, &DownloadJob::failed, this, &TFrmDownload::onFailed);
    if (!settings.isConfigured())
        m_panel1->setText(DownloadJob::notConfiguredText());
}

TFrmDownload::~TFrmDownload() = default;

void TFrmDownload::build(const QString &caption)
{
    setWindowTitle(caption);
    resize(460, 380);
    auto *lay = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(48, 48));
    top->addWidget(picture);
    auto *what = new QLabel(caption, this);
    QFont f = what->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    what->setFont(f);
    top->addWidget(what, 1);
    m_btnDown = new QPushButton(QStringLiteral("다운로드"), this);
    m_btnDown->setObjectName(QStringLiteral("btnDown"));
    m_btnDown->setDefault(true);
    top->addWidget(m_btnDown);
    lay->addLayout(top);

    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("DebugListBox"));
    QPalette pal = m_log->palette();
    pal.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    m_log->setPalette(pal);
    lay->addWidget(m_log, 1);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 0);
    m_bar->setMaximum(1);
    m_bar->setValue(0);
    lay->addWidget(m_bar);

    auto *sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("StatusBar1"));
    sb->setSizeGripEnabled(false);
    auto *panel0 = new QLabel(QStringLiteral("상태"), this);
    panel0->setMinimumWidth(60);
    panel0->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel1 = new QLabel(this);
    m_panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sb->addWidget(panel0);
    sb->addWidget(m_panel1, 1);
    lay->addWidget(sb);

    connect(m_btnDown, &QPushButton::clicked, this, &TFrmDownload::btnDownClick);
}

QString TFrmDownload::statusText() const
{
    return m_panel1->text();
}

void TFrmDownload::btnDownClick()
{
    if (m_job->isRunning())
        return;
    if (!m_job->settings().isConfigured()) {
        // A build without a server or key: say so instead of failing on a
        // made-up address.
        m_panel1->setText(DownloadJob::notConfiguredText());
        Prompt::info(this,
                     DownloadJob::notConfiguredText()
                         + QStringLiteral("\r\r이 프로그램은 받을 서버 주소나 서명 공개키 없이 만들어졌습니다. "
                                          "프로그램을 공급한 곳에 문의해 주십시오."),
                     QStringLiteral("Status Message"));
        return;
    }
    m_btnDown->setEnabled(false);
    m_bar->setValue(0);
    m_clock.start();
    m_job->start();
}

void TFrmDownload::addLog(const QString &line)
{
    auto *item = new QListWidgetItem(line, m_log);
    // What was sent in red, everything else in blue.
    item->setForeground(line.indexOf(QLatin1String(">>"), 1) >= 1 ? QColor(Qt::red) : QColor(Qt::blue));
    m_log->setCurrentItem(item);
}

void TFrmDownload::onStarted(qint64 expected)
{
    if (m_job->fetchingSignature())
        return;
    m_clock.start();
    m_meter.start(expected);
    m_bar->setMaximum(int(qMin<qint64>(qMax<qint64>(m_meter.maximum(), 1), INT_MAX)));
    m_bar->setValue(0);
}

void TFrmDownload::onProgress(qint64 received, qint64 expected)
{
    if (m_job->fetchingSignature())
        return;
    if (expected > 0 && expected != m_meter.maximum())
        onStarted(expected);
    if (received > m_bar->maximum())
        m_bar->setMaximum(int(qMin<qint64>(received, INT_MAX)));
    m_bar->setValue(int(qMin<qint64>(received, INT_MAX)));
    m_panel1->setText(m_meter.update(received, m_clock.elapsed()));
}

void TFrmDownload::onStatus(const QString &text)
{
    addLog(text);
    m_panel1->setText(text);
}

void TFrmDownload::onSucceeded()
{
    m_meter.finish();
    m_bar->setValue(0);
    m_panel1->setText(QStringLiteral("Transfer Complete."));
    m_btnDown->setEnabled(true);
    downloaded();
}

void TFrmDownload::downloaded()
{
    Prompt::info(this, QStringLiteral("받기가  완료 되었습니다."), QStringLiteral("Status Message"));
    accept();
}

QString TFrmDownload::failureText() const
{
    return QStringLiteral("서버에 파일이 없거나, 서버에 연결할 수 없습니다.");
}

void TFrmDownload::onFailed(const QString &error)
{
    m_meter.finish();
    m_bar->setValue(0);
    m_btnDown->setEnabled(true);
    addLog(error);
    m_panel1->setText(error);
    if (error.contains(QLatin1String("302 Found")))
        Prompt::error(this, error, QStringLiteral("Exception!"));
    else
        Prompt::error(this, failureText() + QStringLiteral("\r\r") + error, QStringLiteral("Status Message"));
}

void TFrmDownload::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_bar->update();
}

void TFrmDownload::reject()
{
    // Closing mid-way drops the transfer; nothing has been written yet.
    m_job->abort();
    QDialog::reject();
}
