#include "SensGate.h"
#include "common/Clock.h"
#include "common/Cp949.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

namespace {
QString jsonText(const QByteArray &body, const char *field)
{
    return QJsonDocument::fromJson(body).object().value(QLatin1String(field)).toString();
}

// The service's own words after ours.
QString errorText(const QByteArray &body)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    QString s = o.value(QStringLiteral("errorMessage")).toString();
    if (s.isEmpty())
        s = o.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    if (s.isEmpty())
        s = o.value(QStringLiteral("statusName")).toString();
    return s;
}

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

QString SensSettings::problem() const
{
    const QUrl url(baseAddress);
    if (serviceId.isEmpty() || accessKey.isEmpty() || secretKey.isEmpty())
        return QStringLiteral("문자 발송 서비스(NAVER Cloud SENS)의 서비스 ID와 인증키가 설정되어 있지 않습니다.\r"
                              "기초설정의 '문자 발송 설정'에서 입력하세요.");
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("문자 발송 서비스의 주소가 https 주소가 아닙니다. 설치 설정(Install.ini)의 [Sens] BaseAddress를 확인하세요.");
    return QString();
}

SensGate::SensGate(const SensSettings &settings, QObject *parent) : TextGateway(parent), m_settings(settings)
{
    while (m_settings.baseAddress.endsWith(QLatin1Char('/')))
        m_settings.baseAddress.chop(1);
    if (!settings.caFile.isEmpty())
        m_ssl.addCaCertificates(QSslCertificate::fromPath(settings.caFile));
}

QByteArray SensGate::signature(const QByteArray &method, const QByteArray &url, const QByteArray &timestamp,
                               const QByteArray &accessKey, const QByteArray &secretKey)
{
    const QByteArray message = method + ' ' + url + '\n' + timestamp + '\n' + accessKey;
    return QMessageAuthenticationCode::hash(message, secretKey, QCryptographicHash::Sha256).toBase64();
}

QNetworkRequest SensGate::signedRequest(const QByteArray &method, const QString &pathAndQuery) const
{
    QNetworkRequest req(QUrl(m_settings.baseAddress + pathAndQuery));
    // The clock the service checks (five minutes either way) is ours, in ms.
    const QByteArray ts = QByteArray::number(Clock::now().toMSecsSinceEpoch());
    const QByteArray url = req.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    req.setRawHeader("x-ncp-apigw-timestamp", ts);
    req.setRawHeader("x-ncp-iam-access-key", m_settings.accessKey.toUtf8());
    req.setRawHeader("x-ncp-apigw-signature-v2",
                     signature(method, url, ts, m_settings.accessKey.toUtf8(), m_settings.secretKey.toUtf8()));
    return req;
}

void SensGate::signIn(const QString &, const QString &, std::function<void(const SignInResult &)> done)
{
    SignInResult r;
    const QString problem = m_settings.problem();
    r.connected = problem.isEmpty();
    r.sendAllowed = r.connected;
    r.message = problem;
    r.log << (r.connected ? QStringLiteral("문자 서비스 : NAVER Cloud SENS (서비스 %1)").arg(m_settings.serviceId)
                          : QStringLiteral("문자 서비스 : ") + QString(problem).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    QTimer::singleShot(0, this, [done, r] { done(r); });
}

QByteArray SensGate::requestBody(const GatewayBatch &b)
{
    const bool sms = Cp949Length(b.content) <= SmsBytes;
    QJsonObject o{{QStringLiteral("type"), sms ? QStringLiteral("SMS") : QStringLiteral("LMS")},
                  {QStringLiteral("contentType"), b.advertising ? QStringLiteral("AD") : QStringLiteral("COMM")},
                  {QStringLiteral("countryCode"), QStringLiteral("82")},
                  {QStringLiteral("from"), b.callbackNumber},
                  {QStringLiteral("content"), b.content}};
    if (!sms)
        o.insert(QStringLiteral("subject"), Cp949Cut(b.subject, SubjectBytes));
    QJsonArray messages;
    for (const GatewayRecipient &r : b.recipients)
        messages.append(QJsonObject{{QStringLiteral("to"), r.number}});
    o.insert(QStringLiteral("messages"), messages);
    if (b.reserved) {
        const QDateTime t = QDateTime::fromString(b.sendTime, QStringLiteral("yyyyMMddHHmmss"));
        o.insert(QStringLiteral("reserveTime"), t.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        o.insert(QStringLiteral("reserveTimeZone"), QStringLiteral("Asia/Seoul"));
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void SensGate::submit(const GatewayBatch &b, std::function<void(const SubmitAnswer &)> done)
{
    const QString path = QStringLiteral("/sms/v2/services/%1/messages").arg(m_settings.serviceId);
    sendOnce(signedRequest("POST", path), "POST", requestBody(b), [done](const Http &h) {
        SubmitAnswer a;
        if (!h.sent) {
            a.outcome = SubmitAnswer::NotSent;
            a.text = QStringLiteral("문자 서비스에 접속하지 못했습니다 (%1)").arg(h.error);
        } else if (h.status == 202 || h.status == 200) {
            a.providerId = jsonText(h.body, "requestId");
            const QString name = jsonText(h.body, "statusName");
            a.outcome = name == QLatin1String("fail") ? SubmitAnswer::Refused : SubmitAnswer::Accepted;
            a.text = QStringLiteral("접수 (%1)").arg(name);
        } else if (h.status == 401 || h.status == 403) {
            a.outcome = SubmitAnswer::Unauthorized;
            a.text = QStringLiteral("인증키가 거부되었습니다 (%1 %2)").arg(h.status).arg(errorText(h.body));
        } else if (h.status == 429) {
            a.outcome = SubmitAnswer::NotSent; // refused before any processing
            a.text = QStringLiteral("요청이 너무 많아 거절되었습니다 (429)");
        } else if (h.status >= 400 && h.status < 500) {
            a.outcome = SubmitAnswer::Refused;
            a.text = QStringLiteral("요청이 거절되었습니다 (%1 %2)").arg(h.status).arg(errorText(h.body));
        } else {
            a.outcome = SubmitAnswer::Lost;
            a.text = h.status ? QStringLiteral("문자 서비스 오류 (%1)").arg(h.status)
                              : (h.timedOut ? QStringLiteral("문자 서비스 응답 없음") : QStringLiteral("연결이 끊겼습니다"));
        }
        done(a);
    });
}

void SensGate::fetchResults(const GatewayBatch &b, std::function<void(const ResultsAnswer &)> done)
{
    if (b.providerId.isEmpty())
        listByTime(b, done);
    else
        listByRequestId(b.providerId, done);
}

void SensGate::listByTime(const GatewayBatch &b, std::function<void(const ResultsAnswer &)> done)
{
    // The answer to the submit was lost: whatever the service took in the
    // minutes around it, from our number to exactly these recipients.
    const QDateTime at = b.submittedAt.isValid() ? b.submittedAt : Clock::now();
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("requestStartTime"), at.addSecs(-60).toString(kTimeFormat));
    q.addQueryItem(QStringLiteral("requestEndTime"), at.addSecs(600).toString(kTimeFormat));
    q.addQueryItem(QStringLiteral("pageSize"), QStringLiteral("100"));
    const QString path = QStringLiteral("/sms/v2/services/%1/messages?").arg(m_settings.serviceId) +
                         q.query(QUrl::FullyEncoded);
    QSet<QString> want;
    for (const GatewayRecipient &r : b.recipients)
        want.insert(r.number);
    const QString from = b.callbackNumber;
    const bool oldEnough = at.msecsTo(Clock::now()) >= m_graceMs;
    QPointer<SensGate> self(this);
    send(signedRequest("GET", path), "GET", QByteArray(), [self, want, from, oldEnough, done](const Http &h) {
        ResultsAnswer r;
        if (h.status == 401 || h.status == 403) {
            r.status = ResultsAnswer::Unauthorized;
            return done(r);
        }
        if (h.status != 200)
            return done(r);
        QHash<QString, QSet<QString>> byRequest;
        for (const QJsonValue &v : QJsonDocument::fromJson(h.body).object().value(QStringLiteral("messages")).toArray()) {
            const QJsonObject m = v.toObject();
            if (m.value(QStringLiteral("from")).toString() == from)
                byRequest[m.value(QStringLiteral("requestId")).toString()].insert(m.value(QStringLiteral("to")).toString());
        }
        for (auto it = byRequest.begin(); it != byRequest.end(); ++it)
            if (it.value() == want) {
                if (!self)
                    return;
                const QString id = it.key();
                self->listByRequestId(id, [done, id](const ResultsAnswer &a) {
                    ResultsAnswer withId = a;
                    withId.providerId = id;
                    done(withId);
                });
                return;
            }
        // Requests show in the list at once; after the grace, none means none was taken.
        r.status = oldEnough ? ResultsAnswer::NotFound : ResultsAnswer::Failed;
        done(r);
    });
}

void SensGate::listByRequestId(const QString &requestId, std::function<void(const ResultsAnswer &)> done)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("requestId"), requestId);
    const QString base = QStringLiteral("/sms/v2/services/%1/messages").arg(m_settings.serviceId);
    QPointer<SensGate> self(this);
    send(signedRequest("GET", base + QLatin1Char('?') + q.query(QUrl::FullyEncoded)), "GET", QByteArray(),
         [self, base, done](const Http &h) {
             ResultsAnswer r;
             if (h.status == 401 || h.status == 403) {
                 r.status = ResultsAnswer::Unauthorized;
                 return done(r);
             }
             if (h.status == 404) {
                 r.status = ResultsAnswer::NotFound;
                 return done(r);
             }
             if (h.status != 200 || !self)
                 return done(r);
             const QJsonArray list = QJsonDocument::fromJson(h.body).object().value(QStringLiteral("messages")).toArray();
             if (list.isEmpty()) {
                 r.status = ResultsAnswer::Ok;
                 return done(r);
             }
             // One look-up per message; the answer goes once all are in.
             struct Gather
             {
                 ResultsAnswer answer;
                 int left = 0;
                 bool failed = false;
                 bool unauthorized = false;
             };
             auto g = std::make_shared<Gather>();
             g->answer.status = ResultsAnswer::Ok;
             g->left = int(list.size());
             for (const QJsonValue &v : list) {
                 const QJsonObject m = v.toObject();
                 const QString id = m.value(QStringLiteral("messageId")).toString();
                 const QString to = m.value(QStringLiteral("to")).toString();
                 const QString path = base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id));
                 self->send(self->signedRequest("GET", path), "GET", QByteArray(), [g, to, done](const Http &h) {
                     if (h.status == 401 || h.status == 403)
                         g->unauthorized = true;
                     else if (h.status != 200)
                         g->failed = true;
                     else {
                         const QJsonObject m = QJsonDocument::fromJson(h.body)
                                                   .object()
                                                   .value(QStringLiteral("messages"))
                                                   .toArray()
                                                   .at(0)
                                                   .toObject();
                         RecipientResult rr;
                         rr.number = m.value(QStringLiteral("to")).toString(to);
                         if (m.value(QStringLiteral("status")).toString() == QLatin1String("COMPLETED")) {
                             const bool ok = m.value(QStringLiteral("statusName")).toString() == QLatin1String("success");
                             rr.state = ok ? RecipientResult::Delivered : RecipientResult::Failed;
                             rr.text = m.value(QStringLiteral("statusMessage")).toString();
                         }
                         g->answer.recipients << rr;
                     }
                     if (--g->left > 0)
                         return;
                     if (g->unauthorized)
                         g->answer.status = ResultsAnswer::Unauthorized;
                     else if (g->failed && g->answer.recipients.isEmpty())
                         g->answer.status = ResultsAnswer::Failed;
                     done(g->answer);
                 });
             }
         });
}
