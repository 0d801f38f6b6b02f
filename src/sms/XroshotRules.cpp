#include "XroshotRules.h"
#include "common/AdvertisingRule.h"
#include "common/Cp949.h"
#include "data/QueryModel.h"

namespace {
QString digitsOf(const QString &s)
{
    QString r;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}
} // namespace

RecipientRow RecipientFrom(const QString &gName, const QString &tel1, const QString &handPhone, bool *keep)
{
    RecipientRow r;
    for (QChar c : gName)
        if (!c.isSpace() && c != QLatin1Char(':') && c != QLatin1Char(';'))
            r.name += c;
    if (r.name.isEmpty())
        r.name = QStringLiteral("성명없음");
    const QString tel = digitsOf(tel1);
    if (tel.size() >= 9 && tel.startsWith(QLatin1Char('0')))
        r.tel = tel;
    const QString mobile = digitsOf(handPhone);
    if (mobile.size() >= 10 && mobile.startsWith(QLatin1String("01")))
        r.mobile = mobile;
    if (keep)
        *keep = !r.tel.isEmpty() || !r.mobile.isEmpty();
    return r;
}

QList<RecipientRow> ReadRecipients(QueryModel &list)
{
    QList<RecipientRow> rows;
    if (!list.isActive())
        return rows;
    list.fetchAllRows();
    const bool hasGono = list.columnOf(QStringLiteral("Gono")) >= 0;
    for (int i = 0; i < list.rowCount(); ++i) {
        bool keep = false;
        RecipientRow r = RecipientFrom(list.value(i, QStringLiteral("gName")).toString(),
                                       list.value(i, QStringLiteral("Tel1")).toString(),
                                       list.value(i, QStringLiteral("HandPhone")).toString(), &keep);
        if (hasGono)
            r.gono = list.value(i, QStringLiteral("Gono")).toString().trimmed();
        if (keep)
            rows << r;
    }
    return rows;
}

SendBatches BuildSendBatches(const QList<RecipientRow> &rows, MsgKind kind, bool telephoneFirst)
{
    using namespace XroshotLimits;
    SendBatches out;
    SendList current;
    int currentBytes = 0;
    int used = 1;
    for (const RecipientRow &r : rows) {
        if (!r.checked)
            continue;
        QString number;
        if (kind == MsgKind::Text)
            number = r.mobile;
        else
            number = telephoneFirst ? (r.tel.isEmpty() ? r.mobile : r.tel) : (r.mobile.isEmpty() ? r.tel : r.mobile);
        if (number.isEmpty())
            continue;
        const QString entry = r.name + QLatin1Char(':') + number + QLatin1Char(';');
        const int bytes = Cp949Length(entry);
        if (current.count >= MaxPerBatch || (current.count > 0 && currentBytes + bytes > MaxBatchBytes)) {
            out.batches << current;
            current = SendList();
            currentBytes = 0;
            if (++used > MaxBatches) {
                out.batches.clear();
                out.total = 0;
                out.tooMany = true;
                return out;
            }
        }
        current.recipients += entry;
        currentBytes += bytes;
        ++current.count;
        ++out.total;
    }
    if (current.count > 0)
        out.batches << current;
    return out;
}

int MessageLimit(MsgKind kind)
{
    return kind == MsgKind::Text ? XroshotLimits::TextBytes : XroshotLimits::VoiceBytes;
}

QString CutMessage(const QString &text, MsgKind kind)
{
    return Cp949Cut(text, MessageLimit(kind));
}

SendCheck CheckSendForm(const SendForm &f, const QDateTime &now)
{
    const bool text = f.kind == MsgKind::Text;
    SendCheck c;
    const QString fmt = QStringLiteral("yyyyMMddHHmmss");
    if (f.reserve)
        c.sendTime = f.reserveDate.toString(QStringLiteral("yyyyMMdd")) +
                     QStringLiteral("%1%2").arg(f.hour, 2, 10, QLatin1Char('0')).arg(f.minute, 2, 10, QLatin1Char('0')) +
                     QStringLiteral("00");
    else
        c.sendTime = now.addMSecs(qint64(0.003 * 86400 * 1000)).toString(fmt);
    if (c.sendTime < now.toString(fmt)) {
        c.error = text ? QStringLiteral("예약시간을 과거시간으로 지정하셨습니다.\r에약시간을 다시 지정하세요")
                       : QStringLiteral("예약시간이 과거 시간으로 지정 되었습니다.\r예약 시간을  다시 지정하세요");
        return c;
    }
    if (f.subject.isEmpty())
        c.error = text ? QStringLiteral("문자제목이 입력되지 않았습니다.\r문자제목을 입력하세요")
                       : QStringLiteral("메세지 제목이 입력되지 않았습니다.\r메세지 제목을 입력하세요");
    else if (f.callbackNumber.isEmpty())
        c.error = text ? QStringLiteral("회신번호가 입력되지 않았습니다.\r회신번호를 내용를 입력하세요")
                       : QStringLiteral("회신번호가 입력되지 않았습니다.\r회신번호를 입력하세요");
    else if (f.content.isEmpty())
        c.error = QStringLiteral("전송할 내용이 입력되지 않았습니다.\r전송할 내용를 입력하세요");
    else if (Cp949Length(f.content) > (text ? f.textLimit : MessageLimit(f.kind)))
        c.error = text ? QStringLiteral("전송할 내용이 %1바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요").arg(f.textLimit)
                       : QStringLiteral("전송할 내용이 1000바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요");
    else if (const QString bad = Cp949Unencodable(f.subject + f.content); !bad.isEmpty())
        // The gateway takes CP949: such a character would arrive as '?'.
        c.error = QStringLiteral("보낼 수 없는 글자(%1)가 있습니다.\r그 글자를 지우고 다시 보내세요").arg(bad);
    return c;
}

ConsentSplit FilterForAdvertising(const QList<RecipientRow> &rows, const QHash<QString, CustomerConsent> &consents,
                                  const QDate &today)
{
    ConsentSplit out;
    out.rows = rows;
    for (RecipientRow &r : out.rows) {
        if (!r.checked)
            continue;
        // A row the list cannot tie to a customer has no consent on file.
        const auto it = consents.constFind(r.gono);
        const AdvertisingRule::Consent c = it == consents.constEnd()
                                               ? AdvertisingRule::Consent::NoConsent
                                               : AdvertisingRule::consentOf(it->dmyn, it->lastPurchase, today);
        if (AdvertisingRule::mayReceive(c))
            continue;
        r.checked = false;
        if (c == AdvertisingRule::Consent::Refused)
            ++out.refused;
        else
            ++out.noConsent;
    }
    return out;
}
