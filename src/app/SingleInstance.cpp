#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
// A name any file system and socket path accepts.
QString safe(const QString &s)
{
    QString out;
    for (const QChar c : s)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_') ? c
                                                                                                            : QLatin1Char('_');
    return out.left(32);
}

const QByteArray kShow = "show\n";
const QByteArray kShown = "ok\n";
} // namespace

QString SingleInstance::currentUser()
{
    for (const char *name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    return QDir::home().dirName();
}

QString SingleInstance::keyFor(const QString &user, const QString &dataDir)
{
    // The folder as the file system names it, so two spellings of one
    // folder are one key.
    QString folder = QFileInfo(dataDir).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(QDir(dataDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("tamvo-%1-%2").arg(safe(user), QString::fromLatin1(hash));
}

SingleInstance::SingleInstance(const QString &user, const QString &dataDir, QObject *parent)
    : QObject(parent), m_key(keyFor(user, dataDir)), m_user(user), m_dataDir(dataDir),
      m_lock(QDir(QDir::tempPath()).filePath(m_key + QStringLiteral(".lock")))
{
    // Only a lock of a process that is gone is taken over, whatever its age.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_held)
        m_lock.unlock();
}

bool SingleInstance::acquire()
{
    if (m_held)
        return true;
    m_held = m_lock.tryLock(0);
    if (!m_held)
        return false;
    // Holding the lock, any channel of this name is a leftover of ours.
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->canReadLine())
                    return;
                if (s->readLine() == kShow) {
                    if (m_show)
                        m_show();
                    s->write(kShown);
                    s->flush();
                }
                s->disconnectFromServer();
            });
        }
    });
    // Without the channel the lock still holds; a later start then says so.
    m_server->listen(m_key);
    return true;
}

bool SingleInstance::askRunningToShow(int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(m_key);
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kShow);
    if (!s.waitForBytesWritten(timeoutMs))
        return false;
    while (!s.canReadLine())
        if (!s.waitForReadyRead(timeoutMs))
            return false;
    return s.readLine() == kShown;
}

QString SingleInstance::busyText() const
{
    return QStringLiteral("이 자료 폴더로 프로그램이 이미 실행 중입니다.\r\r"
                          "사용자: %1\r자료 폴더: %2\r\r"
                          "열려 있는 프로그램 창을 사용하세요. 창이 보이지 않으면 작업 표시줄에서 찾거나, "
                          "그 프로그램을 끝낸 뒤 다시 시작하세요.")
        .arg(m_user, QDir::toNativeSeparators(m_dataDir));
}
