#pragma once
#include "Downloader.h"
#include "Minisign.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

// One download of a dialog, start to end: the update utility, the help
// file, the zip code register (handed back for the import) or the holiday
// update. Every file comes with its minisign signature (<path>.minisig),
// whose trusted comment names the file, its version and size; the file is
// kept only when the signature holds against the key set at build, names
// this file and is not older than the one installed. Nothing is written
// unless every step succeeded, and files land whole (written beside, then
// renamed).
class DownloadJob : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Utility, Help, Zipcode, Holidays };
    struct Target
    {
        QString path;     // on the server
        QString fileName; // beside the program; empty for the register
        QString signedName() const; // the name the trusted comment must carry
    };
    static Target target(Kind kind);

    struct Settings
    {
        QString server;    // scheme and host
        QString publicKey; // minisign public key, the base64 line
        QString programDir;
        QString caFile;    // extra trusted certificates (PEM), empty: the system's
        bool allowLoopbackHttp = false;
        bool isConfigured() const { return !server.trimmed().isEmpty() && !publicKey.trimmed().isEmpty(); }
        static Settings fromInstall(); // Install.ini and the program's folder
    };
    static QString notConfiguredText() { return QStringLiteral("다운로드가 설정되지 않았습니다."); }

    // The checks of a fetched file and its signature against the key, the
    // expected name and the installed version; an empty text when it may
    // be installed. The stamp read from the signature is handed back.
    static QString check(const Target &t, const QByteArray &file, const QByteArray &minisig,
                         const Settings &settings, ReleaseStamp *stamp = nullptr);
    // The version of an installed file, from its stored signature; empty
    // when there is none that holds.
    static QString installedVersion(const Target &t, const Settings &settings);

    DownloadJob(Kind kind, const Settings &settings, QObject *parent = nullptr);
    Kind kind() const { return m_kind; }
    const Settings &settings() const { return m_settings; }
    // The small signature after the file: not worth a progress bar.
    bool fetchingSignature() const { return m_step == Step::Signature; }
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
    QByteArray m_signature;
};
