#include "DownloadJob.h"
#include "HolidayUpdate.h"
#include "Minisign.h"
#include "UpdateUtility.h"
#include "ZipcodeImport.h"
#include "common/AppPaths.h"
#include "users/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

DownloadJob::Target DownloadJob::target(Kind kind)
{
    switch (kind) {
    case Kind::Utility:
        return {QStringLiteral("/upfile/tamvoutil.exe"), UpdateUtility::fileName()};
    case Kind::Help:
        return {QStringLiteral("/help/tamvo.chm"), QStringLiteral("tamvo.chm")};
    case Kind::Holidays:
        return {QStringLiteral("/holidays/holidays.json"), HolidayUpdate::fileName()};
    case Kind::Zipcode:
        break;
    }
    return {QStringLiteral("/zipcode/Zipcode.tsv"), QString()};
}

QString DownloadJob::Target::signedName() const
{
    return QFileInfo(path).fileName();
}

DownloadJob::Settings DownloadJob::Settings::fromInstall()
{
    Settings s;
    s.server = InstallSettings::downloadServer();
    s.publicKey = InstallSettings::updatePublicKey();
    s.caFile = InstallSettings::downloadCaFile();
    s.programDir = AppPaths::programDir();
    return s;
}

static QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Where the signature of the installed file is kept, so its version is
// known to the next download.
static QString storedSignaturePath(const DownloadJob::Target &t, const DownloadJob::Settings &s)
{
    const QString name = t.fileName.isEmpty() ? t.signedName() : t.fileName;
    return QDir(s.programDir).filePath(name + QStringLiteral(".minisig"));
}

QString DownloadJob::installedVersion(const Target &t, const Settings &settings)
{
    QString comment;
    if (!Minisign::verifyComment(readAll(storedSignaturePath(t, settings)), settings.publicKey, &comment).isEmpty())
        return {};
    const ReleaseStamp st = ReleaseStamp::parse(comment);
    return st.file == t.signedName() ? st.version : QString();
}

QString DownloadJob::check(const Target &t, const QByteArray &file, const QByteArray &minisig,
                           const Settings &settings, ReleaseStamp *stamp)
{
    if (!settings.isConfigured())
        return notConfiguredText();
    // The trusted comment first: a wrong key or a forged comment says so
    // before anything is read from the comment.
    QString comment;
    if (QString e = Minisign::verifyComment(minisig, settings.publicKey, &comment); !e.isEmpty())
        return e;
    const ReleaseStamp st = ReleaseStamp::parse(comment);
    if (!st.isValid())
        return QStringLiteral("서명에 파일 이름과 버전이 없어 받은 파일을 믿을 수 없습니다.");
    if (st.file != t.signedName())
        return QStringLiteral("서명은 %1 파일의 것이라 %2 파일로 받을 수 없습니다.").arg(st.file, t.signedName());
    if (st.size >= 0 && st.size != file.size())
        return file.size() < st.size
                   ? QStringLiteral("받은 파일이 잘렸습니다 (%1 / %2 바이트). 다시 받아 주십시오.").arg(file.size()).arg(st.size)
                   : QStringLiteral("받은 파일의 크기(%1 바이트)가 서명(%2 바이트)과 다릅니다.").arg(file.size()).arg(st.size);
    if (QString e = Minisign::verify(file, minisig, settings.publicKey); !e.isEmpty())
        return e;
    const QString installed = installedVersion(t, settings);
    if (!installed.isEmpty() && ReleaseStamp::compareVersions(st.version, installed) < 0)
        return QStringLiteral("받은 %1 의 버전 %2 은(는) 설치된 버전 %3 보다 오래되어 설치하지 않았습니다.")
            .arg(st.file, st.version, installed);
    if (stamp)
        *stamp = st;
    return {};
}

DownloadJob::DownloadJob(Kind kind, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_settings(settings)
{
    m_get.setAllowLoopbackHttp(settings.allowLoopbackHttp);
    m_get.setCaFile(settings.caFile);
    connect(&m_get, &Downloader::finished, this, &DownloadJob::onBody);
    connect(&m_get, &Downloader::failed, this, &DownloadJob::onFailed);
}

QUrl DownloadJob::url(const QString &path) const
{
    QUrl u(m_settings.server.trimmed());
    u.setPath(u.path().endsWith(QLatin1Char('/')) ? u.path().chopped(1) + path : u.path() + path);
    return u;
}

void DownloadJob::start()
{
    if (isRunning())
        return;
    m_file.clear();
    m_signature.clear();
    m_rows.clear();
    if (!m_settings.isConfigured()) {
        QTimer::singleShot(0, this, [this] { emit failed(notConfiguredText()); });
        return;
    }
    m_step = Step::File;
    m_get.start(url(target(m_kind).path));
}

void DownloadJob::abort()
{
    m_get.abort();
    m_file.clear();
    m_signature.clear();
    m_step = Step::Idle;
}

void DownloadJob::onBody(const QByteArray &body)
{
    const Target t = target(m_kind);
    if (m_step == Step::File) {
        // The file waits in memory until its signature has been checked.
        m_file = body;
        m_step = Step::Signature;
        m_get.start(url(t.path + QStringLiteral(".minisig")));
        return;
    }
    const QByteArray file = m_file;
    m_file.clear();
    m_signature = body;
    if (QString e = check(t, file, body, m_settings); !e.isEmpty())
        return end(e);
    const QString sigPath = storedSignaturePath(t, m_settings);
    switch (m_kind) {
    case Kind::Utility:
        return end(UpdateUtility::store(m_settings.programDir, file, body, m_settings.publicKey));
    case Kind::Zipcode: {
        ZipcodeImport::Parsed p = ZipcodeImport::parse(file);
        if (!p.error.isEmpty())
            return end(p.error);
        m_rows = p.rows;
        return end(SaveWhole(sigPath, body));
    }
    case Kind::Holidays:
        return end(HolidayUpdate::install(m_settings.programDir, m_settings.publicKey, file, body));
    case Kind::Help:
        break;
    }
    // The file before its signature: should the signature not land, the
    // next download simply knows no installed version.
    QString e = SaveWhole(QDir(m_settings.programDir).filePath(t.fileName), file);
    if (e.isEmpty())
        e = SaveWhole(sigPath, body);
    end(e);
}

void DownloadJob::onFailed(const QString &error)
{
    m_file.clear();
    end(error);
}

void DownloadJob::end(const QString &error)
{
    m_step = Step::Idle;
    if (error.isEmpty())
        emit succeeded();
    else
        emit failed(error);
}
