#pragma once
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A local HTTPS peer from tools/ on 127.0.0.1, with a certificate made for
// this run, stopped with the test. The peers answer their own control paths
// (scenario, what was received) besides the service's.
class LocalPeer
{
public:
    LocalPeer(const QString &script, const QStringList &args, const QString &name);
    ~LocalPeer();
    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    QString baseAddress() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString caFile() const { return m_dir.filePath(QStringLiteral("tls/ca.pem")); }

protected:
    QJsonObject control(const QString &method, const QString &path, const QJsonObject &body = {});

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
    QString m_error;
};
