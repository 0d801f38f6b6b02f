#pragma once
#include "TextGateway.h"
#include "XroshotRules.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVector>

class Database;

// One connection to a text provider and its sends. Each batch gets a
// request key, stored with its recipients before the first try; a retry
// reuses it, so a gateway that de-duplicates by it charges once whatever
// the network did. A provider without such a key is never sent the same
// batch twice on its own: an answer lost on the way marks the batch
// "전송 확인 필요" and the provider's look-up decides. Results are fetched
// until every recipient has a final state (or the provider's retention
// ends) and stored as they come, so they outlive the screen; each
// recipient is counted once. Nothing here waits: every call answers
// later through the event loop.
class XroshotSession : public QObject
{
    Q_OBJECT
public:
    // db may be null (no storage: results are only counted).
    XroshotSession(TextGateway &gate, Database *db, QObject *parent = nullptr);
    ~XroshotSession() override; // ends the connection

    struct ConnectOutcome
    {
        bool connected = false;
        bool sendAllowed = false;
        QString message; // to show in a box, empty when none
    };
    // Answers through connectFinished.
    void connectGate(const QString &userId, const QString &password);
    void disconnectGate();
    bool isConnecting() const { return m_connecting; }
    bool isConnected() const { return m_connected; }
    bool sendAllowed() const { return m_sendAllowed; }
    QString accountNumber() const { return m_number; }
    TextGateway &gate() { return m_gate; }

    // Starts submitting; progress, log and results come as signals, the end
    // of the requests as sendFinished. Counters and lists start from zero.
    // Refused (false, *error in Korean) when the batches cannot be stored.
    bool startSend(MsgKind kind, const SendForm &form, const QString &sendTime, const QList<SendList> &batches,
                   int answerCount, bool advertising = false, QString *error = nullptr);
    bool isSending() const { return m_sending; }
    // People of the running send whose batches are not requested yet.
    int unrequestedPeople() const;
    // Requests no further batch, at once; a request under way still gets
    // its answer, and results of those requested still count.
    void stopSend();
    void setAcceptWait(int ms) { m_acceptWaitMs = ms; } // pause after an accepted batch
    void setPollInterval(int ms) { m_poll.setInterval(ms); }
    void setRetryWait(int ms) { m_retryWaitMs = ms; }

    // Batches stored earlier whose results are not all in: looked up again
    // (after the sign-in where the provider has one). Returns how many.
    int resumeStored();

    int successCount() const { return m_success; }
    int failureCount() const { return m_failure; }
    int uncertainCount() const; // recipients of batches marked "전송 확인 필요"
    QStringList failures() const { return m_failures; }
    bool resultsPending() const;
    bool isLookingUp() const { return m_poll.isActive(); } // results are being asked for

    static inline const QString kDoneText = QStringLiteral("전송요청을 완료하였습니다....");
    static inline const QString kCheckText = QStringLiteral("전송 확인 필요");

signals:
    void connectFinished(const XroshotSession::ConnectOutcome &outcome);
    void logLine(const QString &line);
    void progress(int done, int max);
    void countersChanged(int success, int failure);
    void failuresAdded(const QStringList &entries);
    void sendFinished(MsgKind kind, const QString &message);
    void resultsSettled(); // every recipient of every batch has its final state
    void stopped(const QString &message); // gave up on the provider (refused sign-in), in Korean

private:
    enum class BatchState { Waiting, Submitting, Accepted, Check, Done };
    struct Batch
    {
        GatewayBatch g;
        BatchState state = BatchState::Waiting;
        int attempts = 0;
        bool fetching = false;
        QVector<bool> counted; // per recipient
        bool restored = false;
    };
    void submitNext();
    void submitCurrent();
    void onSubmitAnswer(int index, const SubmitAnswer &a);
    void finishRequests();
    void poll();
    void onResults(int index, const ResultsAnswer &r);
    struct Settle
    {
        int index; // in the batch's recipients
        bool delivered;
        QString note;
        double fee;
    };
    // Final states of recipients of one batch: stored in one write, counted once each.
    void settle(Batch &b, const QList<Settle> &items);
    void settleRest(Batch &b, bool delivered, const QString &note);
    void store(const std::function<void()> &write);
    // 401: sign in again once with the kept password, then go on; a second
    // refusal stops everything.
    // sentUnder: the sign-in the refused request went out under; one made
    // since answers it without another.
    void reauthenticate(quint64 sentUnder, const std::function<void()> &then);

    TextGateway &m_gate;
    QPointer<QObject> m_dbGuard;
    Database *m_db = nullptr;
    QString m_userId;
    QString m_password; // in memory for a repeated sign-in only; never written anywhere
    QString m_number;
    bool m_connecting = false;
    bool m_connected = false;
    bool m_sendAllowed = false;
    bool m_reauthUsed = false;     // signed in again, and nothing went through since
    bool m_reauthRunning = false;
    quint64 m_signIn = 0;          // counts sign-ins
    quint64 m_sentUnder = 0;       // the sign-in the answer being handled went out under
    QList<std::function<void()>> m_reauthWaiting;
    bool m_stopped = false;

    QList<Batch> m_batches; // this run's, then restored ones
    int m_runBatches = 0;
    bool m_sending = false;
    MsgKind m_kind = MsgKind::Text;
    int m_next = 0;
    int m_current = -1; // batch being submitted
    int m_givenUp = 0;
    int m_givenUpPeople = 0;
    int m_acceptWaitMs = 2000;
    int m_retryWaitMs = 500;
    QTimer m_poll;
    QTimer m_step;

    int m_success = 0;
    int m_failure = 0;
    QStringList m_failures;
};

Q_DECLARE_METATYPE(XroshotSession::ConnectOutcome)
