/*
 * Starts a peer script under python3 with port 0, a certificate directory and a port file inside a
 * temporary directory, then waits for the port it chose. Later it reaches the peer's control paths
 * over HTTPS, adding that run's CA to the default trusted set. A zero port marks failure, and
 * error() then holds the reason.
 */
#include "LocalPeer.h"
#include "PeerPort.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

LocalPeer::LocalPeer(const QString &script, const QStringList &args, const QString &name)
{
    // The port file lives in this peer's own temporary directory, so it is only read by this peer.
    const QString portFile = m_dir.filePath(QStringLiteral("port"));
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("python3"),
                 QStringList{qEnvironmentVariable("TAMVO_SOURCE_DIR") + QStringLiteral("/tools/") + script,
                             QStringLiteral("--make-cert"), m_dir.filePath(QStringLiteral("tls")), QStringLiteral("--port"),
                             QStringLiteral("0"), QStringLiteral("--port-file"), portFile, QStringLiteral("--exit-with-parent")}
                     + args);
    if (!m_proc.waitForStarted(5000)) {
        m_error = QStringLiteral("python3 did not start");
        return;
    }
    m_port = WaitForPeerPort(m_proc, portFile);
    if (m_port == 0)
        m_error = QStringLiteral("the %1 did not start: %2").arg(name, QString::fromLocal8Bit(m_proc.readAllStandardOutput()));
}

LocalPeer::~LocalPeer()
{
    // Killed, not asked to stop; the short wait ends the process before the member temporary
    // directory is removed.
    m_proc.kill();
    m_proc.waitForFinished(3000);
}

QJsonObject LocalPeer::control(const QString &method, const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(baseAddress() + path));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(caFile()));
    req.setSslConfiguration(ssl);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *r = method == QLatin1String("GET") ? nam.get(req) : nam.post(req, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // At most ten seconds. Whatever has arrived by then is parsed, and a body that is not a JSON
    // object gives an empty object.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject o = QJsonDocument::fromJson(r->readAll()).object();
    delete r;
    return o;
}
