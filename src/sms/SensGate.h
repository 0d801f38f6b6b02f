#pragma once
#include "TextGateway.h"

// The keys and address of a NAVER Cloud SENS account (SMS API v2).
struct SensSettings
{
    QString baseAddress = QStringLiteral("https://sens.apigw.ntruss.com");
    QString serviceId;
    QString accessKey;
    QString secretKey;
    QString caFile; // extra trusted certificates (PEM), for a local peer
    QString problem() const; // Korean, empty when usable
};

// NAVER Cloud SENS, SMS API v2: POST /sms/v2/services/{serviceId}/messages
// with headers signed by HMAC-SHA256 over "METHOD URL\ntimestamp\naccessKey";
// results by GET .../messages?requestId= and .../messages/{messageId}.
// It takes no request key of ours: a submit whose answer is lost is looked
// up by its request time, never sent again. No voice; no sign-in.
class SensGate : public TextGateway
{
    Q_OBJECT
public:
    explicit SensGate(const SensSettings &settings, QObject *parent = nullptr);

    static constexpr int SmsBytes = 90;    // EUC-KR bytes of an SMS
    static constexpr int LmsBytes = 2000;  // of an LMS
    static constexpr int SubjectBytes = 40;
    static constexpr int MaxMessages = 100; // per request

    QString provider() const override { return QStringLiteral("sens"); }
    bool takesRequestKey() const override { return false; }
    bool hasVoice() const override { return false; }
    bool needsSignIn() const override { return false; }
    int maxTextBytes() const override { return LmsBytes; }
    int retentionDays() const override { return 90; } // the request list reaches back 90 days
    QString setupProblem() const override { return m_settings.problem(); }

    void signIn(const QString &user, const QString &password, std::function<void(const SignInResult &)> done) override;
    void submit(const GatewayBatch &batch, std::function<void(const SubmitAnswer &)> done) override;
    void fetchResults(const GatewayBatch &batch, std::function<void(const ResultsAnswer &)> done) override;

    // base64(HMAC-SHA256(secret, method + " " + url + "\n" + timestamp + "\n" + accessKey)),
    // url being the path with its query.
    static QByteArray signature(const QByteArray &method, const QByteArray &url, const QByteArray &timestamp,
                                const QByteArray &accessKey, const QByteArray &secretKey);
    // How long after a lost submit an empty request list means "not taken"
    // (requests show in the list at once; a minute leaves room for clocks).
    void setLookupGrace(int ms) { m_graceMs = ms; }

    // The request body of a batch, as sent.
    static QByteArray requestBody(const GatewayBatch &batch);

private:
    QNetworkRequest signedRequest(const QByteArray &method, const QString &pathAndQuery) const;
    void listByTime(const GatewayBatch &b, std::function<void(const ResultsAnswer &)> done);
    void listByRequestId(const QString &requestId, std::function<void(const ResultsAnswer &)> done);

    SensSettings m_settings;
    int m_graceMs = 60000;
};
