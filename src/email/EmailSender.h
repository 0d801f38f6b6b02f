#pragma once
#include "MailMessage.h"
#include "SmtpAccount.h"

#include <QObject>
#include <QStringList>
#include <QElapsedTimer>
#include <QThread>

// What a send came to. Every address of the send is in exactly one list.
struct SendSummary
{
    QStringList sent;
    QStringList failed; // address[code-text]
    QStringList failedAddresses;
    QStringList unsent; // never sent: still queued, or cut off by "중지"
    bool stopped = false;
};

// Sends one message per recipient through the shop's SMTP server with the
// libcurl multi interface, at most kMaxSessions sessions at once, each
// session taking the next queued address when its mail ends. The transfers
// run on a worker thread (libcurl waits for the server's last reply of a
// mail in a blocking call); every signal arrives on the thread the sender
// lives on.
class EmailSender : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxSessions = 20;
    // Connection failures are tried again on the same session this often.
    static constexpr int kConnectRetries = 2;

    explicit EmailSender(QObject *parent = nullptr);
    ~EmailSender() override;

    // Starts the send; false with a Korean message when nothing could start.
    bool start(const SmtpAccount &account, const MailContent &content, const QStringList &recipients,
               QString *error);
    // Cuts every session; finished follows with what was not sent.
    void stop();
    bool isRunning() const { return m_running; }

    // Sessions, for the progress list: the address in progress (empty when
    // idle) and seconds since the session's mail began.
    int sessionCount() const { return kMaxSessions; }
    QString sessionAddress(int session) const;
    int sessionSeconds(int session) const;
    int busySessions() const;

signals:
    // A session takes an address: "Connecting..."; recycled is false for
    // the first round, true when the session moved on from an earlier mail.
    void sessionStarted(int session, const QString &address, bool recycled);
    void sessionStatus(int session, const QString &status);
    void sessionRetry(int session, int retryIndex, const QString &status);
    void sessionIdle(int session); // recycled with nothing left to send
    void mailSent(const QString &address);
    void mailFailed(const QString &address, int code, const QString &text);
    void protocolMessage(const QString &line); // never holds credentials
    void finished(const SendSummary &summary);

private:
    class Engine;
    friend class Engine;
    Engine *m_engine = nullptr;
    QThread *m_thread = nullptr;
    bool m_running = false;
    QStringList m_address;
    QList<QElapsedTimer> m_clock;
};
