#pragma once
#include <QDateTime>
#include "data/MessageQueries.h"

#include <QHash>
#include <QList>
#include <QString>

class QueryModel;

// One row of the recipient grid.
struct RecipientRow
{
    QString gono;   // customer number, when the list has it
    QString name;
    QString mobile; // digits, or empty
    QString tel;    // digits, or empty
    bool checked = true;
};

// The recipient grid from the recipient list (gName, Tel1, HandPhone):
// names without blanks, ':' and ';' ("성명없음" when nothing is left);
// a telephone of 9+ digits starting with 0, a mobile of 10+ digits starting
// with 01; rows with neither number are left out.
RecipientRow RecipientFrom(const QString &gName, const QString &tel1, const QString &handPhone, bool *keep);
QList<RecipientRow> ReadRecipients(QueryModel &list);

enum class MsgKind { Text = 1, Voice = 2 };

// One send batch: "name:number;" entries and how many.
struct SendList
{
    QString recipients;
    int count = 0;
};

struct SendBatches
{
    QList<SendList> batches; // only the used ones, in order
    int total = 0;
    bool tooMany = false; // more than 100 batches would be needed: nothing is sent
};

namespace XroshotLimits {
inline constexpr int MaxBatches = 100;
inline constexpr int MaxPerBatch = 100;
inline constexpr int MaxBatchBytes = 3300;
inline constexpr int TextBytes = 80;
inline constexpr int VoiceBytes = 1000;
inline constexpr int Attempts = 4;
} // namespace XroshotLimits

// Text goes to mobiles; voice to the preferred number, else the other.
SendBatches BuildSendBatches(const QList<RecipientRow> &rows, MsgKind kind, bool telephoneFirst);

inline const QString kTooManyText =
    QStringLiteral("동시 전송할 인원수가 허용범위를 초과하였습니다.\r\r분할하여 발송하시기 바랍니다.");
inline const QString kNoRecipientText = QStringLiteral("전송할 인원이 없습니다.");

// What the user typed for one send.
struct SendForm
{
    MsgKind kind = MsgKind::Text;
    bool reserve = false;
    QDate reserveDate;
    int hour = 0;
    int minute = 0;
    QString subject;
    QString callbackNumber;
    QString content; // exactly as it arrives
    int textLimit = XroshotLimits::TextBytes; // the provider's longest text
};

// The send time "YYYYMMDDhhmmss" (reserved, or now + 0.003 day) and the
// checks in order; error is the message to show, empty when the form may go.
struct SendCheck
{
    QString sendTime;
    QString error;
};
SendCheck CheckSendForm(const SendForm &form, const QDateTime &now);

// Advertising goes only to customers who may receive it (AdvertisingRule):
// the checked rows of those who may not are unchecked and counted.
struct ConsentSplit
{
    QList<RecipientRow> rows;
    int refused = 0;
    int noConsent = 0;
};
using CustomerConsent = MessageQueries::Consent;
ConsentSplit FilterForAdvertising(const QList<RecipientRow> &rows, const QHash<QString, CustomerConsent> &consents,
                                  const QDate &today);

// The message cut to its limit on a character boundary.
QString CutMessage(const QString &text, MsgKind kind);
int MessageLimit(MsgKind kind);
inline const QString kNoMoreInputText = QStringLiteral("더 이상 입력 할 수 없습니다.");
