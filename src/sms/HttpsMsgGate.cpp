#include "HttpsMsgGate.h"
#include "XroshotCodes.h"
#include "common/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QUrl>

HttpsMsgGate::HttpsMsgGate(const GatewaySettings &settings, QObject *parent)
    : TextGateway(parent), m_settings(settings)
{
    if (!settings.caFile.isEmpty())
        m_ssl.addCaCertificates(QSslCertificate::fromPath(settings.caFile));
}

void HttpsMsgGate::post(const QString &call, const QJsonObject &body, std::function<void(const Answer &)> done)
{
    QNetworkRequest req(QUrl(m_settings.baseAddress + QStringLiteral("/api/") + call));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_session.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + m_session);
    send(req, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), [done](const Http &h) {
        Answer a;
        a.sent = h.sent;
        if (!h.sent) {
            a.call = 5;
        } else if (h.status == 401 || h.status == 403) {
            a.call = 2;
        } else if (h.status == 0) {
            a.call = h.timedOut ? 6 : 5;
            a.lost = true;
        } else if (h.status >= 500) {
            a.call = 7;
            a.lost = true;
        } else if (h.status != 200) {
            a.call = 7;
        } else {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(h.body, &pe);
            if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
                a.call = 3;
                a.lost = true;
            } else {
                a.body = doc.object();
                if (a.body.contains(QStringLiteral("call")))
                    a.call = a.body.value(QStringLiteral("call")).toInt();
            }
        }
        done(a);
    });
}

void HttpsMsgGate::signIn(const QString &user, const QString &password, std::function<void(const SignInResult &)> done)
{
    m_session.clear();
    m_userId = user;
    const QJsonObject bind{{QStringLiteral("userid"), user},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("domain"), m_settings.domain}};
    post(QStringLiteral("bind"), bind, [this, done](const Answer &a) {
        SignInResult r;
        if (a.call != 1) {
            r.message = QStringLiteral("로그인 : ") + CallResultText(a.call);
            r.log << r.message;
            return done(r);
        }
        const int code = a.body.value(QStringLiteral("code")).toInt(6);
        r.log << QStringLiteral("로그인   : ") + ServiceResultText(code);
        if (code != 0)
            return done(r);
        m_session = a.body.value(QStringLiteral("session")).toString().toLatin1();
        const double now = a.body.value(QStringLiteral("now")).toDouble(0);
        m_offsetMs = now > 0 ? qint64(now) - Clock::now().toMSecsSinceEpoch() : 0;
        r.offsetMs = m_offsetMs;
        r.connected = true;
        const QJsonObject info{{QStringLiteral("userid"), m_userId},
                               {QStringLiteral("domain"), m_settings.domain},
                               {QStringLiteral("service"), m_settings.serviceCode},
                               {QStringLiteral("client"), m_settings.clientAddress}};
        post(QStringLiteral("user_info"), info, [this, done, r](const Answer &a) mutable {
            if (a.call != 1) {
                r.log << QStringLiteral("로그인 : ") + CallResultText(a.call);
                return done(r);
            }
            const int code = a.body.value(QStringLiteral("code")).toInt(6);
            if (code != 0) {
                r.log << QStringLiteral("사용자 정보 : ") + ServiceResultText(code);
                return done(r);
            }
            r.number = a.body.value(QStringLiteral("number")).toString();
            r.log << QStringLiteral("  크로샷번호   = ") + r.number
                  << QStringLiteral("  발송용이름   = ") + a.body.value(QStringLiteral("name")).toString()
                  << QStringLiteral("  핸드폰번호   = ") + a.body.value(QStringLiteral("mobile")).toString();
            const QJsonObject money{{QStringLiteral("userid"), m_userId},
                                    {QStringLiteral("domain"), m_settings.domain},
                                    {QStringLiteral("number"), r.number},
                                    {QStringLiteral("client"), m_settings.clientAddress}};
            post(QStringLiteral("money_status"), money, [done, r](const Answer &a) mutable {
                if (a.call != 1) {
                    r.log << QStringLiteral("로그인 : ") + CallResultText(a.call);
                    return done(r);
                }
                const int code = a.body.value(QStringLiteral("code")).toInt(6);
                if (code != 0) {
                    r.log << QStringLiteral("잔액 조회 : ") + ServiceResultText(code);
                    return done(r);
                }
                const QJsonArray v = a.body.value(QStringLiteral("values")).toArray();
                const int state = v.at(0).toInt(), pay = v.at(1).toInt(), balance = v.at(3).toInt();
                r.log << QStringLiteral("  크로샷번호   = ") + r.number << QStringLiteral("  결제방법      = ") + QString::number(pay)
                      << QStringLiteral("  현재잔액      = ") + QString::number(balance);
                if (state == 2 && (pay == 23 || pay == 24 || pay == 25))
                    r.sendAllowed = true;
                else
                    r.message = QStringLiteral("전화요금 합산 청구 등록 후 이용하세요");
                done(r);
            });
        });
    });
}

void HttpsMsgGate::signOut()
{
    if (m_session.isEmpty())
        return;
    // Told, not waited for: the session ends on the gateway's side anyway.
    post(QStringLiteral("unbind"), {{QStringLiteral("userid"), m_userId}}, [](const Answer &) {});
    m_session.clear();
}

void HttpsMsgGate::submit(const GatewayBatch &b, std::function<void(const SubmitAnswer &)> done)
{
    QString recipients;
    for (const GatewayRecipient &r : b.recipients)
        recipients += r.name + QLatin1Char(':') + r.number + QLatin1Char(';');
    const bool text = b.kind == MsgKind::Text;
    const QJsonObject body{{QStringLiteral("request_key"), b.requestKey},
                           {QStringLiteral("kind"), int(b.kind)},
                           {QStringLiteral("userid"), m_userId},
                           {QStringLiteral("domain"), m_settings.domain},
                           {QStringLiteral("service"), m_settings.serviceCode},
                           {QStringLiteral("client"), m_settings.clientAddress},
                           {QStringLiteral("batch"), b.number},
                           {QStringLiteral("subject"), b.subject},
                           {QStringLiteral("time"), b.sendTime},
                           {QStringLiteral("callback"), b.callbackNumber},
                           {QStringLiteral("answers"), b.answers},
                           {QStringLiteral("count"), int(b.recipients.size())},
                           {QStringLiteral("recipients"), recipients},
                           {QStringLiteral("advertising"), b.advertising},
                           {QStringLiteral("sms"), text ? b.content : QString()},
                           {QStringLiteral("voice"), text ? QString() : b.content}};
    post(QStringLiteral("submit"), body, [done](const Answer &a) {
        SubmitAnswer s;
        s.text = CallResultText(a.call);
        if (a.call == 1)
            s.outcome = SubmitAnswer::Accepted;
        else if (a.call == 2)
            s.outcome = SubmitAnswer::Unauthorized;
        else if (!a.sent)
            s.outcome = SubmitAnswer::NotSent;
        else if (a.lost)
            s.outcome = SubmitAnswer::Lost;
        else
            s.outcome = SubmitAnswer::Refused;
        done(s);
    });
}

void HttpsMsgGate::fetchResults(const GatewayBatch &b, std::function<void(const ResultsAnswer &)> done)
{
    const QJsonObject body{{QStringLiteral("userid"), m_userId},
                           {QStringLiteral("request_keys"), QJsonArray{b.requestKey}}};
    const QString key = b.requestKey;
    post(QStringLiteral("results"), body, [this, done, key](const Answer &a) {
        ResultsAnswer r;
        if (a.call == 2) {
            r.status = ResultsAnswer::Unauthorized;
            r.text = CallResultText(a.call);
            return done(r);
        }
        if (a.call != 1) {
            r.text = CallResultText(a.call);
            return done(r);
        }
        if (a.body.contains(QStringLiteral("retention_days")))
            m_retentionDays = qMax(1, a.body.value(QStringLiteral("retention_days")).toInt());
        const QJsonObject one = a.body.value(QStringLiteral("results")).toObject().value(key).toObject();
        if (!one.value(QStringLiteral("known")).toBool()) {
            r.status = ResultsAnswer::NotFound;
            return done(r);
        }
        r.status = ResultsAnswer::Ok;
        for (const QJsonValue &v : one.value(QStringLiteral("recipients")).toArray()) {
            const QJsonObject o = v.toObject();
            RecipientResult rr;
            rr.number = o.value(QStringLiteral("number")).toString();
            const QString state = o.value(QStringLiteral("state")).toString();
            const int code = o.value(QStringLiteral("code")).toInt();
            rr.state = state == QLatin1String("delivered") ? RecipientResult::Delivered
                       : state == QLatin1String("failed")  ? RecipientResult::Failed
                                                           : RecipientResult::Pending;
            rr.text = rr.state == RecipientResult::Pending ? QString() : ServiceResultText(code);
            rr.fee = o.value(QStringLiteral("fee")).toDouble();
            r.recipients << rr;
        }
        done(r);
    });
}
