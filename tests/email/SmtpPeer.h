#pragma once
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

// A local SMTP server on 127.0.0.1 for the sender's tests: EHLO, STARTTLS
// (or TLS from the first byte), AUTH LOGIN/PLAIN, MAIL, RCPT, DATA, QUIT.
// It offers AUTH before TLS too, to catch a client that would take it.
// Records every session and how many were open at once.
class SmtpPeer : public QTcpServer
{
    Q_OBJECT
public:
    struct Session
    {
        bool tls = false;
        bool authInClear = false; // AUTH seen before TLS
        QString user;
        QString password;
        QString mailFrom;
        QStringList rcpts;
        QByteArray data;
        bool delivered = false;
    };

    // Makes a self-signed certificate for 127.0.0.1 with the openssl tool;
    // caFile() is then the file a client trusts.
    explicit SmtpPeer(const QString &workDir, QObject *parent = nullptr);
    bool listenLocal();
    QString caFile() const { return m_certFile; }

    bool implicitTls = false;   // TLS from the first byte (port 465 style)
    bool offerStartTls = true;
    QString expectUser, expectPassword; // when set, other credentials get 535
    QSet<QString> reject;       // RCPT answered 550
    QSet<QString> drop;         // connection cut at RCPT
    // The go-ahead for DATA waits until this many sessions are open at once
    // (or holdMs passed); 0: answered at once.
    int holdForSessions = 0;
    int holdMs = 5000;
    // When not negative: DATA commands after this many wait for release().
    int freeDataCommands = -1;
    void release();
    int heldForever() const { return int(m_heldForever.size()); }

    QList<Session *> sessions;
    int open = 0;
    int maxOpen = 0;
    QList<const Session *> delivered() const;

private:
    void incomingConnection(qintptr fd) override;
    void onLine(QSslSocket *sock, Session *s, const QByteArray &line);
    void answerDataCommand(QSslSocket *sock);
    void answerAuth(QSslSocket *sock, Session *s);
    void flushHeld(bool force);

    QString m_certFile, m_keyFile;
    QSslCertificate m_cert;
    QSslKey m_key;
    QList<QSslSocket *> m_held, m_heldForever;
    int m_dataCommands = 0;
};
