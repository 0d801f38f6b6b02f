#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One program per user and data folder on this computer. Another user, or
// the same user on another data folder, starts freely (the data folder's
// own lock then says who holds the data). A second start of the same user
// on the same folder asks the running program to come to the front and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    SingleInstance(const QString &user, const QString &dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The lock's and the channel's name: the user and the folder in it.
    static QString keyFor(const QString &user, const QString &dataDir);
    static QString currentUser(); // the login name of this process

    // True when this is the only start; it then listens for later starts.
    bool acquire();
    // For a later start: asks the running one to come to the front; false
    // when it did not answer.
    bool askRunningToShow(int timeoutMs = 3000);
    // Korean, for a later start whose first one did not answer.
    QString busyText() const;

    // Called in the running program when a later start asks.
    void setShowRequested(std::function<void()> fn) { m_show = std::move(fn); }

private:
    QString m_key, m_user, m_dataDir;
    QLockFile m_lock;
    bool m_held = false;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_show;
};
