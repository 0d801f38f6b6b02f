#include "UpdateUtility.h"
#include "Minisign.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

QString UpdateUtility::fileName()
{
    return QStringLiteral("tamvoutil.exe");
}

QString UpdateUtility::signatureName()
{
    return QStringLiteral("tamvoutil.exe.minisig");
}

bool UpdateUtility::verify(const QByteArray &file, const QByteArray &signature, const QString &publicKeyBase64)
{
    if (file.isEmpty())
        return false;
    QString comment;
    if (!Minisign::verify(file, signature, publicKeyBase64, &comment).isEmpty())
        return false;
    return ReleaseStamp::parse(comment).file == fileName();
}

static QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool UpdateUtility::isTrusted(const QString &programDir, const QString &publicKeyBase64)
{
    const QDir dir(programDir);
    return verify(readAll(dir.filePath(fileName())), readAll(dir.filePath(signatureName())), publicKeyBase64);
}

QString UpdateUtility::store(const QString &programDir, const QByteArray &file, const QByteArray &signature,
                             const QString &publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return QStringLiteral("서명을 확인할 공개키가 Install.ini 에 없습니다.");
    if (!verify(file, signature, publicKeyBase64))
        return QStringLiteral("받은 유틸리티의 서명이 맞지 않아 버렸습니다.");
    const QDir dir(programDir);
    // The signature first: should the utility fail to land, the old utility
    // no longer matches it and is not started.
    QString err = SaveWhole(dir.filePath(signatureName()), signature);
    if (err.isEmpty())
        err = SaveWhole(dir.filePath(fileName()), file);
    if (!err.isEmpty())
        return err;
    QFile::setPermissions(dir.filePath(fileName()),
                          QFile::permissions(dir.filePath(fileName())) | QFile::ExeOwner | QFile::ExeUser);
    return {};
}

bool UpdateUtility::start(const QString &programDir, const QString &publicKeyBase64)
{
    if (!isTrusted(programDir, publicKeyBase64))
        return false;
    return QProcess::startDetached(QDir(programDir).filePath(fileName()), {}, programDir);
}

QString SaveWhole(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 파일을 쓸 수 없습니다: %2").arg(QDir::toNativeSeparators(path), f.errorString());
    if (f.write(data) != data.size()) {
        const QString e = f.errorString();
        f.cancelWriting();
        return QStringLiteral("%1 파일을 쓸 수 없습니다: %2").arg(QDir::toNativeSeparators(path), e);
    }
    if (!f.commit())
        return QStringLiteral("%1 파일을 쓸 수 없습니다: %2").arg(QDir::toNativeSeparators(path), f.errorString());
    return {};
}
