#pragma once
#include "GatewaySettings.h"
#include "TextGateway.h"

#include <QJsonObject>

// Our own gateway protocol over HTTPS with small JSON requests
// (docs/sms-gateway.md): bind, account checks, submits carrying a request
// key the gateway de-duplicates by, and results looked up by that key.
// Certificates are always verified.
class HttpsMsgGate : public TextGateway
{
    Q_OBJECT
public:
    explicit HttpsMsgGate(const GatewaySettings &settings, QObject *parent = nullptr);

    QString provider() const override { return QStringLiteral("xroshot"); }
    bool takesRequestKey() const override { return true; }
    bool hasVoice() const override { return true; }
    bool needsSignIn() const override { return true; }
    int maxTextBytes() const override { return XroshotLimits::TextBytes; }
    int retentionDays() const override { return m_retentionDays; }
    QString setupProblem() const override { return m_settings.problem(); }

    void signIn(const QString &user, const QString &password, std::function<void(const SignInResult &)> done) override;
    void signOut() override;
    void submit(const GatewayBatch &batch, std::function<void(const SubmitAnswer &)> done) override;
    void fetchResults(const GatewayBatch &batch, std::function<void(const ResultsAnswer &)> done) override;

    // The gateway's clock minus ours, in milliseconds, as of the last bind.
    qint64 serverOffsetMs() const { return m_offsetMs; }

private:
    struct Answer
    {
        int call = 1; // call-level code; 1 = went through
        bool sent = true;
        bool lost = false; // sent, but no answer (time-out, cut, 5xx)
        QJsonObject body;
    };
    void post(const QString &call, const QJsonObject &body, std::function<void(const Answer &)> done);

    GatewaySettings m_settings;
    QByteArray m_session;
    QString m_userId;
    qint64 m_offsetMs = 0;
    int m_retentionDays = 7;
};
