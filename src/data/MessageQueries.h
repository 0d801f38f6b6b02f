#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class Database;

// What the message screens read and write: the consent of customers for
// advertising, and the stored text batches (MsgResult) with their results.
class MessageQueries
{
public:
    explicit MessageQueries(Database &db) : m_db(db) {}

    struct Consent
    {
        QString dmyn;       // "허용", "거부" or blank
        QDate lastPurchase; // last sale ("판매"), invalid when none
    };
    // Every customer's consent and last purchase, by customer number.
    QHash<QString, Consent> consents();

    // One recipient of a stored batch.
    struct Row
    {
        QString requestKey;
        QString provider;
        int kind = 1;
        int batchNo = 0;
        QString sentAt; // yyyy-MM-dd HH:mm:ss
        QString providerId;
        QString name;
        QString number;
        QString state; // see the constants below
        QString note;
        double fee = 0;
    };
    static inline const QString kBefore = QStringLiteral("요청전");   // key stored, nothing answered yet
    static inline const QString kAccepted = QStringLiteral("접수");   // accepted, result pending
    static inline const QString kCheck = QStringLiteral("확인필요");  // answer lost: sent or not is unknown
    static inline const QString kDelivered = QStringLiteral("성공");
    static inline const QString kFailed = QStringLiteral("실패");
    static inline const QString kNoResult = QStringLiteral("결과없음"); // retention over without a result
    static bool isFinal(const QString &state)
    {
        return state == kDelivered || state == kFailed || state == kNoResult;
    }

    // Writes every recipient of a run in one transaction (before the first try).
    void addRows(const QList<Row> &rows);
    void setBatchState(const QString &requestKey, const QString &state, const QString &providerId,
                       const QString &note = QString());
    void setRecipientState(const QString &requestKey, const QString &number, const QString &state,
                           const QString &note, double fee);
    // Several recipients at once, in one transaction: an answer for a batch
    // of 100 is one write to disk, not 100.
    struct Update
    {
        QString requestKey;
        QString number;
        QString state;
        QString note;
        double fee = 0;
    };
    void setRecipientStates(const QList<Update> &updates);
    // Recipients of batches of this provider with a recipient not yet final.
    QList<Row> openRows(const QString &provider);
    QList<Row> rowsOf(const QString &requestKey);

private:
    QList<Row> read(const QString &where, const QVariantList &params);
    Database &m_db;
};
