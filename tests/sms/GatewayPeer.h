#pragma once
#include "sms/GatewaySettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The local gateway peer (tools/xroshot-peer.py) on 127.0.0.1 with a
// certificate made for this run, trusted through the settings' CA file.
class GatewayPeer
{
public:
    GatewayPeer();
    ~GatewayPeer();
    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    GatewaySettings settings() const;

    // Replaces the scenario (refusals, result codes, accounts) and forgets
    // everything received so far.
    void setScenario(const QJsonObject &scenario);
    QJsonArray submitted(); // every submit as received, refused and repeated ones marked
    QJsonArray binds();
    QStringList charged(); // one number per recipient charged

private:
    QJsonObject control(const QString &method, const QString &path, const QJsonObject &body = {});
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
    QString m_error;
};
