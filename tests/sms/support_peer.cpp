/*
 * Builds gateway settings from fixed domain, service and partner codes plus the peer's own address
 * and CA file. The scenario and received-data calls are mapped onto the peer's control paths.
 * charged, submitted and binds each fetch /_submitted afresh and pick out one array, so two of
 * them are not one snapshot.
 */
#include "GatewayPeer.h"

GatewaySettings GatewayPeer::settings() const
{
    GatewaySettings s;
    s.baseAddress = baseAddress();
    s.domain = QStringLiteral("xroshot.local");
    s.serviceCode = QStringLiteral("100000000001");
    s.partnerCode = QStringLiteral("10000001");
    s.caFile = caFile();
    return s;
}

void GatewayPeer::setScenario(const QJsonObject &scenario)
{
    control(QStringLiteral("POST"), QStringLiteral("/_scenario"), scenario);
}

QStringList GatewayPeer::charged()
{
    QStringList out;
    for (const QJsonValue &v : control(QStringLiteral("GET"), QStringLiteral("/_submitted")).value(QStringLiteral("charged")).toArray())
        out << v.toString();
    return out;
}

QJsonArray GatewayPeer::submitted()
{
    return control(QStringLiteral("GET"), QStringLiteral("/_submitted")).value(QStringLiteral("submitted")).toArray();
}

QJsonArray GatewayPeer::binds()
{
    return control(QStringLiteral("GET"), QStringLiteral("/_submitted")).value(QStringLiteral("binds")).toArray();
}
