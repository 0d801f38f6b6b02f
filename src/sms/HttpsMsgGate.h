#pragma once
#include "GatewaySettings.h"
#include "MsgGate.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

// The gateway over HTTPS with small JSON requests (docs/sms-gateway.md).
// Each call waits for its answer, as the library's calls do; user input
// waits meanwhile. Delivery results are polled while bound and handed to
// the registered callback. Certificates are always verified.
class HttpsMsgGate : public QObject, public MsgGate
{
    Q_OBJECT
public:
    explicit HttpsMsgGate(const GatewaySettings &settings, QObject *parent = nullptr);
    ~HttpsMsgGate() override;

    void setPollInterval(int ms) { m_poll.setInterval(ms); }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // The gateway's clock minus ours, in milliseconds, as of the last bind.
    qint64 serverOffsetMs() const { return m_offsetMs; }

    int fn_x_bind(int mode, const char *userId, const char *password, const char *domain, int flag,
                  XResultCallback callback, int reserved1, int reserved2, int *result) override;
    int fn_x_user_info(const char *userId, const char *domain, const char *serviceCode,
                       const char *clientAddress, char *out1, char *out2, char *out3, char *out4,
                       int *result) override;
    int fn_x_money_status(const char *userId, const char *domain, const char *xroshotNumber,
                          const char *clientAddress, int *out12, int *result) override;
    int fn_x_submit_2(int kind, int a, int b, const char *userId, const char *domain,
                      const char *serviceCode, const char *clientAddress, int batch, const char *subject,
                      const char *sendTime, const char *callbackNumber, int answerCount,
                      int recipientCount, const char *recipients, const char *smsText,
                      const char *voiceText, int zero, const char *empty) override;
    void fn_x_unbind(const char *userId, const char *password) override;

private:
    struct Answer
    {
        int call = 1; // call-level code; 1 = went through
        QJsonObject body;
    };
    QNetworkRequest request(const QString &call) const;
    Answer post(const QString &call, const QJsonObject &body);
    void poll();

    GatewaySettings m_settings;
    QNetworkAccessManager m_nam;
    QSslConfiguration m_ssl;
    QTimer m_poll;
    QByteArray m_session;
    QString m_userId;
    XResultCallback m_callback = nullptr;
    bool m_polling = false;
    int m_timeoutMs = 15000;
    qint64 m_offsetMs = 0;
};
