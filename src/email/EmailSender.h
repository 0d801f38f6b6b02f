#pragma once
#include "MailMessage.h"
#include "SmtpAccount.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

// What a send came to. Every address of the send is in exactly one of
// sent, failedAddresses and unsent.
struct SendSummary
{
    QStringList sent;   // the server acknowledged the whole mail
    QStringList failed; // address[code-text]
    QStringList failedAddresses;
    QStringList unsent; // never handed to the server: still queued, or cancelled
    bool stopped = false; // "중지"
    QString fatal;        // why the run stopped by itself (login refused, no encryption)
    int retries = 0;      // temporary (4xx) answers tried again
    qint64 waitedMs = 0;  // time the run held recipients back for a retry
    int sessionLimit = 0; // sessions allowed at the end (lower after a 421)
};

// Sends one message per recipient through the shop's SMTP server with
// libcurl, each session on a thread of its own: libcurl waits for the
// server's reply to the end of a mail inside a blocking call, so a slow
// acknowledgement holds up that one session only. Queue, retries and the
// session limit live on the thread the sender belongs to and never wait
// there; every signal arrives on that thread.
//
// The first session logs in alone; the others start once it got past the
// login, so a wrong password is tried once. A temporary refusal (4xx) puts
// the address back after the next delay of the retry schedule; a 421 also
// lowers the number of sessions by one. A mail counts as sent when the
// server acknowledged its end; "중지" cancels only what was not yet handed
// over in full.
class EmailSender : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxSessions = 20;
    static constexpr int kDefaultSessions = 5;
    // Connection failures are tried again on the same session this often.
    static constexpr int kConnectRetries = 2;
    // Waits before each new try of a temporarily refused address: 30 s,
    // 2 min, 5 min; after the last one the address fails.
    static QList<int> defaultRetryDelays() { return {30000, 120000, 300000}; }

    explicit EmailSender(QObject *parent = nullptr);
    ~EmailSender() override;

    void setRetryDelays(const QList<int> &ms) { m_delays = ms; }
    QList<int> retryDelays() const { return m_delays; }

    // Starts the send; false with a Korean message when nothing could start.
    bool start(const SmtpAccount &account, const MailContent &content, const QStringList &recipients,
               QString *error);
    // Cancels what was not handed over; finished follows once the mails the
    // server is receiving have their answer. Returns at once.
    void stop();
    bool isRunning() const { return m_running; }
    bool isStopping() const { return m_stopping; }

    // Sessions, for the progress list: the address in progress (empty when
    // idle) and seconds since the session's mail began.
    int sessionCount() const { return kMaxSessions; }
    QString sessionAddress(int session) const;
    int sessionSeconds(int session) const;
    int busySessions() const;
    // Sessions allowed now, and the most connections this client held open
    // at once during the run (counted at the sockets it opens and closes).
    int sessionLimit() const { return m_limit; }
    int maxOpenConnections() const;
    // Mails handed over in full whose answer has not come yet.
    int awaitingAnswer() const;

    // Progress: counts so far, addresses waiting for a retry, when the next
    // retry is due (ms, -1 none) and the run's time spent holding back.
    int sentCount() const { return int(m_summary.sent.size()); }
    int failedCount() const { return int(m_summary.failedAddresses.size()); }
    int doneCount() const;
    int totalCount() const { return m_total; }
    int waitingCount() const { return int(m_waiting.size()); }
    qint64 nextRetryInMs() const;
    qint64 waitedMs() const;

signals:
    // A session takes an address; recycled is false for the first round,
    // true when the session moved on from an earlier mail.
    void sessionStarted(int session, const QString &address, bool recycled);
    void sessionStatus(int session, const QString &status);
    void sessionRetry(int session, int retryIndex, const QString &status);
    void sessionIdle(int session); // recycled with nothing left to send
    void mailSent(const QString &address);
    void mailFailed(const QString &address, int code, const QString &text);
    // A temporary refusal: the address goes again after delayMs.
    void retryScheduled(const QString &address, int code, const QString &text, int delayMs);
    void sessionLimitLowered(int limit);
    void protocolMessage(const QString &line); // never holds credentials
    void finished(const SendSummary &summary);

public:
    struct Job; // one mail on one session, shared with its thread

private:
    struct Waiting
    {
        QString address;
        int attempts = 0; // temporary refusals so far
        qint64 due = 0;   // on m_clock
    };
    struct Slot
    {
        std::shared_ptr<Job> job;
        QElapsedTimer clock;
        bool used = false; // had a mail before in this run
    };

    void pump();
    void launch(int slot, const QString &address, int attempts, int connectRetries);
    void onJobDone(const std::shared_ptr<Job> &job);
    void onAccepted(Job *job);
    void onPastLogin();
    void fail(const QString &address, int code, const QString &text);
    void cancelActive(bool evenHandedOver);
    void endRun();
    void setWaiting(bool on);
    void flushLog();
    int activeJobs() const;

    SmtpAccount m_account;
    std::shared_ptr<const MailMessage> m_message;
    QString m_from;
    QList<Slot> m_slots;
    QStringList m_queue;
    QList<Waiting> m_waiting;
    QList<int> m_delays = defaultRetryDelays();
    SendSummary m_summary;
    QString m_fatal;
    int m_limit = kDefaultSessions;
    int m_total = 0;
    bool m_running = false;
    bool m_stopping = false;
    bool m_pastLogin = false;
    QElapsedTimer m_clock;         // the run's time line
    QElapsedTimer m_waitClock;     // running while anything waits for a retry
    qint64 m_waitedMs = 0;
    QTimer m_retryTimer;
    QTimer m_logTimer;
    struct Shared;                 // log lines and the connection count, touched by the threads
    std::shared_ptr<Shared> m_shared;
};
