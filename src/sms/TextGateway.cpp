#include "TextGateway.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

TextGateway::TextGateway(QObject *parent) : QObject(parent)
{
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_nam.setAutoDeleteReplies(false);
}

TextGateway::~TextGateway()
{
    cancelAll();
}

void TextGateway::cancelAll()
{
    ++m_generation;
    for (QNetworkReply *r : m_nam.findChildren<QNetworkReply *>()) {
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void TextGateway::send(QNetworkRequest req, const QByteArray &verb, const QByteArray &body,
                       std::function<void(const Http &)> done)
{
    req.setSslConfiguration(m_ssl);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The secrets and the customers' numbers never travel in the clear.
    if (req.url().scheme() != QLatin1String("https")) {
        Http h;
        h.sent = false;
        h.error = QStringLiteral("https 주소가 아닙니다");
        QTimer::singleShot(0, this, [done, h] { done(h); });
        return;
    }
    QNetworkReply *reply = m_nam.sendCustomRequest(req, verb, body);
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    timer->start(m_timeoutMs);
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, done, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return;
        Http h;
        h.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        h.timedOut = reply->property("timedOut").toBool();
        h.body = reply->readAll();
        h.error = reply->errorString();
        switch (reply->error()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::ProtocolUnknownError:
            h.sent = false; // nothing of the request left this computer
            break;
        default:
            break;
        }
        if (h.timedOut)
            h.status = 0;
        done(h);
    });
}
