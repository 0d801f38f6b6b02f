#pragma once
#include "DataArchive.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;

// The shared body of the backup, automatic backup and restore windows: the
// archive's name beside "저장경로", the list of files, the status line and
// two gauges (the current file, the whole archive). Its observer repaints
// the window after every step, so long work stays visible.
class ArchivePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ArchivePanel(bool showPath, QWidget *parent = nullptr);

    // packing: " name 파일 압축중..."; otherwise " name 파일 압축해제 중...".
    ArchiveObserver observer(bool packing);

    void clearList();
    void setStatus(const QString &text);
    QString status() const;
    QString archivePath() const;
    QStringList fileNames() const;
    QListWidget *fileList() const { return m_list; }
    QProgressBar *fileGauge() const { return m_fileGauge; }
    QProgressBar *totalGauge() const { return m_totalGauge; }

private:
    void pump();

    QLabel *m_path = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_fileGauge = nullptr;
    QProgressBar *m_totalGauge = nullptr;
};

// The busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
