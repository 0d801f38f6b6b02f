#pragma once
#include "LocalPeer.h"
#include "sms/GatewaySettings.h"

#include <QJsonArray>

// The local gateway peer (tools/xroshot-peer.py), trusted through the
// settings' CA file.
class GatewayPeer : public LocalPeer
{
public:
    GatewayPeer() : LocalPeer(QStringLiteral("xroshot-peer.py"), {}, QStringLiteral("gateway peer")) {}
    GatewaySettings settings() const;

    // Replaces the scenario (refusals, result codes, accounts) and forgets
    // everything received so far.
    void setScenario(const QJsonObject &scenario);
    QJsonArray submitted(); // every submit as received, refused and repeated ones marked
    QJsonArray binds();
    QStringList charged(); // one number per recipient charged
};
