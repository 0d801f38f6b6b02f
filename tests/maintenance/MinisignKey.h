#pragma once
// A throw-away minisign key pair (no password) and signing through the real
// minisign command, as scripts/publish-release.sh signs.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

struct MinisignKey
{
    QTemporaryDir dir;
    QString secret, publicLine;
    MinisignKey()
    {
        secret = dir.filePath("minisign.key");
        const QString pub = dir.filePath("minisign.pub");
        QString out;
        if (!run({"-G", "-W", "-p", pub, "-s", secret}, &out))
            qFatal("minisign -G failed: %s", qPrintable(out));
        QFile f(pub);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no minisign.pub");
        publicLine = QString::fromLatin1(f.readAll().split('\n').value(1)).trimmed();
    }
    static bool run(const QStringList &args, QString *output = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("minisign"), args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }
    // Writes FILE.minisig; extra arguments such as "-l" (legacy) go along.
    bool sign(const QString &file, const QString &trusted, const QStringList &extra = {}) const
    {
        QString out;
        const bool ok = run(QStringList{"-S", "-s", secret, "-m", file, "-x", file + ".minisig", "-t", trusted} + extra, &out);
        if (!ok)
            qWarning("minisign -S failed: %s", qPrintable(out));
        return ok;
    }
    // The .minisig text of DATA signed as NAME.
    QByteArray signature(const QByteArray &data, const QString &name, const QString &version = QStringLiteral("1")) const
    {
        QTemporaryDir tmp;
        const QString f = tmp.filePath(QStringLiteral("file"));
        QFile out(f);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(data);
        out.close();
        if (!sign(f, QStringLiteral("file:%1 version:%2 size:%3").arg(name, version).arg(data.size())))
            return {};
        QFile sig(f + QStringLiteral(".minisig"));
        return sig.open(QIODevice::ReadOnly) ? sig.readAll() : QByteArray();
    }
};
