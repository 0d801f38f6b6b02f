#pragma once
// The port a local test peer listens on, read from the file it writes once
// it is ready; 0 when it ended or never wrote one within the time.
#include <QFile>
#include <QProcess>
#include <QTest>

inline int WaitForPeerPort(const QProcess &proc, const QString &portFile, int timeoutMs = 15000)
{
    int port = 0;
    const auto ready = [&] {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            port = f.readAll().trimmed().toInt();
        return port > 0 || proc.state() != QProcess::Running;
    };
    return QTest::qWaitFor(ready, timeoutMs) ? port : 0;
}
