#pragma once
#include <QString>

// The shop's mail account. Security is always on: STARTTLS (587 by
// default) or TLS from the first byte (465), the server's certificate
// verified, credentials only ever sent inside TLS.
struct SmtpAccount
{
    enum class Security { StartTls, Tls };

    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString user;
    QString password; // typed each session; never stored
    QString caFile;   // extra trusted certificates (PEM), empty: the system's
    int timeoutSeconds = 200;
    // Sessions at once on this server: 5 to begin with, 20 at most (many
    // servers refuse more than a few connections from one address).
    int maxSessions = 5;

    static int defaultPort(Security s) { return s == Security::Tls ? 465 : 587; }
    // A Korean message for a server name or port that cannot be used, or empty.
    QString check() const;
    QString url() const;
};

// The stored part of the settings in Tamvo.ini, section "SMTP": "0" server,
// "1" login name, "2" sender display name, "3" sender address, then the
// port, the security mode, the trusted certificate file and the number of
// sessions at once ("Sessions", 1 to 20). The password is
// never written.
struct SmtpSettings
{
    SmtpAccount account;
    QString senderName;
    QString senderAddress;

    static SmtpSettings load(const QString &programDir);
    void save(const QString &programDir) const;
};
