#pragma once
#include "sms/SensGate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The local SENS peer (tools/sens-peer.py) on 127.0.0.1 with a certificate
// made for this run. Calling numbers registered: 0212345678, 0311112222.
class SensPeer
{
public:
    SensPeer();
    ~SensPeer();
    bool started() const { return m_port > 0; }
    QString error() const { return m_error; }
    SensSettings settings() const; // the right keys
    static inline const QString kAccessKey = QStringLiteral("AKtamvoTEST0001");
    static inline const QString kSecretKey = QStringLiteral("sk-tamvo-test-secret-0001");
    static inline const QString kServiceId = QStringLiteral("ncp:sms:kr:100000000001:tamvo");

    void setScenario(const QJsonObject &scenario);
    QJsonObject state(); // received (each with its body), charged, requests

private:
    QJsonObject control(const QString &method, const QString &path, const QJsonObject &body = {});
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
    QString m_error;
};
