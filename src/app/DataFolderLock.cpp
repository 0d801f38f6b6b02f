#include "DataFolderLock.h"
#include "common/Clock.h"
#include "maintenance/RestoreRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

namespace {
QString currentUser()
{
    for (const char *name : {"USER", "USERNAME", "LOGNAME"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    return QDir::home().dirName();
}
} // namespace

DataFolderLock::DataFolderLock(const QString &dataDir)
    : m_dir(dataDir), m_lock(QDir(dataDir).filePath(lockName()))
{
    // No age makes a lock stale: a program may run for days. Only a lock
    // of a process of this computer that is gone is taken over.
    m_lock.setStaleLockTime(0);
}

DataFolderLock::~DataFolderLock()
{
    if (!m_held)
        return;
    // The note goes first: once the lock is free, the next holder writes its own.
    QFile::remove(QDir(m_dir).filePath(ownerName()));
    m_lock.unlock();
}

QString DataFolderLock::lockName()
{
    return DataFolderLockName();
}

QString DataFolderLock::ownerName()
{
    return QStringLiteral(".tamvo-data.owner");
}

QByteArray DataFolderLock::ownerNote(const Holder &h)
{
    return "computer=" + h.computer.toUtf8() + "\nuser=" + h.user.toUtf8() + "\nsince="
           + h.since.toString(Qt::ISODate).toUtf8() + "\npid=" + QByteArray::number(h.pid) + '\n';
}

bool DataFolderLock::tryLock()
{
    if (m_held)
        return true;
    m_held = m_lock.tryLock(0);
    if (!m_held)
        return false;
    Holder me;
    me.computer = QSysInfo::machineHostName();
    me.user = currentUser();
    me.since = Clock::now();
    me.pid = QCoreApplication::applicationPid();
    // Only for telling a second program who is here; the lock holds without it.
    QSaveFile note(QDir(m_dir).filePath(ownerName()));
    if (note.open(QIODevice::WriteOnly)) {
        note.write(ownerNote(me));
        note.commit();
    }
    return true;
}

DataFolderLock::Holder DataFolderLock::holder() const
{
    Holder h;
    QString appName;
    const bool haveLock = m_lock.getLockInfo(&h.pid, &h.computer, &appName);
    QFile f(QDir(m_dir).filePath(ownerName()));
    if (f.open(QIODevice::ReadOnly)) {
        Holder note;
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const qsizetype eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            const QString value = QString::fromUtf8(line.mid(eq + 1));
            if (key == "computer")
                note.computer = value;
            else if (key == "user")
                note.user = value;
            else if (key == "since")
                note.since = QDateTime::fromString(value, Qt::ISODate);
            else if (key == "pid")
                note.pid = value.toLongLong();
        }
        // A note left by an earlier holder says nothing about this one.
        if (!haveLock || (note.pid == h.pid && note.computer == h.computer)) {
            h.user = note.user;
            h.since = note.since;
            if (!haveLock) {
                h.computer = note.computer;
                h.pid = note.pid;
            }
        }
    }
    if (!h.since.isValid())
        h.since = QFileInfo(QDir(m_dir).filePath(lockName())).lastModified();
    return h;
}

QString DataFolderLock::refusal() const
{
    const QString folder = QDir::toNativeSeparators(m_dir);
    if (m_lock.error() != QLockFile::LockFailedError)
        return QStringLiteral("자료 폴더에 잠금 파일을 만들 수 없어 시작할 수 없습니다.\r\r%1\r\r"
                              "자료 폴더에 쓰기 권한이 있는지, 디스크가 가득 차지 않았는지 확인하세요.")
            .arg(folder);
    const Holder h = holder();
    const QString unknown = QStringLiteral("알 수 없음");
    QString text = QStringLiteral("이 자료 폴더를 다른 프로그램이 사용하고 있어 시작할 수 없습니다.\r\r"
                                  "컴퓨터: %1\r사용자: %2\r사용 시작: %3\r\r"
                                  "한 자료 폴더는 한 번에 한 프로그램만 쓸 수 있습니다. "
                                  "그 프로그램을 끝낸 뒤 다시 시작하세요.")
                       .arg(h.computer.isEmpty() ? unknown : h.computer, h.user.isEmpty() ? unknown : h.user,
                            h.since.isValid() ? h.since.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : unknown);
    if (!h.computer.isEmpty() && h.computer != QSysInfo::machineHostName())
        text += QStringLiteral("\r그 컴퓨터에서 프로그램이 갑자기 꺼졌다면, 그 컴퓨터에서 프로그램을 한 번 시작했다가 "
                               "끝내면 풀립니다.");
    return text + QStringLiteral("\r\r자료 폴더: %1").arg(folder);
}
