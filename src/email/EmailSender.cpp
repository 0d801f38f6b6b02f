#include "EmailSender.h"
#include "common/Clock.h"

#include <QThread>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

// Shared with the session threads: the protocol log waiting for the next
// flush and the connections open now.
struct EmailSender::Shared
{
    std::mutex m;
    QStringList log;
    int open = 0;
    int maxOpen = 0;
};

struct EmailSender::Job
{
    // Set before the thread starts, read-only after.
    EmailSender *front = nullptr;
    int slot = 0;
    QString address;
    int attempts = 0;       // temporary refusals before this try
    int connectRetries = 0; // connection failures before this try
    SmtpAccount account;
    QString from;
    std::shared_ptr<const MailMessage> message;
    std::shared_ptr<Shared> shared;
    QThread *thread = nullptr;

    // The thread's own.
    QByteArray data;
    qsizetype pos = 0;
    QByteArray lastCommand;
    bool greeted = false;
    bool goAhead = false; // 354 seen
    char error[CURL_ERROR_SIZE] = {};
    // Written by the thread, read by the front after the thread finished.
    CURLcode result = CURLE_OK;
    int errorCode = 0; // first refusal (4xx/5xx) of the session, QUIT aside
    QString errorReply;
    std::atomic<bool> accepted{false};

    // Between the front and the thread.
    std::mutex m;
    curl_socket_t sock = CURL_SOCKET_BAD;
    bool cancelled = false;
    bool handedOver = false; // every byte of the mail given to libcurl

    // The front's own.
    bool reportedSent = false;

    void post(std::function<void()> f) { QMetaObject::invokeMethod(front, std::move(f), Qt::QueuedConnection); }
    void status(const QString &text);
    void log(const QString &line)
    {
        std::lock_guard<std::mutex> lock(shared->m);
        shared->log << QStringLiteral("[%1] %2").arg(address, line);
    }
    static void run(const std::shared_ptr<Job> &job);
    static size_t readData(char *buffer, size_t size, size_t count, void *user);
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user);
    static int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t openSocket(void *user, curlsocktype, curl_sockaddr *a);
    static int closeSocket(void *user, curl_socket_t s);
};

namespace {
void globalInit()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(done);
}

bool connectFailure(CURLcode c)
{
    return c == CURLE_COULDNT_CONNECT || c == CURLE_COULDNT_RESOLVE_HOST;
}

bool loginRefused(int reply, CURLcode c)
{
    return reply == 535 || reply == 534 || reply == 530 || (reply == 0 && c == CURLE_LOGIN_DENIED);
}

// Failures every other session would meet too: the run stops on the first.
bool encryptionFailure(CURLcode c)
{
    return c == CURLE_USE_SSL_FAILED || c == CURLE_PEER_FAILED_VERIFICATION || c == CURLE_SSL_CONNECT_ERROR ||
           c == CURLE_SSL_CACERT_BADFILE || c == CURLE_SSL_CERTPROBLEM;
}

QString koreanFor(int reply, CURLcode c)
{
    if (loginRefused(reply, c))
        return QStringLiteral("메일 계정 로그인이 거부되었습니다. SMTP 아이디와 패스워드를 확인하세요.");
    if (reply >= 500) {
        switch (reply) {
        case 550:
        case 551:
        case 553:
            return QStringLiteral("메일 서버가 받는 사람 주소를 받지 않았습니다.");
        case 552:
            return QStringLiteral("메일 크기가 서버의 한도를 넘었습니다.");
        default:
            return QStringLiteral("메일 서버가 메일을 거부했습니다.");
        }
    }
    if (reply >= 400)
        return QStringLiteral("메일 서버가 일시적으로 메일을 받지 않았습니다.");
    switch (c) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("메일 서버 이름을 찾을 수 없습니다.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("메일 서버에 연결할 수 없습니다.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("메일 서버의 응답을 기다리다 시간이 지났습니다.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("메일 서버가 암호화 연결(STARTTLS)을 지원하지 않습니다. 암호화 없이는 보내지 않습니다.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return QStringLiteral("메일 서버의 인증서를 확인할 수 없습니다. 서버 이름과 인증서 설정을 확인하세요.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("메일 서버와 암호화 연결을 맺지 못했습니다.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("메일 서버와의 연결이 끊어졌습니다.");
    default:
        return QStringLiteral("메일을 보내지 못했습니다.");
    }
}

// Korean first, then the server's own words (or the library's).
QString describe(const QString &korean, const QString &serverReply, const char *libraryText)
{
    if (!serverReply.isEmpty())
        return QStringLiteral("%1 - 서버 응답: %2").arg(korean, serverReply);
    const QString detail = QString::fromUtf8(libraryText).trimmed();
    return detail.isEmpty() ? korean : QStringLiteral("%1 (%2)").arg(korean, detail);
}

QString seconds(qint64 ms)
{
    return QString::number((ms + 999) / 1000);
}
} // namespace

void EmailSender::Job::status(const QString &text)
{
    post([f = front, slot = slot, text] { emit f->sessionStatus(slot, text); });
}

size_t EmailSender::Job::readData(char *buffer, size_t size, size_t count, void *user)
{
    auto *j = static_cast<Job *>(user);
    std::lock_guard<std::mutex> lock(j->m);
    if (j->cancelled && !j->handedOver)
        return CURL_READFUNC_ABORT; // the end-of-data mark never goes out
    const qsizetype n = qMin(qsizetype(size * count), j->data.size() - j->pos);
    std::memcpy(buffer, j->data.constData() + j->pos, size_t(n));
    j->pos += n;
    if (j->pos == j->data.size())
        j->handedOver = true;
    return size_t(n);
}

int EmailSender::Job::debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *j = static_cast<Job *>(user);
    for (QByteArray line : QByteArray(data, qsizetype(size)).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (type == CURLINFO_HEADER_IN) {
            j->log(QStringLiteral("S: ") + QString::fromUtf8(line));
            const int code = line.left(3).toInt();
            if (line.size() > 3 && line.at(3) != ' ')
                continue; // a continuation line
            if (code >= 400 && j->errorCode == 0 && j->lastCommand != "QUIT") {
                j->errorCode = code;
                j->errorReply = QString::fromUtf8(line);
            }
            bool handedOver;
            {
                std::lock_guard<std::mutex> lock(j->m);
                handedOver = j->handedOver;
            }
            if (!j->greeted && code == 220) {
                j->greeted = true;
                j->status(QStringLiteral("연결됨"));
            } else if (j->goAhead && handedOver && code / 100 == 2 && j->lastCommand != "QUIT") {
                // Counted now, not when the session has said goodbye.
                if (!j->accepted.exchange(true))
                    j->post([f = j->front, j] { f->onAccepted(j); }); // the front holds the job until it ends
            } else if (code == 250 && j->lastCommand == "MAIL") {
                j->status(QStringLiteral("보낸 사람 확인"));
            } else if (code == 250 && j->lastCommand == "RCPT") {
                j->status(QStringLiteral("받는 사람 확인"));
            } else if (code == 354 && j->lastCommand == "DATA") {
                j->goAhead = true;
                j->status(QStringLiteral("보내는 중"));
            }
        } else if (type == CURLINFO_HEADER_OUT) {
            const QByteArray verb = line.split(' ').first().toUpper();
            static const QList<QByteArray> plain = {"EHLO", "HELO", "STARTTLS", "MAIL", "RCPT",
                                                    "DATA", "QUIT", "RSET", "NOOP"};
            if (plain.contains(verb))
                j->log(QStringLiteral("C: ") + QString::fromUtf8(line));
            else if (verb == "AUTH")
                j->log(QStringLiteral("C: AUTH ") + QString::fromUtf8(line.split(' ').value(1)));
            else
                j->log(QStringLiteral("C: ****")); // credentials
            j->lastCommand = verb;
            if (verb == "MAIL")
                j->post([f = j->front] { f->onPastLogin(); });
        } else if (type == CURLINFO_TEXT) {
            j->log(QStringLiteral("* ") + QString::fromUtf8(line));
        }
    }
    return 0;
}

int EmailSender::Job::progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *j = static_cast<Job *>(user);
    std::lock_guard<std::mutex> lock(j->m);
    return (j->cancelled && !j->handedOver) ? 1 : 0;
}

curl_socket_t EmailSender::Job::openSocket(void *user, curlsocktype, curl_sockaddr *a)
{
    auto *j = static_cast<Job *>(user);
    std::lock_guard<std::mutex> lock(j->m);
    if (j->cancelled)
        return CURL_SOCKET_BAD;
    j->sock = ::socket(a->family, a->socktype, a->protocol);
    if (j->sock != CURL_SOCKET_BAD) {
        std::lock_guard<std::mutex> l2(j->shared->m);
        j->shared->maxOpen = qMax(j->shared->maxOpen, ++j->shared->open);
    }
    return j->sock;
}

int EmailSender::Job::closeSocket(void *user, curl_socket_t s)
{
    auto *j = static_cast<Job *>(user);
    {
        std::lock_guard<std::mutex> lock(j->m);
        if (j->sock == s)
            j->sock = CURL_SOCKET_BAD;
        std::lock_guard<std::mutex> l2(j->shared->m);
        --j->shared->open;
    }
    return ::close(s);
}

// One mail: libcurl's easy interface, blocking on this thread only.
void EmailSender::Job::run(const std::shared_ptr<Job> &job)
{
    Job &j = *job;
    j.data = j.message->forRecipient(j.address);
    CURL *e = curl_easy_init();
    if (!e) {
        j.result = CURLE_OUT_OF_MEMORY;
        return;
    }
    curl_easy_setopt(e, CURLOPT_URL, j.account.url().toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Never anything in the clear: STARTTLS is required, or TLS from the start.
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!j.account.caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, j.account.caFile.toLocal8Bit().constData());
    curl_easy_setopt(e, CURLOPT_USERNAME, j.account.user.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, j.account.password.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ('<' + j.from + '>').toUtf8().constData());
    curl_slist *rcpt = curl_slist_append(nullptr, ('<' + j.address + '>').toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(j.data.size()));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Job::readData);
    curl_easy_setopt(e, CURLOPT_READDATA, &j);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Job::debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &j);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, j.error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Job::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &j);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Job::openSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &j);
    // Forgotten before it closes, so "중지" never cuts a number reused by another session.
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Job::closeSocket);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &j);
    // One recipient per connection: a new session for every mail.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(qMin(30, j.account.timeoutSeconds)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, long(j.account.timeoutSeconds));
    j.result = curl_easy_perform(e);
    curl_easy_cleanup(e);
    curl_slist_free_all(rcpt);
    j.account.password.fill(QLatin1Char(' '));
    j.data.clear();
}

EmailSender::EmailSender(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    globalInit();
    for (int i = 0; i < kMaxSessions; ++i)
        m_slots << Slot();
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &EmailSender::pump);
    m_logTimer.setInterval(100);
    connect(&m_logTimer, &QTimer::timeout, this, &EmailSender::flushLog);
}

EmailSender::~EmailSender()
{
    // Leaving: every connection is cut, even one waiting for its answer.
    cancelActive(true);
    for (Slot &s : m_slots)
        if (s.job) {
            s.job->thread->wait();
            delete s.job->thread;
            s.job.reset();
        }
}

QString EmailSender::sessionAddress(int session) const
{
    const Slot &s = m_slots.at(session);
    return s.job ? s.job->address : QString();
}

int EmailSender::sessionSeconds(int session) const
{
    const Slot &s = m_slots.at(session);
    return s.job ? int(s.clock.elapsed() / 1000) : 0;
}

int EmailSender::busySessions() const
{
    return activeJobs();
}

int EmailSender::activeJobs() const
{
    int n = 0;
    for (const Slot &s : m_slots)
        n += s.job != nullptr;
    return n;
}

int EmailSender::maxOpenConnections() const
{
    std::lock_guard<std::mutex> lock(m_shared->m);
    return m_shared->maxOpen;
}

int EmailSender::awaitingAnswer() const
{
    int n = 0;
    for (const Slot &s : m_slots)
        if (s.job && !s.job->accepted) {
            std::lock_guard<std::mutex> lock(s.job->m);
            n += s.job->handedOver;
        }
    return n;
}

int EmailSender::doneCount() const
{
    return int(m_summary.sent.size() + m_summary.failedAddresses.size() + m_summary.unsent.size());
}

qint64 EmailSender::nextRetryInMs() const
{
    if (m_waiting.isEmpty())
        return -1;
    qint64 due = m_waiting.first().due;
    for (const Waiting &w : m_waiting)
        due = qMin(due, w.due);
    return qMax<qint64>(0, due - m_clock.elapsed());
}

qint64 EmailSender::waitedMs() const
{
    return m_waitedMs + (m_waitClock.isValid() ? m_waitClock.elapsed() : 0);
}

bool EmailSender::start(const SmtpAccount &account, const MailContent &content, const QStringList &recipients,
                        QString *error)
{
    const auto failStart = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_running)
        return failStart(QStringLiteral("이미 발송 중입니다."));
    if (const QString e = account.check(); !e.isEmpty())
        return failStart(e);
    if (const QString e = MailMessage::checkHeaders(content); !e.isEmpty())
        return failStart(e);
    QList<MailAttachment> files;
    if (const QString e = MailMessage::readAttachments(content.attachments, files); !e.isEmpty())
        return failStart(e);
    m_message = std::make_shared<const MailMessage>(content, files, Clock::now());
    m_account = account;
    m_from = content.senderAddress;
    m_queue.clear();
    for (const QString &r : recipients)
        m_queue << r.trimmed();
    m_total = int(m_queue.size());
    m_waiting.clear();
    m_summary = SendSummary();
    m_fatal.clear();
    m_limit = qBound(1, account.maxSessions, int(kMaxSessions));
    m_running = true;
    m_stopping = false;
    m_pastLogin = false;
    m_waitedMs = 0;
    m_waitClock.invalidate();
    {
        std::lock_guard<std::mutex> lock(m_shared->m);
        m_shared->log.clear();
        m_shared->maxOpen = m_shared->open;
    }
    for (Slot &s : m_slots)
        s.used = false;
    m_clock.start();
    m_logTimer.start();
    pump();
    return true;
}

void EmailSender::launch(int slot, const QString &address, int attempts, int connectRetries)
{
    auto job = std::make_shared<Job>();
    job->front = this;
    job->slot = slot;
    job->address = address;
    job->attempts = attempts;
    job->connectRetries = connectRetries;
    job->account = m_account;
    job->from = m_from;
    job->message = m_message;
    job->shared = m_shared;
    job->thread = QThread::create([job] { Job::run(job); });
    connect(job->thread, &QThread::finished, this, [this, job] { onJobDone(job); });
    Slot &s = m_slots[slot];
    s.job = job;
    s.clock.start();
    if (connectRetries == 0) {
        emit sessionStarted(slot, address, s.used);
        emit sessionStatus(slot, QStringLiteral("연결하는 중"));
    }
    s.used = true;
    job->thread->start();
}

void EmailSender::pump()
{
    if (!m_running || m_stopping || !m_fatal.isEmpty())
        return;
    const qint64 now = m_clock.elapsed();
    int active = activeJobs();
    // The first session logs in alone: a refused password is tried once.
    const int allowed = m_pastLogin ? m_limit : 1;
    while (active < allowed) {
        int due = -1;
        for (int i = 0; i < m_waiting.size(); ++i)
            if (m_waiting[i].due <= now && (due < 0 || m_waiting[i].due < m_waiting[due].due))
                due = i;
        QString address;
        int attempts = 0;
        if (due >= 0) {
            address = m_waiting[due].address;
            attempts = m_waiting[due].attempts;
            m_waiting.removeAt(due);
        } else if (!m_queue.isEmpty()) {
            address = m_queue.takeFirst();
        } else {
            break;
        }
        int slot = 0;
        while (m_slots[slot].job)
            ++slot;
        launch(slot, address, attempts, 0);
        ++active;
    }
    setWaiting(!m_waiting.isEmpty());
    if (!m_waiting.isEmpty())
        m_retryTimer.start(int(qMax<qint64>(1, nextRetryInMs())));
    else
        m_retryTimer.stop();
    if (active == 0 && m_queue.isEmpty() && m_waiting.isEmpty())
        endRun();
}

void EmailSender::onPastLogin()
{
    if (m_pastLogin)
        return;
    m_pastLogin = true;
    pump();
}

void EmailSender::onAccepted(Job *job)
{
    if (!job || job->reportedSent)
        return;
    job->reportedSent = true;
    m_summary.sent << job->address;
    emit sessionStatus(job->slot, QStringLiteral("서버 접수 완료"));
    emit mailSent(job->address);
}

void EmailSender::fail(const QString &address, int code, const QString &text)
{
    m_summary.failed << QStringLiteral("%1[%2-%3]").arg(address).arg(code).arg(text);
    m_summary.failedAddresses << address;
    emit mailFailed(address, code, text);
}

void EmailSender::onJobDone(const std::shared_ptr<Job> &job)
{
    const int slot = job->slot;
    job->thread->deleteLater();
    job->thread = nullptr;
    bool cancelled, handedOver;
    {
        std::lock_guard<std::mutex> lock(job->m);
        cancelled = job->cancelled;
        handedOver = job->handedOver;
    }
    const QString address = job->address;
    const int reply = job->errorCode;
    const CURLcode result = job->result;
    bool relaunched = false;
    if (job->accepted || result == CURLE_OK) {
        onAccepted(job.get()); // counted once, at the server's acknowledgement
    } else if (cancelled && !handedOver) {
        m_summary.unsent << address;
    } else if (!handedOver && (loginRefused(reply, result) || encryptionFailure(result) ||
                               (connectFailure(result) && !m_pastLogin &&
                                job->connectRetries >= kConnectRetries))) {
        // Every other session would meet the same: nothing more is tried.
        m_summary.unsent << address;
        if (m_fatal.isEmpty()) {
            m_fatal = describe(koreanFor(reply, result), job->errorReply, job->error) +
                      QStringLiteral("\r\r메일 발송을 멈췄습니다. 더 이상 로그인하거나 보내지 않았습니다.");
            m_summary.unsent += m_queue;
            m_queue.clear();
            for (const Waiting &w : m_waiting)
                m_summary.unsent << w.address;
            m_waiting.clear();
            setWaiting(false);
            m_retryTimer.stop();
            cancelActive(false);
        }
    } else if (reply >= 400 && reply < 500) {
        const QString text = describe(koreanFor(reply, result), job->errorReply, job->error);
        if (reply == 421 && m_limit > 1) {
            --m_limit;
            emit sessionLimitLowered(m_limit);
        }
        if (m_stopping || !m_fatal.isEmpty()) {
            m_summary.unsent << address; // refused, so not sent: nothing goes again
        } else if (job->attempts < m_delays.size()) {
            const int delay = m_delays.at(job->attempts);
            m_waiting.append({address, job->attempts + 1, m_clock.elapsed() + delay});
            ++m_summary.retries;
            emit sessionStatus(slot, QStringLiteral("재시도 대기 %1초").arg(seconds(delay)));
            emit retryScheduled(address, reply, text, delay);
        } else {
            fail(address, reply,
                 QStringLiteral("일시 오류가 %1번 계속되어 보내지 못했습니다. %2").arg(job->attempts + 1).arg(text));
        }
    } else if (connectFailure(result) && job->connectRetries < kConnectRetries && !m_stopping &&
               m_fatal.isEmpty()) {
        const int retry = job->connectRetries + 1;
        m_slots[slot].job.reset();
        launch(slot, address, job->attempts, retry);
        emit sessionRetry(slot, retry, QStringLiteral("다시 연결하는 중"));
        relaunched = true;
    } else if (handedOver && reply == 0) {
        // The whole mail went out but its answer did not come back: the
        // server may hold it, so it is not sent again.
        fail(address, 10000 + int(result),
             describe(QStringLiteral("메일을 모두 넘겼지만 서버의 접수 응답이 없습니다. 받았는지 확인이 필요합니다."),
                      QString(), job->error));
    } else {
        const int code = reply >= 400 ? reply : 10000 + int(result);
        fail(address, code, describe(koreanFor(reply, result), job->errorReply, job->error));
    }
    if (relaunched)
        return;
    m_slots[slot].job.reset();
    if (m_running && (m_stopping || !m_fatal.isEmpty())) {
        emit sessionIdle(slot);
        if (activeJobs() == 0)
            endRun();
        return;
    }
    pump();
    if (!m_slots[slot].job)
        emit sessionIdle(slot);
}

void EmailSender::cancelActive(bool evenHandedOver)
{
    for (Slot &s : m_slots) {
        if (!s.job)
            continue;
        std::lock_guard<std::mutex> lock(s.job->m);
        if (s.job->handedOver && !evenHandedOver)
            continue;
        s.job->cancelled = true;
        if (s.job->sock != CURL_SOCKET_BAD)
            ::shutdown(s.job->sock, SHUT_RDWR);
    }
}

void EmailSender::stop()
{
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    m_summary.unsent += m_queue;
    m_queue.clear();
    for (const Waiting &w : m_waiting)
        m_summary.unsent << w.address;
    m_waiting.clear();
    m_retryTimer.stop();
    setWaiting(false);
    cancelActive(false);
    // Finished comes from the event loop, like every other ending.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_running && activeJobs() == 0)
                endRun();
        },
        Qt::QueuedConnection);
}

void EmailSender::setWaiting(bool on)
{
    if (on && !m_waitClock.isValid()) {
        m_waitClock.start();
    } else if (!on && m_waitClock.isValid()) {
        m_waitedMs += m_waitClock.elapsed();
        m_waitClock.invalidate();
    }
}

void EmailSender::flushLog()
{
    QStringList lines;
    {
        std::lock_guard<std::mutex> lock(m_shared->m);
        lines.swap(m_shared->log);
    }
    for (const QString &l : lines)
        emit protocolMessage(l);
}

void EmailSender::endRun()
{
    if (!m_running)
        return;
    setWaiting(false);
    m_retryTimer.stop();
    m_logTimer.stop();
    flushLog();
    m_running = false;
    m_message.reset();
    m_account.password.clear();
    m_summary.stopped = m_stopping && m_fatal.isEmpty();
    m_summary.fatal = m_fatal;
    m_summary.waitedMs = m_waitedMs;
    m_summary.sessionLimit = m_limit;
    m_stopping = false;
    const SendSummary summary = m_summary;
    emit finished(summary);
}
