#pragma once
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace imp {

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// A workbook written part by part, to show what a reader must cope with
// that the usual writers do not produce.
inline bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &p : parts) {
        zip_source_t *src = zip_source_buffer(z, qstrdup(p.second.constData()), zip_uint64_t(p.second.size()), 1);
        if (!src || zip_file_add(z, p.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// Runs python3 (the system one, where Debian's openpyxl lives) with a script.
inline bool runPython(const QString &script, const QStringList &args, QByteArray *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output = p.readAll();
    return ok;
}

// LibreOffice headless with a private profile: converts a UTF-8 CSV to
// `format` (xlsx, xls) in outDir. Empty when soffice is missing.
inline QString officeConvert(const QString &csv, const QString &format, const QString &outDir, QByteArray *log)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return QString();
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    // Field separator 44 (,), text delimiter 34 ("), character set 76 (UTF-8).
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                  QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                  QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, csv});
    office.waitForFinished(300000);
    *log = office.readAll();
    const QString base = csv.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    return outDir + QLatin1Char('/') + base + QLatin1Char('.') + format;
}

} // namespace imp
