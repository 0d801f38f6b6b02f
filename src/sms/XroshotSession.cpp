#include "XroshotSession.h"
#include "common/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/MessageQueries.h"

#include <QHash>
#include <QLocale>
#include <QUuid>
#include <utility>

namespace {
QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QList<GatewayRecipient> recipientsOf(const SendList &b)
{
    QList<GatewayRecipient> out;
    for (const QString &e : b.recipients.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = e.lastIndexOf(QLatin1Char(':'));
        out.append({e.left(colon), e.mid(colon + 1)});
    }
    return out;
}

const QString kAuthStop = QStringLiteral(
    "문자 서비스가 인증을 거부했습니다.\r다시 로그인했지만 또 거부되어 발송과 결과 조회를 멈췄습니다.\r\r"
    "아이디와 비밀번호(인증키)를 확인한 뒤 다시 접속하세요.");
// A provider signed by keys has no sign-in to repeat: its refusal stops at once.
const QString kKeysStop = QStringLiteral(
    "문자 서비스가 인증키를 거부해 발송과 결과 조회를 멈췄습니다.\r\r"
    "기초설정의 '문자 발송 설정'에서 서비스 ID와 인증키를 확인하세요.\r"
    "컴퓨터 시계가 5분 넘게 틀려도 거부되니 시계도 확인하세요.");
} // namespace

XroshotSession::XroshotSession(TextGateway &gate, Database *db, QObject *parent)
    : QObject(parent), m_gate(gate), m_db(db)
{
    m_poll.setInterval(2000);
    connect(&m_poll, &QTimer::timeout, this, &XroshotSession::poll);
    m_step.setSingleShot(true);
}

XroshotSession::~XroshotSession()
{
    disconnectGate();
}

void XroshotSession::connectGate(const QString &userId, const QString &password)
{
    if (m_connecting)
        return;
    m_connecting = true;
    m_connected = m_sendAllowed = false;
    m_reauthUsed = false;
    m_reauthRunning = false;
    m_reauthWaiting.clear();
    m_stopped = false;
    m_userId = userId;
    m_password = password;
    QPointer<XroshotSession> self(this);
    m_gate.signIn(userId, password, [self](const SignInResult &r) {
        if (!self)
            return;
        self->m_connecting = false;
        for (const QString &l : r.log)
            emit self->logLine(l);
        self->m_connected = r.connected;
        self->m_sendAllowed = r.sendAllowed;
        self->m_number = r.number;
        ++self->m_signIn;
        if (!r.connected)
            self->m_password.clear();
        ConnectOutcome out{r.connected, r.sendAllowed, r.message};
        if (r.connected && self->resultsPending())
            self->m_poll.start();
        emit self->connectFinished(out);
    });
}

void XroshotSession::disconnectGate()
{
    m_sending = false; // no batch goes out on a closed connection
    m_step.stop();
    m_poll.stop();
    if (m_connected)
        m_gate.signOut();
    m_connected = false;
    m_sendAllowed = false;
    m_password.fill(QLatin1Char('\0'));
    m_password.clear();
}

void XroshotSession::store(const std::function<void()> &write)
{
    if (!m_db)
        return;
    try {
        write();
    } catch (const DbError &e) {
        emit logLine(QStringLiteral("결과 저장 실패 : ") + e.message());
    }
}

bool XroshotSession::startSend(MsgKind kind, const SendForm &form, const QString &sendTime,
                               const QList<SendList> &batches, int answerCount, bool advertising, QString *error)
{
    // Batches of earlier runs keep being looked up, but no longer count.
    QList<Batch> fresh;
    QList<MessageQueries::Row> rows;
    const QString now = stamp(Clock::now());
    for (int i = 0; i < batches.size(); ++i) {
        Batch b;
        b.g.requestKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        b.g.kind = kind;
        b.g.number = i + 1;
        b.g.subject = form.subject;
        b.g.sendTime = sendTime;
        b.g.reserved = form.reserve;
        b.g.callbackNumber = form.callbackNumber;
        b.g.content = form.content;
        b.g.advertising = advertising;
        b.g.answers = answerCount;
        b.g.recipients = recipientsOf(batches.at(i));
        b.counted = QVector<bool>(b.g.recipients.size(), false);
        for (const GatewayRecipient &r : b.g.recipients) {
            MessageQueries::Row row;
            row.requestKey = b.g.requestKey;
            row.provider = m_gate.provider();
            row.kind = int(kind);
            row.batchNo = i + 1;
            row.sentAt = now;
            row.name = r.name;
            row.number = r.number;
            row.state = MessageQueries::kBefore;
            rows << row;
        }
        fresh << b;
    }
    // The keys are on disk before anything goes out.
    if (m_db) {
        try {
            MessageQueries(*m_db).addRows(rows);
        } catch (const DbError &e) {
            if (error)
                *error = QStringLiteral("발송 기록을 저장하지 못해 보내지 않았습니다.\r\r") + e.message();
            return false;
        }
    }
    for (Batch &b : m_batches)
        b.restored = true; // earlier runs: stored and logged, not counted
    m_batches.append(fresh);
    m_runBatches = int(fresh.size());
    m_next = int(m_batches.size() - fresh.size());
    m_kind = kind;
    m_givenUp = m_givenUpPeople = 0;
    m_success = m_failure = 0;
    m_failures.clear();
    m_sending = true;
    emit countersChanged(0, 0);
    emit progress(0, m_runBatches);
    QTimer::singleShot(0, this, &XroshotSession::submitNext);
    return true;
}

int XroshotSession::unrequestedPeople() const
{
    if (!m_sending)
        return 0;
    int people = 0;
    for (int i = m_next; i < m_batches.size(); ++i)
        people += int(m_batches.at(i).g.recipients.size());
    return people;
}

int XroshotSession::uncertainCount() const
{
    int n = 0;
    for (const Batch &b : m_batches)
        if (!b.restored && b.state == BatchState::Check)
            n += int(b.g.recipients.size());
    return n;
}

bool XroshotSession::resultsPending() const
{
    for (const Batch &b : m_batches)
        if (b.state == BatchState::Accepted || b.state == BatchState::Check)
            return true;
    return false;
}

void XroshotSession::stopSend()
{
    if (!m_sending)
        return;
    m_step.stop();
    emit logLine(QStringLiteral("중지 : 남은 %1명에게는 보내지 않습니다.").arg(unrequestedPeople()));
    if (m_current < 0)
        finishRequests();
    else
        m_sending = false; // the request under way still gets its answer
}

void XroshotSession::submitNext()
{
    if (!m_sending || m_current >= 0)
        return;
    if (m_next >= m_batches.size())
        return finishRequests();
    m_current = m_next++;
    submitCurrent();
}

void XroshotSession::submitCurrent()
{
    Batch &b = m_batches[m_current];
    b.state = BatchState::Submitting;
    ++b.attempts;
    b.g.submittedAt = Clock::now();
    const int index = m_current;
    const quint64 under = m_signIn;
    QPointer<XroshotSession> self(this);
    m_gate.submit(b.g, [self, index, under](const SubmitAnswer &a) {
        if (!self)
            return;
        self->m_sentUnder = under;
        self->onSubmitAnswer(index, a);
    });
}

void XroshotSession::onSubmitAnswer(int index, const SubmitAnswer &a)
{
    Batch &b = m_batches[index];
    const int people = int(b.g.recipients.size());
    const QString tag = QStringLiteral("발송 [%1] : ").arg(b.g.number);
    auto retry = [this, index] {
        QTimer::singleShot(m_retryWaitMs, this, [this, index] {
            if (m_current == index)
                submitCurrent();
        });
    };
    auto next = [this](int wait) {
        m_current = -1;
        if (!m_sending) {
            finishRequests();
            return;
        }
        QTimer::singleShot(wait, this, &XroshotSession::submitNext);
    };
    const int first = m_batches.size() - m_runBatches;
    emit progress(index - first + 1, m_runBatches);
    switch (a.outcome) {
    case SubmitAnswer::Accepted:
        m_reauthUsed = false; // went through: a later 401 may sign in again
        b.state = BatchState::Accepted;
        b.g.providerId = a.providerId;
        store([&] { MessageQueries(*m_db).setBatchState(b.g.requestKey, MessageQueries::kAccepted, a.providerId); });
        if (!m_poll.isActive())
            m_poll.start();
        next(m_next < m_batches.size() ? m_acceptWaitMs : 0);
        return;
    case SubmitAnswer::Unauthorized:
        emit logLine(tag + a.text);
        reauthenticate(m_sentUnder, [this, index] {
            if (m_current == index)
                submitCurrent(); // the same key: still charged once
        });
        return;
    case SubmitAnswer::Lost:
        if (!m_gate.takesRequestKey()) {
            // No key: a second submit could send it twice. Looked up instead.
            b.state = BatchState::Check;
            emit logLine(tag + a.text + QStringLiteral(" - %1 (%2명, 다시 보내지 않고 조회합니다)").arg(kCheckText).arg(people));
            store([&] { MessageQueries(*m_db).setBatchState(b.g.requestKey, MessageQueries::kCheck, QString(), a.text); });
            if (!m_poll.isActive())
                m_poll.start();
            next(0);
            return;
        }
        [[fallthrough]];
    case SubmitAnswer::NotSent:
    case SubmitAnswer::Refused:
        emit logLine(tag + a.text);
        if (b.attempts < XroshotLimits::Attempts) {
            retry();
            return;
        }
        if (a.outcome == SubmitAnswer::Lost) {
            // Four answers lost: whether one went through is for the look-up.
            b.state = BatchState::Check;
            store([&] { MessageQueries(*m_db).setBatchState(b.g.requestKey, MessageQueries::kCheck, QString(), a.text); });
            emit logLine(tag + kCheckText);
            if (!m_poll.isActive())
                m_poll.start();
            next(0);
            return;
        }
        // Given up: these people were not sent to, and say so.
        ++m_givenUp;
        m_givenUpPeople += people;
        emit logLine(tag + QStringLiteral("%1명 전송요청 실패").arg(people));
        settleRest(b, false, QStringLiteral("전송요청 실패: ") + a.text);
        b.state = BatchState::Done;
        next(0);
        return;
    }
}

void XroshotSession::finishRequests()
{
    m_sending = false;
    m_current = -1;
    // Batches never requested (stopped) are not sent: recorded as such, in one write.
    QList<MessageQueries::Update> unsent;
    for (int i = m_next; i < m_batches.size(); ++i) {
        Batch &b = m_batches[i];
        if (b.state != BatchState::Waiting)
            continue;
        b.state = BatchState::Done;
        for (const GatewayRecipient &r : b.g.recipients)
            unsent << MessageQueries::Update{b.g.requestKey, r.number, MessageQueries::kFailed,
                                             QStringLiteral("보내지 않음(중지)"), 0};
    }
    store([&] { MessageQueries(*m_db).setRecipientStates(unsent); });
    m_next = int(m_batches.size());
    QStringList parts;
    if (m_givenUp > 0)
        parts << QStringLiteral("%1개 회차 %2명은 전송요청을 하지 못했습니다.\r그 명단은 전송실패 명단에 있습니다.")
                     .arg(m_givenUp)
                     .arg(m_givenUpPeople);
    if (const int unsure = uncertainCount(); unsure > 0)
        parts << QStringLiteral("%1 : %2명\r응답을 받지 못해 다시 보내지 않았습니다. 문자 서비스에 조회해 결과를 보여 드립니다.")
                     .arg(kCheckText)
                     .arg(unsure);
    emit sendFinished(m_kind, parts.isEmpty() ? kDoneText : parts.join(QStringLiteral("\r\r")));
}

void XroshotSession::reauthenticate(quint64 sentUnder, const std::function<void()> &then)
{
    if (sentUnder < m_signIn) {
        then(); // refused under the old sign-in; a new one is in place
        return;
    }
    if (m_reauthRunning) {
        m_reauthWaiting << then;
        return;
    }
    QPointer<XroshotSession> self(this);
    auto fail = [self] {
        if (!self || self->m_stopped)
            return;
        self->m_stopped = true;
        self->m_poll.stop();
        const QString text = self->m_gate.needsSignIn() ? kAuthStop : kKeysStop;
        emit self->logLine(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
        if (self->m_sending || self->m_current >= 0) {
            if (self->m_current >= 0) {
                Batch &b = self->m_batches[self->m_current];
                self->settleRest(b, false, QStringLiteral("인증 거부로 보내지 않음"));
                b.state = BatchState::Done;
            }
            self->m_sending = false;
            self->finishRequests();
        }
        emit self->stopped(text);
    };
    if (m_reauthUsed || m_password.isEmpty() || !m_gate.needsSignIn()) {
        fail();
        return;
    }
    m_reauthUsed = true;
    m_reauthRunning = true;
    m_reauthWaiting << then;
    emit logLine(QStringLiteral("다시 로그인합니다."));
    m_gate.signIn(m_userId, m_password, [self, fail](const SignInResult &r) {
        if (!self)
            return;
        self->m_reauthRunning = false;
        const QList<std::function<void()>> waiting = std::exchange(self->m_reauthWaiting, {});
        if (!r.connected) {
            fail();
            return;
        }
        ++self->m_signIn;
        for (const auto &f : waiting)
            f();
    });
}

int XroshotSession::resumeStored()
{
    if (!m_db)
        return 0;
    QList<MessageQueries::Row> rows;
    try {
        rows = MessageQueries(*m_db).openRows(m_gate.provider());
    } catch (const DbError &e) {
        emit logLine(QStringLiteral("지난 발송 기록을 읽지 못했습니다 : ") + e.message());
        return 0;
    }
    QHash<QString, int> byKey;
    for (const Batch &b : m_batches)
        byKey.insert(b.g.requestKey, -1);
    int resumed = 0;
    for (const MessageQueries::Row &r : rows) {
        auto it = byKey.find(r.requestKey);
        if (it == byKey.end()) {
            Batch b;
            b.restored = true;
            b.g.requestKey = r.requestKey;
            b.g.kind = MsgKind(r.kind);
            b.g.number = r.batchNo;
            b.g.providerId = r.providerId;
            b.g.submittedAt = QDateTime::fromString(r.sentAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            b.state = BatchState::Accepted;
            m_batches << b;
            it = byKey.insert(r.requestKey, int(m_batches.size() - 1));
            ++resumed;
        }
        if (it.value() < 0)
            continue; // a batch of this run
        Batch &b = m_batches[it.value()];
        b.g.recipients.append({r.name, r.number});
        b.counted.append(MessageQueries::isFinal(r.state));
        // Never answered, or answered by nothing usable: only the look-up can tell.
        if (r.state == MessageQueries::kBefore || r.state == MessageQueries::kCheck)
            b.state = BatchState::Check;
    }
    if (resumed > 0) {
        emit logLine(QStringLiteral("결과를 다 받지 못한 지난 발송 %1건을 다시 조회합니다.").arg(resumed));
        if (m_connected || !m_gate.needsSignIn())
            m_poll.start();
    }
    return resumed;
}

void XroshotSession::poll()
{
    // While signing in again, no look-up goes out on the refused session.
    if (m_stopped || m_reauthRunning || (m_gate.needsSignIn() && !m_connected))
        return;
    bool open = false;
    const QDateTime now = Clock::now();
    for (int i = 0; i < m_batches.size(); ++i) {
        Batch &b = m_batches[i];
        if (b.state != BatchState::Accepted && b.state != BatchState::Check)
            continue;
        open = true;
        if (b.fetching)
            continue;
        if (b.g.submittedAt.isValid() && b.g.submittedAt.addDays(m_gate.retentionDays()) < now) {
            // The provider keeps results this long: after that none will come.
            settleRest(b, false, QStringLiteral("결과 없음(보관 기간 지남)"));
            b.state = BatchState::Done;
            emit logLine(QStringLiteral("전송결과 [%1] : 보관 기간이 지나 결과를 받지 못했습니다.").arg(b.g.number));
            continue;
        }
        b.fetching = true;
        QPointer<XroshotSession> self(this);
        const quint64 under = m_signIn;
        m_gate.fetchResults(b.g, [self, i, under](const ResultsAnswer &r) {
            if (!self)
                return;
            self->m_sentUnder = under;
            self->onResults(i, r);
        });
    }
    if (!open) {
        m_poll.stop();
        emit resultsSettled();
    }
}

void XroshotSession::onResults(int index, const ResultsAnswer &r)
{
    Batch &b = m_batches[index];
    b.fetching = false;
    const QString tag = QStringLiteral("전송결과 [%1] : ").arg(b.g.number);
    switch (r.status) {
    case ResultsAnswer::Failed:
        return; // asked again at the next poll
    case ResultsAnswer::Unauthorized:
        emit logLine(tag + QStringLiteral("결과 조회 인증 실패(401)"));
        reauthenticate(m_sentUnder, [] {}); // asked again at the next poll
        return;
    case ResultsAnswer::NotFound:
        if (b.state == BatchState::Check) {
            emit logLine(tag + QStringLiteral("문자 서비스에 접수된 기록이 없습니다: %1명에게 보내지 않았습니다.")
                                   .arg(b.g.recipients.size()));
            settleRest(b, false, QStringLiteral("보내지 않음(접수 기록 없음)"));
            b.state = BatchState::Done;
        }
        return;
    case ResultsAnswer::Ok:
        m_reauthUsed = false;
        break;
    }
    if (b.state == BatchState::Check) {
        b.state = BatchState::Accepted;
        if (!r.providerId.isEmpty())
            b.g.providerId = r.providerId;
        emit logLine(tag + QStringLiteral("%1 - 접수된 것을 확인했습니다.").arg(kCheckText));
        store([&] { MessageQueries(*m_db).setBatchState(b.g.requestKey, MessageQueries::kAccepted, b.g.providerId); });
    }
    QList<Settle> now;
    QVector<bool> taken = b.counted;
    for (const RecipientResult &rr : r.recipients) {
        if (rr.state == RecipientResult::Pending)
            continue;
        for (int i = 0; i < b.g.recipients.size(); ++i)
            if (!taken.at(i) && b.g.recipients.at(i).number == rr.number) {
                taken[i] = true;
                now << Settle{i, rr.state == RecipientResult::Delivered, rr.text, rr.fee};
                break;
            }
    }
    settle(b, now);
    if (!b.counted.contains(false)) {
        b.state = BatchState::Done;
        int ok = 0;
        double fee = 0;
        for (const RecipientResult &rr : r.recipients) {
            ok += rr.state == RecipientResult::Delivered;
            fee += rr.fee;
        }
        emit logLine(tag + QStringLiteral("성공 %1명, 실패 %2명, 부과요금 %3")
                               .arg(ok)
                               .arg(b.g.recipients.size() - ok)
                               .arg(QLocale(QLocale::English).toString(qint64(fee))));
    }
}

void XroshotSession::settle(Batch &b, const QList<Settle> &items)
{
    if (items.isEmpty())
        return;
    QList<MessageQueries::Update> updates;
    for (const Settle &s : items) {
        b.counted[s.index] = true;
        updates << MessageQueries::Update{b.g.requestKey, b.g.recipients.at(s.index).number,
                                          s.delivered ? MessageQueries::kDelivered : MessageQueries::kFailed, s.note, s.fee};
    }
    store([&] { MessageQueries(*m_db).setRecipientStates(updates); });
    if (b.restored)
        return;
    QStringList failed;
    for (const Settle &s : items) {
        if (s.delivered) {
            ++m_success;
        } else {
            ++m_failure;
            const GatewayRecipient &r = b.g.recipients.at(s.index);
            failed << r.name + QLatin1Char(':') + r.number;
        }
    }
    if (!failed.isEmpty()) {
        m_failures << failed;
        emit failuresAdded(failed);
    }
    emit countersChanged(m_success, m_failure);
}

void XroshotSession::settleRest(Batch &b, bool delivered, const QString &note)
{
    QList<Settle> rest;
    for (int i = 0; i < b.g.recipients.size(); ++i)
        if (!b.counted.at(i))
            rest << Settle{i, delivered, note, 0};
    settle(b, rest);
}
