#include "XroshotSession.h"
#include "XroshotCodes.h"
#include "common/Cp949.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

namespace {
QMutex g_lock;
XroshotSession *g_session = nullptr; // the session the gateway's callback reaches

QStringList entriesOf(const SendList &b)
{
    QStringList r = b.recipients.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return r;
}
} // namespace

XroshotSession::XroshotSession(MsgGate &gate, const GatewaySettings &settings, QObject *parent)
    : QObject(parent), m_gate(gate), m_settings(settings)
{
}

XroshotSession::~XroshotSession()
{
    disconnectGate();
    QMutexLocker lock(&g_lock);
    if (g_session == this)
        g_session = nullptr;
}

int XroshotSession::resultCallback(int a1, int, int, int code, int batch, int, int fee, int)
{
    QMutexLocker lock(&g_lock);
    if (XroshotSession *s = g_session) {
        // The session as context: a result for a closed window is dropped.
        QMetaObject::invokeMethod(
            s, [s, a1, code, batch, fee] { s->onResult(a1, code, batch, fee); }, Qt::QueuedConnection);
    }
    return 1;
}

XroshotSession::ConnectOutcome XroshotSession::connectGate(const QString &userId, const QString &password)
{
    ConnectOutcome out;
    disconnectGate();
    {
        QMutexLocker lock(&g_lock);
        g_session = this;
    }
    m_userId = ToCp949(userId);
    m_password = ToCp949(password);
    const QByteArray domain = ToCp949(m_settings.domain);
    const QByteArray service = ToCp949(m_settings.serviceCode);
    const QByteArray client = ToCp949(m_settings.clientAddress);
    int code = -1;
    const int rc = m_gate.fn_x_bind(1, m_userId.constData(), m_password.constData(), domain.constData(), 1,
                                    &XroshotSession::resultCallback, 0, 0, &code);
    if (rc != 1) {
        out.message = QStringLiteral("로그인 : ") + CallResultText(rc);
        emit logLine(out.message);
        m_password.clear();
        return out;
    }
    emit logLine(QStringLiteral("로그인   : ") + ServiceResultText(code));
    if (code != 0) {
        m_password.clear();
        return out;
    }
    m_connected = out.connected = true;

    char number[32] = {}, unused[32] = {}, sender[32] = {}, mobile[32] = {};
    code = -1;
    int r = m_gate.fn_x_user_info(m_userId.constData(), domain.constData(), service.constData(), client.constData(),
                                  number, unused, sender, mobile, &code);
    if (r != 1) {
        emit logLine(QStringLiteral("로그인 : ") + CallResultText(r));
        return out;
    }
    if (code != 0) {
        emit logLine(QStringLiteral("사용자 정보 : ") + ServiceResultText(code));
        return out;
    }
    m_number = FromCp949(QByteArray(number));
    emit logLine(QStringLiteral("  크로샷번호   = ") + m_number);
    emit logLine(QStringLiteral("  발송용이름   = ") + FromCp949(QByteArray(sender)));
    emit logLine(QStringLiteral("  핸드폰번호   = ") + FromCp949(QByteArray(mobile)));

    int money[12] = {};
    code = -1;
    const QByteArray numberBytes = ToCp949(m_number);
    r = m_gate.fn_x_money_status(m_userId.constData(), domain.constData(), numberBytes.constData(),
                                 client.constData(), money, &code);
    if (r != 1) {
        emit logLine(QStringLiteral("로그인 : ") + CallResultText(r));
        return out;
    }
    if (code != 0) {
        emit logLine(QStringLiteral("잔액 조회 : ") + ServiceResultText(code));
        return out;
    }
    emit logLine(QStringLiteral("  크로샷번호   = ") + m_number);
    emit logLine(QStringLiteral("  결제방법      = ") + QString::number(money[1]));
    emit logLine(QStringLiteral("  현재잔액      = ") + QString::number(money[3]));
    if (money[0] == 2 && (money[1] == 23 || money[1] == 24 || money[1] == 25))
        m_sendAllowed = out.sendAllowed = true;
    else
        out.message = QStringLiteral("전화요금 합산 청구 등록 후 이용하세요");
    return out;
}

void XroshotSession::disconnectGate()
{
    m_sending = false; // no batch goes out on a closed connection
    if (m_connected)
        m_gate.fn_x_unbind(m_userId.constData(), m_password.constData());
    m_connected = false;
    m_sendAllowed = false;
    m_password.fill('\0');
    m_password.clear();
}

void XroshotSession::startSend(MsgKind kind, const SendForm &form, const QString &sendTime,
                               const QList<SendList> &batches, int answerCount)
{
    Table &t = m_tables[kind == MsgKind::Text ? 0 : 1];
    t.batches = batches;
    t.settled = QVector<bool>(batches.size(), false);
    m_kind = kind;
    m_form = form;
    m_sendTime = sendTime;
    m_answers = answerCount;
    m_next = 0;
    m_givenUp = 0;
    m_givenUpPeople = 0;
    m_success = m_failure = 0;
    m_failures.clear();
    m_sending = true;
    emit countersChanged(0, 0);
    emit progress(0, int(batches.size()));
    QTimer::singleShot(0, this, &XroshotSession::submitNext);
}

int XroshotSession::unrequestedPeople() const
{
    if (!m_sending)
        return 0;
    const Table &t = m_tables[m_kind == MsgKind::Text ? 0 : 1];
    int people = 0;
    for (int i = m_next; i < t.batches.size(); ++i)
        people += t.batches.at(i).count;
    return people;
}

void XroshotSession::settleAsFailed(Table &t, int index)
{
    t.settled[index] = true;
    const SendList &b = t.batches.at(index);
    const QStringList entries = entriesOf(b);
    m_failures << entries;
    m_failure += b.count;
    emit failuresAdded(entries);
    emit countersChanged(m_success, m_failure);
}

void XroshotSession::submitNext()
{
    Table &t = m_tables[m_kind == MsgKind::Text ? 0 : 1];
    if (!m_sending)
        return;
    if (m_next >= t.batches.size()) {
        m_sending = false;
        QString msg = kDoneText;
        if (m_givenUp > 0)
            msg = QStringLiteral("%1개 회차 %2명은 전송요청을 하지 못했습니다.\r\r그 명단은 전송실패 명단에 있습니다.")
                      .arg(m_givenUp)
                      .arg(m_givenUpPeople);
        emit sendFinished(m_kind, msg);
        return;
    }
    const int index = m_next++;
    const SendList &b = t.batches.at(index);
    const QByteArray domain = ToCp949(m_settings.domain), service = ToCp949(m_settings.serviceCode),
                     client = ToCp949(m_settings.clientAddress), subject = ToCp949(m_form.subject),
                     time = ToCp949(m_sendTime), callback = ToCp949(m_form.callbackNumber),
                     recipients = ToCp949(b.recipients);
    const QByteArray content = ToCp949(m_form.content);
    const QByteArray sms = m_kind == MsgKind::Text ? content : QByteArray();
    const QByteArray voice = m_kind == MsgKind::Voice ? content : QByteArray();
    bool accepted = false;
    for (int attempt = 0; attempt < XroshotLimits::Attempts && !accepted; ++attempt) {
        const int rc = m_gate.fn_x_submit_2(int(m_kind), 1, 1, m_userId.constData(), domain.constData(),
                                            service.constData(), client.constData(), index + 1,
                                            subject.constData(), time.constData(), callback.constData(),
                                            m_answers, b.count, recipients.constData(), sms.constData(),
                                            voice.constData(), 0, "");
        accepted = rc == 1;
        if (!accepted)
            emit logLine(QStringLiteral("발송 [%1] : ").arg(index + 1) + CallResultText(rc));
    }
    emit progress(index + 1, int(t.batches.size()));
    if (!accepted) {
        // Given up: these people were not sent to, and say so.
        ++m_givenUp;
        m_givenUpPeople += b.count;
        emit logLine(QStringLiteral("발송 [%1] : %2명 전송요청 실패").arg(index + 1).arg(b.count));
        settleAsFailed(t, index);
        QTimer::singleShot(0, this, &XroshotSession::submitNext);
        return;
    }
    QTimer::singleShot(m_next < t.batches.size() ? m_acceptWaitMs : 0, this, &XroshotSession::submitNext);
}

void XroshotSession::onResult(int kind, int code, int batch, int fee)
{
    emit logLine(QStringLiteral("전송결과 : ") + ServiceResultText(code));
    Table &t = m_tables[kind == int(MsgKind::Voice) ? 1 : 0];
    if (batch < 1 || batch > t.batches.size() || t.settled.at(batch - 1))
        return; // names no open batch: logged only
    const int index = batch - 1;
    if (code == 0) {
        t.settled[index] = true;
        emit logLine(QStringLiteral("  발송회차 = %1  부과요금 = %2")
                         .arg(batch, 3, 10, QLatin1Char('0'))
                         .arg(QLocale(QLocale::English).toString(fee)));
        m_success += t.batches.at(index).count;
        emit countersChanged(m_success, m_failure);
    } else {
        settleAsFailed(t, index);
    }
}
