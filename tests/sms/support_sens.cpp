/*
 * Builds settings from the peer's fixed keys, address and CA file, and forwards scenario and state
 * calls to the peer's control paths.
 */
#include "SensPeer.h"

SensSettings SensPeer::settings() const
{
    SensSettings s;
    s.baseAddress = baseAddress();
    s.serviceId = kServiceId;
    s.accessKey = kAccessKey;
    s.secretKey = kSecretKey;
    s.caFile = caFile();
    return s;
}

void SensPeer::setScenario(const QJsonObject &scenario)
{
    control(QStringLiteral("POST"), QStringLiteral("/_scenario"), scenario);
}

QJsonObject SensPeer::state()
{
    return control(QStringLiteral("GET"), QStringLiteral("/_state"));
}
