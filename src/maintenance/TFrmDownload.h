#pragma once
#include "DownloadJob.h"
#include "TransferMeter.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// "유틸리티 다운로드": fetches the update utility and its signature; the
// help and zip code downloads are the same window with their own file and
// messages. Progress, speed and the exchange with the server are shown
// while it runs; a failure leaves the window open and nothing written.
class TFrmDownload : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDownload(QWidget *parent = nullptr,
                          const DownloadJob::Settings &settings = DownloadJob::Settings::fromInstall());
    ~TFrmDownload() override;

    QPushButton *downButton() const { return m_btnDown; }
    QListWidget *log() const { return m_log; }
    QProgressBar *progressBar() const { return m_bar; }
    QString statusText() const;
    DownloadJob &job() { return *m_job; }

    void btnDownClick();

protected:
    TFrmDownload(DownloadJob::Kind kind, const QString &caption, QWidget *parent,
                 const DownloadJob::Settings &settings);
    // After a complete, checked download: the dialog's own ending.
    virtual void downloaded();
    // The message when nothing could be fetched.
    virtual QString failureText() const;
    void showEvent(QShowEvent *e) override;
    void reject() override;

private:
    void build(const QString &caption);
    void addLog(const QString &line);
    void onStarted(qint64 expected);
    void onProgress(qint64 received, qint64 expected);
    void onStatus(const QString &text);
    void onFailed(const QString &error);
    void onSucceeded();

    DownloadJob *m_job;
    TransferMeter m_meter;
    QElapsedTimer m_clock;
    QPushButton *m_btnDown = nullptr;
    QListWidget *m_log = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_panel1 = nullptr;
};
