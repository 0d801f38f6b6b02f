#pragma once
#include "DataArchive.h"

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;

// The shared body of the backup, automatic backup and restore windows: the
// archive's name beside "저장경로", the list of files, the status line and
// two gauges (the current file, the whole archive). Its observer keeps the
// window painted during long work without costing work per file: the
// names, the status and the gauges collect and go on screen together at
// most every kPaintEveryMs, and at once at the start, before the archive is
// put in place and at the end.
class ArchivePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kPaintEveryMs = 50;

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

    // Milliseconds on a steady clock; tests stand in a clock of their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    void changed(bool now);
    void flush();
    void pump();
    qint64 elapsed() const;

    QLabel *m_path = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_fileGauge = nullptr;
    QProgressBar *m_totalGauge = nullptr;

    // Waiting for the next paint.
    QStringList m_pending;
    QString m_pendingStatus;
    bool m_statusPending = false;
    int m_filePercent = 0;
    int m_totalPercent = 0;

    std::function<qint64()> m_clock;
    QElapsedTimer m_steady;
    qint64 m_lastPaint = -1;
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

// The folder that receives the archives: BackupPath of the settings, or the
// folder "Backup" beside the program when that is empty (BackupFolderFor).
QString BackupFolder();

// The common procedure of the backup, automatic backup and restore screens:
// archives the data folder of Dm into BackupFolder() under fileName, keeping
// the newest BackupKeepCount() archives.
ArchiveResult ArchiveDataFolder(const QString &fileName, const ArchiveObserver &observer = {},
                                const ArchiveOptions &options = {});
