/*
 * Runs the local SMS peer script with a fixed service id, access key, secret key and two
 * registered calling numbers. It gives tests settings built from the same constants, so a gate
 * using them authenticates. Scenarios and received state go through the base class's control
 * paths.
 */
#pragma once
#include "LocalPeer.h"
#include "sms/SensGate.h"

// The local SENS peer (tools/sens-peer.py). Calling numbers registered:
// 0212345678, 0311112222.
class SensPeer : public LocalPeer
{
public:
    static inline const QString kAccessKey = QStringLiteral("AKtamvoTEST0001");
    static inline const QString kSecretKey = QStringLiteral("sk-tamvo-test-secret-0001");
    static inline const QString kServiceId = QStringLiteral("ncp:sms:kr:100000000001:tamvo");

    SensPeer()
        : LocalPeer(QStringLiteral("sens-peer.py"),
                    {QStringLiteral("--service-id"), kServiceId, QStringLiteral("--access-key"), kAccessKey,
                     QStringLiteral("--secret-key"), kSecretKey, QStringLiteral("--from-number"),
                     QStringLiteral("0212345678"), QStringLiteral("--from-number"), QStringLiteral("0311112222")},
                    QStringLiteral("SENS peer"))
    {
    }
    SensSettings settings() const; // the right keys

    void setScenario(const QJsonObject &scenario);
    QJsonObject state(); // received (each with its body), charged, requests
};
