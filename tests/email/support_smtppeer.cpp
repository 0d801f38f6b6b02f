#include "SmtpPeer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {
struct State
{
    enum Mode { Command, AuthLoginUser, AuthLoginPass, AuthPlain, Data } mode = Command;
};
void plainAuth(SmtpPeer::Session *s, const QByteArray &b64)
{
    const QList<QByteArray> p = QByteArray::fromBase64(b64).split('\0');
    s->user = QString::fromUtf8(p.value(1));
    s->password = QString::fromUtf8(p.value(2));
}
} // namespace

void SmtpPeer::answerAuth(QSslSocket *sock, Session *s)
{
    const bool ok = expectUser.isEmpty() || (s->user == expectUser && s->password == expectPassword);
    sock->write(ok ? "235 2.7.0 ok\r\n" : "535 5.7.8 bad credentials\r\n");
}

SmtpPeer::SmtpPeer(const QString &workDir, QObject *parent) : QTcpServer(parent)
{
    m_certFile = QDir(workDir).filePath(QStringLiteral("peer-cert.pem"));
    m_keyFile = QDir(workDir).filePath(QStringLiteral("peer-key.pem"));
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), m_keyFile, QStringLiteral("-out"), m_certFile});
    openssl.waitForFinished(60000);
    QFile c(m_certFile), k(m_keyFile);
    if (c.open(QIODevice::ReadOnly))
        m_cert = QSslCertificate(c.readAll());
    if (k.open(QIODevice::ReadOnly))
        m_key = QSslKey(k.readAll(), QSsl::Rsa);
}

bool SmtpPeer::listenLocal()
{
    return !m_cert.isNull() && !m_key.isNull() && listen(QHostAddress::LocalHost, 0);
}

QList<const SmtpPeer::Session *> SmtpPeer::delivered() const
{
    QList<const Session *> out;
    for (const Session *s : sessions)
        if (s->delivered)
            out << s;
    return out;
}

void SmtpPeer::incomingConnection(qintptr fd)
{
    auto *sock = new QSslSocket(this);
    if (!sock->setSocketDescriptor(fd)) {
        delete sock;
        return;
    }
    sock->setLocalCertificate(m_cert);
    sock->setPrivateKey(m_key);
    auto *s = new Session;
    sessions << s;
    auto *state = new State;
    open++;
    maxOpen = qMax(maxOpen, open);
    flushHeld(false);
    connect(sock, &QSslSocket::disconnected, this, [this, sock, state] {
        open--;
        m_held.removeAll(sock);
        m_heldForever.removeAll(sock);
        delete state;
        sock->deleteLater();
    });
    connect(sock, &QSslSocket::readyRead, this, [this, sock, s, state] {
        while (sock->state() == QAbstractSocket::ConnectedState) {
            if (state->mode == State::Data) {
                s->data += sock->readAll();
                if (!s->data.endsWith("\r\n.\r\n"))
                    return;
                s->data.chop(3);
                s->delivered = true;
                state->mode = State::Command;
                sock->write("250 2.0.0 queued\r\n");
                continue;
            }
            if (!sock->canReadLine())
                return;
            QByteArray line = sock->readLine();
            line.chop(2);
            switch (state->mode) {
            case State::AuthLoginUser:
                s->user = QString::fromUtf8(QByteArray::fromBase64(line));
                state->mode = State::AuthLoginPass;
                sock->write("334 UGFzc3dvcmQ6\r\n");
                continue;
            case State::AuthLoginPass:
                s->password = QString::fromUtf8(QByteArray::fromBase64(line));
                state->mode = State::Command;
                answerAuth(sock, s);
                continue;
            case State::AuthPlain:
                plainAuth(s, line);
                state->mode = State::Command;
                answerAuth(sock, s);
                continue;
            default:
                break;
            }
            const QByteArray verb = line.split(' ').first().toUpper();
            if (verb == "AUTH") {
                s->authInClear = s->authInClear || !sock->isEncrypted();
                const QList<QByteArray> w = line.split(' ');
                if (w.value(1).toUpper() == "LOGIN") {
                    state->mode = State::AuthLoginUser;
                    sock->write("334 VXNlcm5hbWU6\r\n");
                } else if (w.size() > 2) {
                    plainAuth(s, w[2]);
                    answerAuth(sock, s);
                } else {
                    state->mode = State::AuthPlain;
                    sock->write("334 \r\n");
                }
            } else if (verb == "EHLO" || verb == "HELO") {
                sock->write("250-peer.local\r\n");
                if (offerStartTls && !sock->isEncrypted())
                    sock->write("250-STARTTLS\r\n");
                sock->write("250-AUTH LOGIN PLAIN\r\n250 SIZE 20000000\r\n");
            } else if (verb == "STARTTLS") {
                sock->write("220 2.0.0 ready\r\n");
                sock->startServerEncryption();
                s->tls = true;
            } else if (verb == "MAIL") {
                s->mailFrom = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed().section(QLatin1Char(' '), 0, 0);
                sock->write("250 2.1.0 ok\r\n");
            } else if (verb == "RCPT") {
                QString to = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                to.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
                if (drop.contains(to)) {
                    sock->abort();
                    return;
                }
                if (reject.contains(to)) {
                    sock->write("550 5.1.1 no such user\r\n");
                } else {
                    s->rcpts << to;
                    sock->write("250 2.1.5 ok\r\n");
                }
            } else if (verb == "DATA") {
                state->mode = State::Data;
                answerDataCommand(sock);
            } else if (verb == "QUIT") {
                sock->write("221 2.0.0 bye\r\n");
                sock->disconnectFromHost();
                return;
            } else if (verb == "RSET" || verb == "NOOP") {
                sock->write("250 ok\r\n");
            } else {
                sock->write("502 5.5.2 unknown\r\n");
            }
        }
    });
    if (implicitTls) {
        s->tls = true;
        connect(sock, &QSslSocket::encrypted, sock, [sock] { sock->write("220 peer.local ESMTP\r\n"); });
        sock->startServerEncryption();
    } else {
        sock->write("220 peer.local ESMTP\r\n");
    }
}

void SmtpPeer::answerDataCommand(QSslSocket *sock)
{
    ++m_dataCommands;
    if (freeDataCommands >= 0 && m_dataCommands > freeDataCommands) {
        m_heldForever << sock;
        return;
    }
    if (holdForSessions > 0 && maxOpen < holdForSessions) {
        m_held << sock;
        QTimer::singleShot(holdMs, this, [this] { flushHeld(true); });
        return;
    }
    sock->write("354 go ahead\r\n");
}

void SmtpPeer::flushHeld(bool force)
{
    if (!force && maxOpen < holdForSessions)
        return;
    const QList<QSslSocket *> held = m_held;
    m_held.clear();
    for (QSslSocket *s : held)
        s->write("354 go ahead\r\n");
}

void SmtpPeer::release()
{
    const QList<QSslSocket *> held = m_heldForever;
    m_heldForever.clear();
    freeDataCommands = -1;
    for (QSslSocket *s : held)
        s->write("354 go ahead\r\n");
}
