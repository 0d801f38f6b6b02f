#pragma once
#include <QString>

// The message gateway's fixed values, in Install.ini beside the program,
// section [Xroshot]: BaseAddress (https://host[:port], the gateway and the
// operator's pages), Domain, ServiceCode (12 digits), PartnerCode (8
// digits) and, optionally, CaFile (PEM certificates trusted besides the
// system's). No password is kept here: it is typed each session.
struct GatewaySettings
{
    QString baseAddress;
    QString domain;
    QString serviceCode;
    QString partnerCode;
    QString caFile;
    QString clientAddress = QStringLiteral("127.0.0.1");

    static GatewaySettings read(const QString &installIni);
    static GatewaySettings fromInstall(); // Install.ini beside the program
    // Empty when usable, else what is wrong, in Korean.
    QString problem() const;
};
