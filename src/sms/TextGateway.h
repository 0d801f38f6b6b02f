#pragma once
#include "XroshotRules.h"

#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <functional>

// One recipient of a batch.
struct GatewayRecipient
{
    QString name;
    QString number;
};

// One request to the provider: up to 100 recipients with the same text.
struct GatewayBatch
{
    QString requestKey; // made and stored before the first try; every retry reuses it
    MsgKind kind = MsgKind::Text;
    int number = 0; // 1-based within its run
    QString subject;
    QString sendTime; // yyyyMMddHHmmss
    bool reserved = false;
    QString callbackNumber;
    QString content; // exactly as it arrives
    bool advertising = false;
    int answers = 0;
    QList<GatewayRecipient> recipients;
    QString providerId; // the provider's id of the accepted request, when it gives one
    QDateTime submittedAt;
};

struct SignInResult
{
    bool connected = false;
    bool sendAllowed = false;
    QString message;   // for a box, empty when none
    QStringList log;   // lines for the log, in order
    QString number;    // the account's number, where the provider has one
    qint64 offsetMs = 0; // the provider's clock minus ours
};

struct SubmitAnswer
{
    enum Outcome {
        Accepted,     // taken; results come through fetchResults
        Refused,      // answered no: nothing was sent
        NotSent,      // never reached the provider (refused connection, TLS): safe to try again
        Lost,         // sent, but no usable answer: it may or may not have been taken
        Unauthorized, // the session or the keys were refused
    };
    Outcome outcome = Lost;
    QString text;       // for the log, Korean first
    QString providerId; // for Accepted, where the provider gives one
};

struct RecipientResult
{
    QString number;
    enum State { Pending, Delivered, Failed } state = Pending;
    QString text;
    double fee = 0;
};

struct ResultsAnswer
{
    enum Status {
        Ok,           // recipients hold what is known
        NotFound,     // the provider has no such request: it was not sent
        Unauthorized,
        Failed,       // no answer this time; ask again later
    };
    Status status = Failed;
    QList<RecipientResult> recipients;
    QString providerId; // found by a look-up for a batch whose answer was lost
    QString text;
};

// A text provider as the message screen uses it. Every call starts one
// request and returns at once; the answer comes through its callback on
// this object's thread, never inside the call. No call waits for the
// network, and none runs a nested event loop.
class TextGateway : public QObject
{
    Q_OBJECT
public:
    explicit TextGateway(QObject *parent = nullptr);
    ~TextGateway() override;

    virtual QString provider() const = 0;        // stored with each batch: "xroshot", "sens"
    virtual bool takesRequestKey() const = 0;    // de-duplicates a resubmitted batch by its key
    virtual bool hasVoice() const = 0;
    virtual bool needsSignIn() const = 0;
    virtual int maxTextBytes() const = 0;        // the longest text one message may carry
    virtual int retentionDays() const = 0;       // how long the provider keeps results
    // Empty when the gateway's settings are usable, else what is missing and where to set it.
    virtual QString setupProblem() const = 0;

    virtual void signIn(const QString &user, const QString &password, std::function<void(const SignInResult &)> done) = 0;
    virtual void signOut() {}
    virtual void submit(const GatewayBatch &batch, std::function<void(const SubmitAnswer &)> done) = 0;
    virtual void fetchResults(const GatewayBatch &batch, std::function<void(const ResultsAnswer &)> done) = 0;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // Drops every request under way; their callbacks are not called.
    void cancelAll();

protected:
    struct Http
    {
        int status = 0;     // HTTP status, 0 when none came
        bool sent = true;   // false: the request never reached the server
        bool timedOut = false;
        QByteArray body;
        QString error;
    };
    void send(QNetworkRequest req, const QByteArray &verb, const QByteArray &body, std::function<void(const Http &)> done);
    // The same for a request that must reach the provider at most once: one
    // connection of its own, closed after the answer, never sent again by
    // the network layer. (QNetworkAccessManager resends a request whose
    // connection closed before the answer, POST included; a provider
    // without a request key would send that batch twice.)
    void sendOnce(const QNetworkRequest &req, const QByteArray &verb, const QByteArray &body,
                  std::function<void(const Http &)> done);
    QSslConfiguration m_ssl;

private:
    QNetworkAccessManager m_nam;
    QObject m_once; // parent of the sockets of sendOnce
    int m_timeoutMs = 15000;
    quint64 m_generation = 0;
};
