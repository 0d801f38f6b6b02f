#include "HttpsMsgGate.h"
#include "common/Clock.h"
#include "common/Cp949.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QUrl>
#include <cstring>

namespace {
QString text(const char *s)
{
    return s ? FromCp949(QByteArray(s)) : QString();
}

void copyOut(char *out, const QString &value)
{
    if (!out)
        return;
    const QByteArray b = ToCp949(Cp949Cut(value, 31));
    std::memcpy(out, b.constData(), size_t(b.size()));
    out[b.size()] = '\0';
}

// Call-level codes for what went wrong on the way.
int callCodeFor(QNetworkReply::NetworkError e, int httpStatus)
{
    if (httpStatus == 401 || httpStatus == 403)
        return 2;
    switch (e) {
    case QNetworkReply::NoError: return 1;
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError: return 6;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError: return 5;
    default: return 7;
    }
}
} // namespace

HttpsMsgGate::HttpsMsgGate(const GatewaySettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    m_ssl = QSslConfiguration::defaultConfiguration();
    if (!settings.caFile.isEmpty())
        m_ssl.addCaCertificates(QSslCertificate::fromPath(settings.caFile));
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &HttpsMsgGate::poll);
}

HttpsMsgGate::~HttpsMsgGate() = default;

QNetworkRequest HttpsMsgGate::request(const QString &call) const
{
    QNetworkRequest req(QUrl(m_settings.baseAddress + QStringLiteral("/api/") + call));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setSslConfiguration(m_ssl);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_session.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + m_session);
    return req;
}

HttpsMsgGate::Answer HttpsMsgGate::post(const QString &call, const QJsonObject &body)
{
    QNetworkReply *reply = m_nam.post(request(call), QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    Answer a;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.call = callCodeFor(reply->error(), status);
    if (a.call == 1 && status != 200)
        a.call = 7;
    if (a.call == 1) {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject())
            a.call = 3;
        else
            a.body = doc.object();
        if (a.body.contains(QStringLiteral("call")))
            a.call = a.body.value(QStringLiteral("call")).toInt();
    }
    reply->deleteLater();
    return a;
}

int HttpsMsgGate::fn_x_bind(int, const char *userId, const char *password, const char *domain, int,
                            XResultCallback callback, int, int, int *result)
{
    m_session.clear();
    m_poll.stop();
    const Answer a = post(QStringLiteral("bind"), {{QStringLiteral("userid"), text(userId)},
                                                   {QStringLiteral("password"), text(password)},
                                                   {QStringLiteral("domain"), text(domain)}});
    if (a.call != 1)
        return a.call;
    const int code = a.body.value(QStringLiteral("code")).toInt(6);
    if (result)
        *result = code;
    if (code == 0) {
        m_session = a.body.value(QStringLiteral("session")).toString().toLatin1();
        m_userId = text(userId);
        m_callback = callback;
        const double now = a.body.value(QStringLiteral("now")).toDouble(0);
        m_offsetMs = now > 0 ? qint64(now) - Clock::now().toMSecsSinceEpoch() : 0;
        m_poll.start();
    }
    return 1;
}

int HttpsMsgGate::fn_x_user_info(const char *userId, const char *domain, const char *serviceCode,
                                 const char *clientAddress, char *out1, char *out2, char *out3, char *out4,
                                 int *result)
{
    const Answer a = post(QStringLiteral("user_info"), {{QStringLiteral("userid"), text(userId)},
                                                        {QStringLiteral("domain"), text(domain)},
                                                        {QStringLiteral("service"), text(serviceCode)},
                                                        {QStringLiteral("client"), text(clientAddress)}});
    if (a.call != 1)
        return a.call;
    if (result)
        *result = a.body.value(QStringLiteral("code")).toInt(6);
    copyOut(out1, a.body.value(QStringLiteral("number")).toString());
    copyOut(out2, QString());
    copyOut(out3, a.body.value(QStringLiteral("name")).toString());
    copyOut(out4, a.body.value(QStringLiteral("mobile")).toString());
    return 1;
}

int HttpsMsgGate::fn_x_money_status(const char *userId, const char *domain, const char *xroshotNumber,
                                    const char *clientAddress, int *out12, int *result)
{
    const Answer a = post(QStringLiteral("money_status"), {{QStringLiteral("userid"), text(userId)},
                                                           {QStringLiteral("domain"), text(domain)},
                                                           {QStringLiteral("number"), text(xroshotNumber)},
                                                           {QStringLiteral("client"), text(clientAddress)}});
    if (a.call != 1)
        return a.call;
    if (result)
        *result = a.body.value(QStringLiteral("code")).toInt(6);
    const QJsonArray values = a.body.value(QStringLiteral("values")).toArray();
    for (int i = 0; out12 && i < 12; ++i)
        out12[i] = i < values.size() ? values.at(i).toInt() : 0;
    return 1;
}

int HttpsMsgGate::fn_x_submit_2(int kind, int, int, const char *userId, const char *domain,
                                const char *serviceCode, const char *clientAddress, int batch,
                                const char *subject, const char *sendTime, const char *callbackNumber,
                                int answerCount, int recipientCount, const char *recipients,
                                const char *smsText, const char *voiceText, int, const char *)
{
    const Answer a = post(QStringLiteral("submit"),
                          {{QStringLiteral("kind"), kind},
                           {QStringLiteral("userid"), text(userId)},
                           {QStringLiteral("domain"), text(domain)},
                           {QStringLiteral("service"), text(serviceCode)},
                           {QStringLiteral("client"), text(clientAddress)},
                           {QStringLiteral("batch"), batch},
                           {QStringLiteral("subject"), text(subject)},
                           {QStringLiteral("time"), text(sendTime)},
                           {QStringLiteral("callback"), text(callbackNumber)},
                           {QStringLiteral("answers"), answerCount},
                           {QStringLiteral("count"), recipientCount},
                           {QStringLiteral("recipients"), text(recipients)},
                           {QStringLiteral("sms"), text(smsText)},
                           {QStringLiteral("voice"), text(voiceText)}});
    return a.call;
}

void HttpsMsgGate::fn_x_unbind(const char *userId, const char *)
{
    m_poll.stop();
    if (m_session.isEmpty())
        return;
    post(QStringLiteral("unbind"), {{QStringLiteral("userid"), text(userId)}});
    m_session.clear();
    m_callback = nullptr;
}

void HttpsMsgGate::poll()
{
    if (m_polling || m_session.isEmpty())
        return;
    m_polling = true;
    QNetworkReply *reply = m_nam.post(request(QStringLiteral("results")),
                                      QJsonDocument(QJsonObject{{QStringLiteral("userid"), m_userId}})
                                          .toJson(QJsonDocument::Compact));
    QTimer::singleShot(m_timeoutMs, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        m_polling = false;
        if (reply->error() != QNetworkReply::NoError || !m_callback)
            return;
        const QJsonArray results =
            QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("results")).toArray();
        for (const QJsonValue &v : results) {
            const QJsonObject r = v.toObject();
            m_callback(r.value(QStringLiteral("kind")).toInt(), 0, 0, r.value(QStringLiteral("code")).toInt(6),
                       r.value(QStringLiteral("batch")).toInt(), 0, r.value(QStringLiteral("fee")).toInt(), 0);
        }
    });
}
