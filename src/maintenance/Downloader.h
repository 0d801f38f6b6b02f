#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
#include <QNetworkReply>

// One GET of a file into memory. Only a complete "200" answer that is not a
// web page counts: a redirect, an HTTP error, an HTML page, a body shorter
// than its Content-Length or a broken connection end in failed() and hand
// back nothing, so the caller has nothing to write.
class Downloader : public QObject
{
    Q_OBJECT
public:
    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    // Plain http is taken only from this computer (tests, a local mirror)
    // and only when allowed; every other address must be https.
    void setAllowLoopbackHttp(bool allow) { m_allowLoopbackHttp = allow; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Certificates (PEM) trusted besides the system's, for a server with
    // its own authority; empty: the system's only.
    void setCaFile(const QString &path) { m_caFile = path; }

    // Starts the GET; a refused address ends in failed() from the event loop.
    void start(const QUrl &url);
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

    // "HTTP/1.1 302 Found" style text of an answer's status line.
    static QString statusLine(int code, const QByteArray &reason);
    // A web page where a file was asked for: the type says so, or the body
    // opens like one.
    static bool looksLikeHtml(const QByteArray &contentType, const QByteArray &body);
    static bool isLoopbackHost(const QString &host);

signals:
    void started(qint64 expected); // -1 when the server names no size
    void progress(qint64 received, qint64 expected);
    void status(const QString &text);
    void logLine(const QString &line); // "->> " sent, "<<- " received
    void finished(const QByteArray &body);
    void failed(const QString &error);

private:
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void fail(const QString &error);

    QNetworkAccessManager *m_nam;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_allowLoopbackHttp = false;
    bool m_headersSeen = false;
    bool m_tooBig = false;
    qint64 m_maxBytes = 256ll * 1024 * 1024;
    int m_timeoutMs = 30000;
    QString m_caFile;
};
