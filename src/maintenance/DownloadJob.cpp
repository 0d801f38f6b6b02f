#include "DownloadJob.h"
#include "UpdateUtility.h"
#include "ZipcodeImport.h"
#include "common/AppPaths.h"
#include "users/InstallSettings.h"

#include <QDir>
#include <QTimer>

DownloadJob::Target DownloadJob::target(Kind kind)
{
    switch (kind) {
    case Kind::Utility:
        return {QStringLiteral("/upfile/tamvoutil.exe"), UpdateUtility::fileName()};
    case Kind::Help:
        return {QStringLiteral("/help/tamvo.chm"), QStringLiteral("tamvo.chm")};
    case Kind::Zipcode:
        break;
    }
    return {QStringLiteral("/zipcode/Zipcode.tsv"), QString()};
}

DownloadJob::Settings DownloadJob::Settings::fromInstall()
{
    Settings s;
    s.server = InstallSettings::downloadServer();
    s.publicKey = InstallSettings::updatePublicKey();
    s.programDir = AppPaths::programDir();
    return s;
}

DownloadJob::DownloadJob(Kind kind, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_settings(settings)
{
    m_get.setAllowLoopbackHttp(settings.allowLoopbackHttp);
    connect(&m_get, &Downloader::finished, this, &DownloadJob::onBody);
    connect(&m_get, &Downloader::failed, this, &DownloadJob::onFailed);
}

QUrl DownloadJob::url(const QString &path) const
{
    QUrl u(m_settings.server.trimmed());
    u.setPath(path);
    return u;
}

void DownloadJob::start()
{
    if (isRunning())
        return;
    m_file.clear();
    m_rows.clear();
    if (m_settings.server.trimmed().isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit failed(QStringLiteral("다운로드 서버 주소가 Install.ini 에 없습니다.")); });
        return;
    }
    m_step = Step::File;
    m_get.start(url(target(m_kind).path));
}

void DownloadJob::abort()
{
    m_get.abort();
    m_file.clear();
    m_step = Step::Idle;
}

void DownloadJob::onBody(const QByteArray &body)
{
    const Target t = target(m_kind);
    if (m_step == Step::File && m_kind == Kind::Utility) {
        // The utility waits in memory until its signature has been checked.
        m_file = body;
        m_step = Step::Signature;
        m_get.start(url(t.path + QStringLiteral(".sig")));
        return;
    }
    if (m_step == Step::Signature) {
        const QByteArray file = m_file;
        m_file.clear();
        return end(UpdateUtility::store(m_settings.programDir, file, body, m_settings.publicKey));
    }
    if (m_kind == Kind::Zipcode) {
        ZipcodeImport::Parsed p = ZipcodeImport::parse(body);
        if (p.error.isEmpty())
            m_rows = p.rows;
        return end(p.error);
    }
    end(SaveWhole(QDir(m_settings.programDir).filePath(t.fileName), body));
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
