#pragma once
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// The aiosmtpd server of tests/email/smtp_server.py, started for one test:
// STARTTLS or TLS from the first byte, AUTH only inside TLS, scripted
// refusals (421 over a session limit, 4xx/5xx for chosen addresses), answers
// held until release(). What it reports is kept here as it arrives.
class AioSmtpd
{
public:
    // Makes a certificate for 127.0.0.1 in workDir with the openssl tool.
    explicit AioSmtpd(const QString &workDir);
    ~AioSmtpd();

    // config: the keys of smtp_server.py besides cert, key, user, password.
    bool start(const QJsonObject &config, const QString &user, const QString &password);
    quint16 port() const { return m_port; }
    QString caFile() const { return m_cert; }
    void release();

    // Reads what the server said so far (call under QTRY_*).
    void poll();

    int open = 0;        // sessions open as the server sees them
    int maxOpen = 0;
    int greet421 = 0;
    int logins = 0;      // AUTH attempts
    int loginsOk = 0;
    bool authOutsideTls = false;
    int rcptHeld = 0;
    int dataHeld = 0;
    QStringList taken;   // one entry per mail taken, its recipient
    QStringList files;   // the mails taken, as written
    QMap<QString, int> rcptTries;
    QList<QJsonObject> events;

private:
    QString m_dir, m_cert, m_key;
    QProcess m_proc;
    QByteArray m_buffer;
    quint16 m_port = 0;
};

// The script next to this file.
QString AioSmtpdScript(const QString &name = QStringLiteral("smtp_server.py"));
