#pragma once
#include "Downloader.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

// One download of a dialog, start to end: the update utility (with its
// signature, checked before anything is kept), the help file, or the zip
// code register (checked and handed back for the import). Nothing is
// written unless every step succeeded.
class DownloadJob : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Utility, Help, Zipcode };
    struct Target
    {
        QString path;     // on the server
        QString fileName; // beside the program; empty for the register
    };
    static Target target(Kind kind);

    struct Settings
    {
        QString server;    // scheme and host
        QString publicKey; // of the update utility, base64
        QString programDir;
        bool allowLoopbackHttp = false;
        static Settings fromInstall(); // Install.ini and the program's folder
    };

    DownloadJob(Kind kind, const Settings &settings, QObject *parent = nullptr);
    Kind kind() const { return m_kind; }
    Downloader &downloader() { return m_get; }
    void start();
    void abort(); // drops the transfer; nothing is written
    bool isRunning() const { return m_get.isRunning() || m_step != Step::Idle; }
    QUrl url(const QString &path) const;
    // The register's entries after succeeded() of a zip code download.
    QList<QVariantMap> zipcodeRows() const { return m_rows; }

signals:
    void succeeded();
    void failed(const QString &error);

private:
    enum class Step { Idle, File, Signature };
    void onBody(const QByteArray &body);
    void onFailed(const QString &error);
    void end(const QString &error);

    Kind m_kind;
    Settings m_settings;
    Downloader m_get;
    Step m_step = Step::Idle;
    QByteArray m_file;
    QList<QVariantMap> m_rows;
};
