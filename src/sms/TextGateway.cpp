/*
 * Sends HTTPS requests for the gateway in two ways. send goes through a QNetworkAccessManager with
 * a per-request timeout. sendOnce writes a hand-built HTTP/1.1 request over its own QSslSocket and
 * parses the reply itself with Answer. Both refuse non-https addresses and report through a done
 * callback that runs from the event loop after the call has returned. A generation counter shared
 * by both paths lets cancelAll drop pending work: callbacks begun under an older generation are
 * not delivered.
 */
#include "TextGateway.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {
// An HTTP/1.1 answer read from a connection that closes after it.
struct Answer
{
    // Raw bytes as they arrive; complete fills status and body from them and may trim interim
    // answers off the front.
    QByteArray buffer;
    int status = 0;
    QByteArray body;

    // True once the whole answer is in; closed: the server closed the connection.
    bool complete(bool closed)
    {
        // Loops so interim 1xx answers are skipped. With "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1
        // 200 OK…", the first pass drops the 100 block and the second parses the 200.
        for (;;) {
            const int end = int(buffer.indexOf("\r\n\r\n"));
            if (end < 0)
                return false;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
            // Without an "HTTP/1." status line followed by a code, the answer is treated as not
            // yet complete.
            if (statusLine.size() < 2 || !statusLine.at(0).startsWith("HTTP/1."))
                return false;
            status = statusLine.at(1).toInt();
            qint64 length = -1;
            bool chunked = false;
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = int(lines.at(i).indexOf(':'));
                if (colon < 0)
                    continue;
                const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
                const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                    chunked = true;
            }
            // end + 4 skips the blank line that closes the headers.
            QByteArray rest = buffer.mid(end + 4);
            if (status >= 100 && status < 200) { // an interim answer: the real one follows
                buffer = rest;
                status = 0;
                continue;
            }
            // Chunked encoding is checked before Content-Length, so it wins when both headers are
            // present.
            if (chunked)
                return dechunk(rest);
            if (length >= 0) {
                // With Content-Length 10 and only 6 body bytes so far, this waits for more reads.
                if (rest.size() < length)
                    return false;
                body = rest.left(length);
                return true;
            }
            body = rest;
            return closed; // no length: the answer ends with the connection
        }
    }

    bool dechunk(const QByteArray &data)
    {
        QByteArray out;
        int pos = 0;
        for (;;) {
            // Each chunk starts with a hex size line; any ";extension" is cut off before parsing,
            // so "1a;x\r\n" gives 26 bytes.
            const int eol = int(data.indexOf("\r\n", pos));
            if (eol < 0)
                return false;
            bool ok = false;
            const qint64 size = data.mid(pos, eol - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return false;
            if (size == 0) {
                body = out;
                return true; // trailers, if any, are not needed
            }
            // A chunk is complete only when its bytes and the CRLF after them are present. For
            // size 26 after a size line ending at eol, that means eol + 2 + 26 + 2 bytes.
            if (data.size() < eol + 2 + size + 2)
                return false;
            out += data.mid(eol + 2, size);
            pos = int(eol + 2 + size + 2);
        }
    }
};
} // namespace

TextGateway::TextGateway(QObject *parent) : QObject(parent)
{
    // Peers must present a certificate that verifies.
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Replies are deleted by the finished handler or by cancelAll, not by the manager.
    m_nam.setAutoDeleteReplies(false);
}

TextGateway::~TextGateway()
{
    cancelAll();
}

void TextGateway::cancelAll()
{
    // Bumping the generation makes every callback already in flight return without calling done.
    ++m_generation;
    // Disconnecting first removes the finish handlers, so these sockets never report to their done
    // callbacks.
    for (QSslSocket *s : m_once.findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly)) {
        s->disconnect();
        s->abort();
        s->deleteLater();
    }
    for (QNetworkReply *r : m_nam.findChildren<QNetworkReply *>()) {
        // This removes the finished handler, whose context is this. The abort then only frees the
        // reply.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void TextGateway::send(QNetworkRequest req, const QByteArray &verb, const QByteArray &body,
                       std::function<void(const Http &)> done)
{
    req.setSslConfiguration(m_ssl);
    // Redirects are not followed; a 3xx comes back to done as it is.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The secrets and the customers' numbers never travel in the clear.
    if (req.url().scheme() != QLatin1String("https")) {
        Http h;
        h.sent = false;
        h.error = QStringLiteral("https 주소가 아닙니다");
        // Deferred, so done never runs before send has returned.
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
    // Captured so a reply started before cancelAll can be told apart from later ones.
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, done, generation] {
        // Scheduled before the generation check, so stale replies are freed too.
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
            // For these errors the connection never carried the request, so a resend cannot
            // duplicate it.
            h.sent = false; // nothing of the request left this computer
            break;
        default:
            break;
        }
        // A timed-out request reports status 0 whatever the header said.
        if (h.timedOut)
            h.status = 0;
        done(h);
    });
}

void TextGateway::sendOnce(const QNetworkRequest &req, const QByteArray &verb, const QByteArray &body,
                           std::function<void(const Http &)> done)
{
    const QUrl url = req.url();
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        Http h;
        h.sent = false;
        h.error = QStringLiteral("https 주소가 아닙니다");
        QTimer::singleShot(0, this, [done, h] { done(h); });
        return;
    }
    // The request line keeps the path and query. The Host header gets a port only when one other
    // than 443 was given.
    QByteArray request = verb + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment) +
                         " HTTP/1.1\r\nHost: " + url.host().toUtf8();
    if (url.port() > 0 && url.port() != 443)
        request += ':' + QByteArray::number(url.port());
    request += "\r\n";
    // Raw headers are copied as they are. Content-Type comes from the typed header only when no
    // raw one was set.
    for (const QByteArray &name : req.rawHeaderList())
        request += name + ": " + req.rawHeader(name) + "\r\n";
    const QVariant type = req.header(QNetworkRequest::ContentTypeHeader);
    if (type.isValid() && !req.hasRawHeader("Content-Type"))
        request += "Content-Type: " + type.toString().toUtf8() + "\r\n";
    // Connection: close lets an answer without a length end when the server disconnects.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    // Parented to m_once, so cancelAll can find and abort it.
    auto *socket = new QSslSocket(&m_once);
    socket->setSslConfiguration(m_ssl);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    struct State
    {
        Answer answer;
        bool encrypted = false;
        bool finished = false;
        bool timedOut = false;
    };
    // The handlers share one State, so the buffer and flags outlive any single signal.
    auto st = std::make_shared<State>();
    const quint64 generation = m_generation;
    QPointer<TextGateway> self(this);
    // finish runs its work at most once. The QPointer keeps it from touching a gateway that has
    // already been destroyed.
    auto finish = [self, socket, st, done, generation](const QString &error) {
        if (st->finished)
            return;
        st->finished = true;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
        if (!self || generation != self->m_generation)
            return;
        Http h;
        h.sent = st->encrypted; // before the handshake ended, nothing of the request left
        h.timedOut = st->timedOut;
        // A status counts only with the whole answer behind it.
        h.status = error.isEmpty() ? st->answer.status : 0;
        h.body = st->answer.body;
        h.error = error;
        done(h);
    };
    connect(timer, &QTimer::timeout, socket, [st, finish] {
        st->timedOut = true;
        finish(QStringLiteral("응답 시간 초과"));
    });
    // The request is written only after the handshake, which is what makes encrypted mean "sent".
    connect(socket, &QSslSocket::encrypted, socket, [socket, st, request] {
        st->encrypted = true;
        socket->write(request);
    });
    connect(socket, &QIODevice::readyRead, socket, [socket, st, finish] {
        st->answer.buffer += socket->readAll();
        // Passing false means an answer without a length keeps waiting for the disconnect.
        if (st->answer.complete(false))
            finish(QString());
    });
    connect(socket, &QAbstractSocket::disconnected, socket, [socket, st, finish] {
        st->answer.buffer += socket->readAll();
        if (st->encrypted && st->answer.complete(true))
            finish(QString());
        else
            finish(QStringLiteral("연결이 끊겼습니다"));
    });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket, st, finish](QAbstractSocket::SocketError e) {
        // A close by the server after the handshake may still leave a whole answer in the socket,
        // so it is read before counting as an error.
        if (e == QAbstractSocket::RemoteHostClosedError && st->encrypted) {
            st->answer.buffer += socket->readAll();
            if (st->answer.complete(true))
                return finish(QString());
        }
        finish(socket->errorString());
    });
    timer->start(m_timeoutMs);
    // Port 443 is used when the URL gives none.
    socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
}
