#include "AioSmtpd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>

QString AioSmtpdScript(const QString &name)
{
    return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(name);
}

AioSmtpd::AioSmtpd(const QString &workDir) : m_dir(workDir)
{
    m_cert = QDir(workDir).filePath(QStringLiteral("aiosmtpd-cert.pem"));
    m_key = QDir(workDir).filePath(QStringLiteral("aiosmtpd-key.pem"));
    if (QFileInfo::exists(m_cert) && QFileInfo::exists(m_key))
        return;
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), m_key,
                   QStringLiteral("-out"), m_cert});
    openssl.waitForFinished(60000);
}

AioSmtpd::~AioSmtpd()
{
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.closeWriteChannel(); // end of stdin stops the server
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
}

bool AioSmtpd::start(const QJsonObject &config, const QString &user, const QString &password)
{
    QJsonObject c = config;
    c[QStringLiteral("cert")] = m_cert;
    c[QStringLiteral("key")] = m_key;
    c[QStringLiteral("user")] = user;
    c[QStringLiteral("password")] = password;
    static int n = 0;
    const QString path = QDir(m_dir).filePath(QStringLiteral("aiosmtpd-%1.json").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(c).toJson());
    f.close();
    m_proc.setProcessChannelMode(QProcess::SeparateChannels);
    m_proc.setStandardErrorFile(QDir(m_dir).filePath(QStringLiteral("aiosmtpd-%1.err").arg(n)));
    // Debian's own interpreter, where python3-aiosmtpd is installed.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    m_proc.start(python, {AioSmtpdScript(), path});
    if (!m_proc.waitForStarted(30000))
        return false;
    QDeadlineTimer deadline(60000);
    while (m_port == 0 && !deadline.hasExpired() && m_proc.state() == QProcess::Running) {
        m_proc.waitForReadyRead(1000);
        poll();
    }
    return m_port != 0;
}

void AioSmtpd::release()
{
    m_proc.write("release\n");
    m_proc.waitForBytesWritten(5000);
}

void AioSmtpd::poll()
{
    m_buffer += m_proc.readAllStandardOutput();
    qsizetype nl;
    while ((nl = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject e = QJsonDocument::fromJson(m_buffer.left(nl)).object();
        m_buffer.remove(0, nl + 1);
        events << e;
        const QString ev = e.value(QStringLiteral("ev")).toString();
        if (ev == QLatin1String("ready")) {
            m_port = quint16(e.value(QStringLiteral("port")).toInt());
        } else if (ev == QLatin1String("open") || ev == QLatin1String("close")) {
            open = e.value(QStringLiteral("open")).toInt();
            maxOpen = qMax(maxOpen, open);
        } else if (ev == QLatin1String("greet421")) {
            ++greet421;
        } else if (ev == QLatin1String("auth")) {
            ++logins;
            loginsOk += e.value(QStringLiteral("ok")).toBool();
            authOutsideTls = authOutsideTls || !e.value(QStringLiteral("tls")).toBool();
        } else if (ev == QLatin1String("rcpt")) {
            ++rcptTries[e.value(QStringLiteral("to")).toString()];
        } else if (ev == QLatin1String("rcpt_held")) {
            ++rcptHeld;
        } else if (ev == QLatin1String("data_held")) {
            ++dataHeld;
        } else if (ev == QLatin1String("taken")) {
            for (const QJsonValue &v : e.value(QStringLiteral("to")).toArray())
                taken << v.toString();
            files << e.value(QStringLiteral("file")).toString();
        }
    }
}
