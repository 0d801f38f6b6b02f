#include "Downloader.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

Downloader::Downloader(QObject *parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
{
}

Downloader::~Downloader()
{
    abort();
}

QString Downloader::statusLine(int code, const QByteArray &reason)
{
    return QStringLiteral("HTTP/1.1 %1 %2").arg(code).arg(QString::fromLatin1(reason)).trimmed();
}

bool Downloader::looksLikeHtml(const QByteArray &contentType, const QByteArray &body)
{
    if (contentType.trimmed().toLower().startsWith("text/html"))
        return true;
    QByteArray head = body.left(512);
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    head = head.trimmed().toLower();
    return head.startsWith("<!doctype") || head.startsWith("<html");
}

bool Downloader::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

void Downloader::start(const QUrl &url)
{
    abort();
    m_body.clear();
    m_headersSeen = false;
    m_tooBig = false;
    const QString scheme = url.scheme().toLower();
    QString refused;
    if (!url.isValid() || url.host().isEmpty())
        refused = QStringLiteral("받을 주소가 올바르지 않습니다: %1").arg(url.toString());
    else if (scheme == QLatin1String("http") && !(m_allowLoopbackHttp && isLoopbackHost(url.host())))
        refused = QStringLiteral("암호화되지 않은 주소(http)에서는 받지 않습니다: %1").arg(url.toString());
    else if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        refused = QStringLiteral("https 주소에서만 받을 수 있습니다: %1").arg(url.toString());
    if (!refused.isEmpty()) {
        QTimer::singleShot(0, this, [this, refused] { fail(refused); });
        return;
    }
    // A proxy set for the desktop must not stand between us and this computer.
    m_nam->setProxy(isLoopbackHost(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy) : QNetworkProxy());

    QNetworkRequest req(url);
    // A redirect is reported, never followed: the file comes from the one
    // configured server or not at all.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Uncompressed, so the body can be held against its Content-Length.
    req.setRawHeader("Accept-Encoding", "identity");
    req.setTransferTimeout(m_timeoutMs);
    if (!m_caFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(QSslCertificate::fromPath(m_caFile));
        req.setSslConfiguration(ssl);
    }
    emit status(QStringLiteral("%1 에 연결하는 중").arg(url.host()));
    emit logLine(QStringLiteral("->> GET %1 HTTP/1.1").arg(QString::fromLatin1(url.path(QUrl::FullyEncoded).toLatin1())));
    emit logLine(QStringLiteral("->> Host: %1").arg(url.host()));
    m_reply = m_nam->get(req);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        emit progress(got, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::onFinished);
}

void Downloader::abort()
{
    if (!m_reply)
        return;
    QNetworkReply *r = m_reply;
    m_reply = nullptr;
    r->disconnect(this);
    r->abort();
    r->deleteLater();
    m_body.clear();
}

void Downloader::onHeaders()
{
    if (!m_reply || m_headersSeen)
        return;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid())
        return;
    m_headersSeen = true;
    emit logLine(QStringLiteral("<<- ") +
                 statusLine(code.toInt(), m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()));
    for (const auto &h : m_reply->rawHeaderPairs())
        emit logLine(QStringLiteral("<<- %1: %2").arg(QString::fromLatin1(h.first), QString::fromLatin1(h.second)));
    const QVariant len = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 expected = len.isValid() ? len.toLongLong() : -1;
    emit status(QStringLiteral("받는 중"));
    emit started(expected);
}

void Downloader::onReadyRead()
{
    if (!m_reply)
        return;
    onHeaders();
    const QByteArray chunk = m_reply->readAll();
    if (m_tooBig)
        return;
    if (m_body.size() + chunk.size() > m_maxBytes) {
        // Stop taking more; the answer fails when it ends.
        m_tooBig = true;
        m_body.clear();
        m_reply->abort();
        return;
    }
    m_body += chunk;
}

void Downloader::onFinished()
{
    QNetworkReply *r = m_reply;
    if (!r)
        return;
    onHeaders();
    if (!m_tooBig)
        m_body += r->readAll();
    m_reply = nullptr;
    r->deleteLater();

    const int code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray reason = r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    const QVariant len = r->header(QNetworkRequest::ContentLengthHeader);
    QByteArray body;
    body.swap(m_body);
    if (m_tooBig)
        return fail(QStringLiteral("받을 파일이 너무 큽니다 (%1 바이트 넘음).").arg(m_maxBytes));
    if (code >= 300 && code < 400)
        return fail(statusLine(code, reason));
    if (code >= 400)
        return fail(statusLine(code, reason));
    if (r->error() != QNetworkReply::NoError)
        return fail(r->errorString());
    if (code != 200)
        return fail(code ? statusLine(code, reason) : QStringLiteral("서버의 응답이 없습니다."));
    if (len.isValid() && body.size() != len.toLongLong())
        return fail(QStringLiteral("연결이 도중에 끊겼습니다 (%1 / %2 바이트).").arg(body.size()).arg(len.toLongLong()));
    if (looksLikeHtml(r->rawHeader("Content-Type"), body))
        return fail(QStringLiteral("파일 대신 웹 페이지가 왔습니다."));
    if (body.isEmpty())
        return fail(QStringLiteral("받은 파일이 비어 있습니다."));
    emit status(QStringLiteral("Transfer Complete."));
    emit finished(body);
}

void Downloader::fail(const QString &error)
{
    emit status(error);
    emit failed(error);
}
