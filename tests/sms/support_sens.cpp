#include "SensPeer.h"
#include "PeerPort.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

SensPeer::SensPeer()
{
    const QString script = qEnvironmentVariable("TAMVO_SOURCE_DIR") + QStringLiteral("/tools/sens-peer.py");
    const QString portFile = m_dir.filePath(QStringLiteral("port"));
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("python3"),
                 {script, QStringLiteral("--make-cert"), m_dir.filePath(QStringLiteral("tls")), QStringLiteral("--port"),
                  QStringLiteral("0"), QStringLiteral("--port-file"), portFile, QStringLiteral("--service-id"), kServiceId,
                  QStringLiteral("--access-key"), kAccessKey, QStringLiteral("--secret-key"), kSecretKey,
                  QStringLiteral("--from-number"), QStringLiteral("0212345678"), QStringLiteral("--from-number"),
                  QStringLiteral("0311112222"), QStringLiteral("--exit-with-parent")});
    if (!m_proc.waitForStarted(5000)) {
        m_error = QStringLiteral("python3 did not start");
        return;
    }
    m_port = WaitForPeerPort(m_proc, portFile);
    if (m_port > 0)
        return;
    m_error = QStringLiteral("the SENS peer did not start");
}

SensPeer::~SensPeer()
{
    m_proc.kill();
    m_proc.waitForFinished(3000);
}

SensSettings SensPeer::settings() const
{
    SensSettings s;
    s.baseAddress = QStringLiteral("https://127.0.0.1:%1").arg(m_port);
    s.serviceId = kServiceId;
    s.accessKey = kAccessKey;
    s.secretKey = kSecretKey;
    s.caFile = const_cast<QTemporaryDir &>(m_dir).filePath(QStringLiteral("tls/ca.pem"));
    return s;
}

QJsonObject SensPeer::control(const QString &method, const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(settings().baseAddress + path));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(settings().caFile));
    req.setSslConfiguration(ssl);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *r = method == QLatin1String("GET") ? nam.get(req) : nam.post(req, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject o = QJsonDocument::fromJson(r->readAll()).object();
    delete r;
    return o;
}

void SensPeer::setScenario(const QJsonObject &scenario)
{
    control(QStringLiteral("POST"), QStringLiteral("/_scenario"), scenario);
}

QJsonObject SensPeer::state()
{
    return control(QStringLiteral("GET"), QStringLiteral("/_state"));
}
