#pragma once
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <functional>

// What went wrong between the program and its card device, kept in
// device.log in the data folder: every check byte that differs, every
// reply the program does not know, every resynchronisation and every error
// the device reports. The file is capped: past the limit it becomes
// device.log.1 (the older ones move up to .keep) and a new one starts.
// The last problem is announced for the main window's status bar.
class DeviceLog : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    static constexpr int kKeep = 3;

    explicit DeviceLog(QObject *parent = nullptr);
    // The program's one log, in the folder the card session sets.
    static DeviceLog &shared();

    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QString filePath() const;
    void setLimits(qint64 maxBytes, int keep);
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // One line: the time, the device and what happened.
    void write(const QString &device, const QString &text);
    QString lastProblem() const { return m_last; }
    qint64 linesWritten() const { return m_lines; }

signals:
    // The line as the status bar shows it.
    void problem(const QString &status);

private:
    bool openFile();
    void rotate();

    QString m_folder;
    QFile m_file;
    qint64 m_max = kMaxBytes;
    int m_keep = kKeep;
    std::function<QDateTime()> m_clock;
    QString m_last;
    qint64 m_lines = 0;
};
