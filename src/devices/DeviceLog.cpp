#include "DeviceLog.h"

#include <QDir>

DeviceLog::DeviceLog(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

DeviceLog &DeviceLog::shared()
{
    static DeviceLog log;
    return log;
}

void DeviceLog::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_file.close();
    m_folder = folder;
}

QString DeviceLog::filePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QStringLiteral("device.log"));
}

void DeviceLog::setLimits(qint64 maxBytes, int keep)
{
    m_max = maxBytes;
    m_keep = keep;
}

bool DeviceLog::openFile()
{
    if (m_file.isOpen())
        return true;
    if (m_folder.isEmpty())
        return false;
    m_file.setFileName(filePath());
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void DeviceLog::rotate()
{
    m_file.close();
    const QString base = filePath();
    QFile::remove(base + QStringLiteral(".%1").arg(m_keep));
    for (int i = m_keep - 1; i >= 1; --i)
        QFile::rename(base + QStringLiteral(".%1").arg(i), base + QStringLiteral(".%1").arg(i + 1));
    if (m_keep > 0)
        QFile::rename(base, base + QStringLiteral(".1"));
    else
        QFile::remove(base);
}

void DeviceLog::write(const QString &device, const QString &text)
{
    const QDateTime now = m_clock();
    const QString who = device.isEmpty() ? QStringLiteral("카드 장치") : QStringLiteral("카드 장치(%1)").arg(device);
    const QByteArray line =
        (now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char(' ') + who + QStringLiteral(": ") + text)
            .toUtf8() +
        '\n';
    if (openFile()) {
        if (m_file.size() > 0 && m_file.size() + line.size() > m_max) {
            rotate();
            openFile();
        }
        if (m_file.isOpen()) {
            m_file.write(line);
            m_file.flush();
        }
    }
    ++m_lines;
    m_last = now.toString(QStringLiteral("MM-dd hh:mm:ss")) + QLatin1Char(' ') + who + QStringLiteral(": ") + text;
    emit problem(m_last);
}
