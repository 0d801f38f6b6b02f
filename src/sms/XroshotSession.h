#pragma once
#include "GatewaySettings.h"
#include "MsgGate.h"
#include "XroshotRules.h"

#include <QObject>
#include <QStringList>
#include <QVector>

// One connection to the message gateway and its sends: login and account
// checks, batches submitted in order with up to four attempts each, and
// delivery results from the callback counted into the counters and the
// failure list. Text and voice keep their own batch tables, since results
// of one may still arrive while the other is sent. Lives on the UI thread;
// the callback may come from any thread and is queued here.
class XroshotSession : public QObject
{
    Q_OBJECT
public:
    XroshotSession(MsgGate &gate, const GatewaySettings &settings, QObject *parent = nullptr);
    ~XroshotSession() override; // ends the connection

    struct ConnectOutcome
    {
        bool connected = false;
        bool sendAllowed = false;
        QString message; // to show in a box, empty when none
    };
    ConnectOutcome connectGate(const QString &userId, const QString &password);
    void disconnectGate();
    bool isConnected() const { return m_connected; }
    bool sendAllowed() const { return m_sendAllowed; }
    QString xroshotNumber() const { return m_number; }

    // Starts submitting; progress, log and results come as signals, the end
    // as sendFinished. Counters and the failure list start from zero.
    void startSend(MsgKind kind, const SendForm &form, const QString &sendTime,
                   const QList<SendList> &batches, int answerCount);
    bool isSending() const { return m_sending; }
    // People of the running send whose batches are not requested yet.
    int unrequestedPeople() const;
    // Requests no further batch; results of those already requested still count.
    void stopSend() { m_sending = false; }
    void setAcceptWait(int ms) { m_acceptWaitMs = ms; } // pause after an accepted batch

    int successCount() const { return m_success; }
    int failureCount() const { return m_failure; }
    QStringList failures() const { return m_failures; }

    // A delivery result, on this object's thread.
    void onResult(int kind, int code, int batch, int fee);

    static inline const QString kDoneText = QStringLiteral("전송요청을 완료하였습니다....");

signals:
    void logLine(const QString &line);
    void progress(int done, int max);
    void countersChanged(int success, int failure);
    void failuresAdded(const QStringList &entries);
    void sendFinished(MsgKind kind, const QString &message);

private:
    struct Table
    {
        QList<SendList> batches;
        QVector<bool> settled; // result counted (delivered, failed or given up)
    };
    static int resultCallback(int, int, int, int, int, int, int, int);
    void submitNext();
    void settleAsFailed(Table &t, int index);

    MsgGate &m_gate;
    GatewaySettings m_settings;
    QByteArray m_userId;
    QByteArray m_password; // in memory for the unbind only; never written anywhere
    QString m_number;
    bool m_connected = false;
    bool m_sendAllowed = false;

    Table m_tables[2]; // text, voice
    bool m_sending = false;
    MsgKind m_kind = MsgKind::Text;
    SendForm m_form;
    QString m_sendTime;
    int m_answers = 0;
    int m_next = 0;
    int m_givenUp = 0;
    int m_givenUpPeople = 0;
    int m_acceptWaitMs = 2000;

    int m_success = 0;
    int m_failure = 0;
    QStringList m_failures;
};
