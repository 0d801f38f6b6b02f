#include "EmailSender.h"
#include "common/Clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <curl/curl.h>
#include <sys/socket.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EmailSender::Engine : public QObject
{
public:
    struct Session;
    explicit Engine(EmailSender *front);
    ~Engine() override;
    bool begin(const SmtpAccount &account, const QString &from, const MailMessage &message,
               const QStringList &recipients);
    void stop();
    void shutdown();

    static size_t readData(char *buffer, size_t size, size_t count, void *user);
    static int debug(CURL *easy, curl_infotype type, char *data, size_t size, void *user);
    static int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static curl_socket_t openSocket(void *user, curlsocktype purpose, curl_sockaddr *address);

    // Set from any thread: every transfer ends at its next step.
    std::atomic<bool> abort{false};

private:
    void pump();
    bool startSession(Session &s, const QString &address);
    void endSession(Session &s);
    void recycle(Session &s);
    void finishIfDone();
    void finish(bool stopped);
    int busy() const;
    // Runs on the front's thread, in order.
    void post(std::function<void(EmailSender *)> event);

    EmailSender *m_front;
    CURLM *m_multi = nullptr;
    std::vector<std::unique_ptr<Session>> m_sessions;
    QStringList m_queue;
    SmtpAccount m_account;
    QString m_from;
    std::optional<MailMessage> m_message;
    SendSummary m_summary;
    QTimer *m_pump;
    bool m_running = false;
};

struct EmailSender::Engine::Session
{
    Engine *owner = nullptr;
    int index = 0;
    CURL *easy = nullptr;
    curl_slist *rcpt = nullptr;
    QString address;
    int retries = 0;
    QByteArray data;
    qsizetype pos = 0;
    QByteArray lastCommand;
    bool greeted = false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    QElapsedTimer clock;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {
void globalInit()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(done);
}

// Failures before any SMTP exchange: the same address may go again.
bool connectFailure(CURLcode c)
{
    return c == CURLE_COULDNT_CONNECT || c == CURLE_COULDNT_RESOLVE_HOST;
}

} // namespace

EmailSender::EmailSender(QObject *parent) : QObject(parent)
{
    globalInit();
    for (int i = 0; i < kMaxSessions; ++i) {
        m_address << QString();
        m_clock << QElapsedTimer();
    }
    connect(this, &EmailSender::sessionStarted, this, [this](int i, const QString &address, bool) {
        m_address[i] = address;
        m_clock[i].start();
    });
    connect(this, &EmailSender::sessionIdle, this, [this](int i) { m_address[i].clear(); });
    m_thread = new QThread(this);
    m_engine = new Engine(this);
    m_engine->moveToThread(m_thread);
    m_thread->start();
}

EmailSender::~EmailSender()
{
    m_engine->abort = true;
    QMetaObject::invokeMethod(m_engine, [e = m_engine] { e->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_engine;
}

QString EmailSender::sessionAddress(int session) const
{
    return m_address.value(session);
}

int EmailSender::sessionSeconds(int session) const
{
    return m_address.value(session).isEmpty() ? 0 : int(m_clock.at(session).elapsed() / 1000);
}

int EmailSender::busySessions() const
{
    int n = 0;
    for (const QString &a : m_address)
        n += !a.isEmpty();
    return n;
}

bool EmailSender::start(const SmtpAccount &account, const MailContent &content, const QStringList &recipients,
                        QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_running)
        return fail(QStringLiteral("이미 발송 중입니다."));
    if (const QString e = account.check(); !e.isEmpty())
        return fail(e);
    if (const QString e = MailMessage::checkHeaders(content); !e.isEmpty())
        return fail(e);
    QList<MailAttachment> files;
    if (const QString e = MailMessage::readAttachments(content.attachments, files); !e.isEmpty())
        return fail(e);
    const MailMessage message(content, files, Clock::now());
    QStringList queue;
    for (const QString &r : recipients)
        queue << r.trimmed();
    for (QString &a : m_address)
        a.clear();
    bool ok = false;
    QMetaObject::invokeMethod(
        m_engine, [&] { ok = m_engine->begin(account, content.senderAddress, message, queue); },
        Qt::BlockingQueuedConnection);
    if (!ok)
        return fail(QStringLiteral("메일 발송을 시작할 수 없습니다."));
    m_running = true;
    return true;
}

void EmailSender::stop()
{
    if (!m_running)
        return;
    // Not waited for: libcurl may be waiting for the server's last reply.
    m_engine->abort = true;
    QMetaObject::invokeMethod(m_engine, [e = m_engine] { e->stop(); }, Qt::QueuedConnection);
}

EmailSender::Engine::Engine(EmailSender *front) : m_front(front), m_pump(new QTimer(this))
{
    for (int i = 0; i < kMaxSessions; ++i) {
        auto s = std::make_unique<Session>();
        s->owner = this;
        s->index = i;
        m_sessions.push_back(std::move(s));
    }
    m_pump->setInterval(5);
    connect(m_pump, &QTimer::timeout, this, [this] { pump(); });
}

EmailSender::Engine::~Engine()
{
    shutdown();
}

void EmailSender::Engine::shutdown()
{
    if (m_running)
        stop(); // cut the connections before the transfers go
    m_pump->stop();
    for (auto &s : m_sessions)
        endSession(*s);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    m_multi = nullptr;
    m_running = false;
}

int EmailSender::Engine::busy() const
{
    int n = 0;
    for (const auto &s : m_sessions)
        n += s->easy != nullptr;
    return n;
}

bool EmailSender::Engine::begin(const SmtpAccount &account, const QString &from, const MailMessage &message,
                                const QStringList &recipients)
{
    if (!m_multi)
        m_multi = curl_multi_init();
    if (!m_multi)
        return false;
    curl_multi_setopt(m_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(kMaxSessions));
    abort = false;
    m_account = account;
    m_from = from;
    m_message.emplace(message);
    m_summary = SendSummary();
    m_queue = recipients;
    m_running = true;
    for (auto &s : m_sessions) {
        if (m_queue.isEmpty())
            break;
        const QString address = m_queue.takeFirst();
        if (startSession(*s, address))
            post([i = s->index, address](EmailSender *f) { emit f->sessionStarted(i, address, false); });
    }
    m_pump->start();
    finishIfDone();
    return true;
}

bool EmailSender::Engine::startSession(Session &s, const QString &address)
{
    s.address = address;
    s.data = m_message->forRecipient(address);
    s.pos = 0;
    s.lastCommand.clear();
    s.greeted = false;
    s.socket = CURL_SOCKET_BAD;
    s.error[0] = 0;
    s.clock.start();
    s.easy = curl_easy_init();
    if (!s.easy) {
        m_summary.failed << QStringLiteral("%1[%2-%3]").arg(address).arg(10000 + int(CURLE_OUT_OF_MEMORY))
                                .arg(QString::fromUtf8(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
        m_summary.failedAddresses << address;
        s.address.clear();
        return false;
    }
    CURL *e = s.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &s);
    curl_easy_setopt(e, CURLOPT_URL, m_account.url().toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Never anything in the clear: STARTTLS is required, or TLS from the start.
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_account.caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, m_account.caFile.toLocal8Bit().constData());
    curl_easy_setopt(e, CURLOPT_USERNAME, m_account.user.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_account.password.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ('<' + m_from + '>').toUtf8().constData());
    s.rcpt = curl_slist_append(nullptr, ('<' + address + '>').toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, s.rcpt);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(s.data.size()));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Engine::readData);
    curl_easy_setopt(e, CURLOPT_READDATA, &s);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Engine::debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &s);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Engine::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Engine::openSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &s);
    // One recipient per connection: a new session for every mail.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(qMin(30, m_account.timeoutSeconds)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, long(m_account.timeoutSeconds));
    curl_multi_add_handle(m_multi, e);
    return true;
}

void EmailSender::Engine::endSession(Session &s)
{
    if (s.easy) {
        if (m_multi)
            curl_multi_remove_handle(m_multi, s.easy);
        curl_easy_cleanup(s.easy);
        s.easy = nullptr;
    }
    if (s.rcpt) {
        curl_slist_free_all(s.rcpt);
        s.rcpt = nullptr;
    }
    s.data.clear();
}

void EmailSender::Engine::recycle(Session &s)
{
    endSession(s);
    s.address.clear();
    s.retries = 0;
    while (!m_queue.isEmpty()) {
        const QString next = m_queue.takeFirst();
        if (startSession(s, next)) {
            post([i = s.index, next](EmailSender *f) { emit f->sessionStarted(i, next, true); });
            return;
        }
    }
    post([i = s.index](EmailSender *f) { emit f->sessionIdle(i); });
}

void EmailSender::Engine::pump()
{
    if (!m_running)
        return;
    int running = 0;
    curl_multi_perform(m_multi, &running);
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        Session *s = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char **>(&s));
        const CURLcode result = msg->data.result;
        if (!s)
            continue;
        const QString address = s->address;
        if (result == CURLE_OK) {
            m_summary.sent << address;
            post([i = s->index, address](EmailSender *f) {
                emit f->sessionStatus(i, QStringLiteral("Email Send......."));
                emit f->mailSent(address);
            });
            recycle(*s);
            continue;
        }
        if (connectFailure(result) && s->retries < kConnectRetries) {
            const int retry = ++s->retries;
            endSession(*s);
            const int keep = s->retries;
            startSession(*s, address);
            s->retries = keep;
            post([i = s->index, retry](EmailSender *f) {
                emit f->sessionRetry(i, retry, QStringLiteral("Normal Resending"));
            });
            continue;
        }
        long reply = 0;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &reply);
        // Refusals by the server carry its reply code; failures of the
        // connection itself are numbered above 10000.
        const int code = reply >= 400 ? int(reply) : 10000 + int(result);
        QString text = QString::fromUtf8(s->error).trimmed();
        if (text.isEmpty())
            text = QString::fromUtf8(curl_easy_strerror(result));
        m_summary.failed << QStringLiteral("%1[%2-%3]").arg(address).arg(code).arg(text);
        m_summary.failedAddresses << address;
        post([address, code, text](EmailSender *f) { emit f->mailFailed(address, code, text); });
        recycle(*s);
    }
    finishIfDone();
}

void EmailSender::Engine::post(std::function<void(EmailSender *)> event)
{
    QMetaObject::invokeMethod(
        m_front, [f = m_front, event = std::move(event)] { event(f); }, Qt::QueuedConnection);
}

void EmailSender::Engine::finishIfDone()
{
    if (m_running && m_queue.isEmpty() && busy() == 0)
        finish(false);
}

void EmailSender::Engine::stop()
{
    if (!m_running)
        return;
    // Cut every connection first, so each transfer ends in an error: a
    // transfer removed while its connection lives would be closed with the
    // end-of-data mark, sending what had been written so far.
    for (auto &s : m_sessions)
        if (s->easy && s->socket != CURL_SOCKET_BAD)
            ::shutdown(s->socket, SHUT_RDWR);
    for (int round = 0; round < 200 && busy() > 0; ++round) {
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Session *s = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char **>(&s));
            if (!s)
                continue;
            if (msg->data.result == CURLE_OK)
                m_summary.sent << s->address;
            else
                m_summary.unsent << s->address;
            endSession(*s);
            s->address.clear();
        }
        if (busy() > 0)
            curl_multi_poll(m_multi, nullptr, 0, 10, nullptr);
    }
    for (auto &s : m_sessions) {
        if (!s->easy)
            continue;
        m_summary.unsent << s->address;
        endSession(*s);
        s->address.clear();
        s->retries = 0;
    }
    m_summary.unsent += m_queue;
    m_queue.clear();
    finish(true);
}

int EmailSender::Engine::progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Engine *>(user)->abort ? 1 : 0;
}

curl_socket_t EmailSender::Engine::openSocket(void *user, curlsocktype, curl_sockaddr *address)
{
    auto *s = static_cast<Session *>(user);
    s->socket = ::socket(address->family, address->socktype, address->protocol);
    return s->socket;
}

void EmailSender::Engine::finish(bool stopped)
{
    m_pump->stop();
    m_running = false;
    m_message.reset();
    m_account.password.clear();
    m_summary.stopped = stopped;
    post([summary = m_summary](EmailSender *f) {
        f->m_running = false;
        for (QString &a : f->m_address)
            a.clear();
        emit f->finished(summary);
    });
}

size_t EmailSender::Engine::readData(char *buffer, size_t size, size_t count, void *user)
{
    auto *s = static_cast<Session *>(user);
    const qsizetype n = qMin(qsizetype(size * count), s->data.size() - s->pos);
    std::memcpy(buffer, s->data.constData() + s->pos, size_t(n));
    s->pos += n;
    return size_t(n);
}

int EmailSender::Engine::debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *s = static_cast<Session *>(user);
    Engine *self = s->owner;
    const int index = s->index;
    const QString who = s->address;
    const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QString shown;
        if (type == CURLINFO_HEADER_IN) {
            shown = QStringLiteral("S: ") + QString::fromUtf8(line);
            const int code = line.left(3).toInt();
            QString status;
            if (!s->greeted && code == 220) {
                s->greeted = true;
                status = QStringLiteral("Connected!!");
            } else if (code == 250 && s->lastCommand == "MAIL") {
                status = QStringLiteral("MailFrom OK!!");
            } else if (code == 250 && s->lastCommand == "RCPT") {
                status = QStringLiteral("Email Valid!!");
            }
            if (!status.isEmpty() && line.size() > 3 && line.at(3) == ' ')
                self->post([index, status](EmailSender *f) { emit f->sessionStatus(index, status); });
        } else if (type == CURLINFO_HEADER_OUT) {
            const QByteArray verb = line.split(' ').first().toUpper();
            static const QList<QByteArray> plain = {"EHLO", "HELO", "STARTTLS", "MAIL", "RCPT",
                                                    "DATA", "QUIT", "RSET", "NOOP"};
            if (plain.contains(verb))
                shown = QStringLiteral("C: ") + QString::fromUtf8(line);
            else if (verb == "AUTH")
                shown = QStringLiteral("C: AUTH ") + QString::fromUtf8(line.split(' ').value(1));
            else
                shown = QStringLiteral("C: ****"); // credentials
            s->lastCommand = verb;
        } else if (type == CURLINFO_TEXT) {
            shown = QStringLiteral("* ") + QString::fromUtf8(line);
        } else {
            continue;
        }
        self->post([who, shown](EmailSender *f) { emit f->protocolMessage(QStringLiteral("[%1] %2").arg(who, shown)); });
    }
    return 0;
}

