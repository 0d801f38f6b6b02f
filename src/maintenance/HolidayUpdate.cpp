#include "HolidayUpdate.h"
#include "Minisign.h"
#include "UpdateUtility.h"
#include "calendar/HolidayFile.h"

#include <QDir>
#include <QFile>

QString HolidayUpdate::fileName()
{
    return QStringLiteral("holidays.json");
}

namespace {
// The file's own checks: its signature, the name and version it carries.
QString checked(const QByteArray &file, const QByteArray &minisig, const QString &publicKey, HolidayFile::Parsed *out)
{
    QString comment;
    if (QString e = Minisign::verify(file, minisig, publicKey, &comment); !e.isEmpty())
        return e;
    const ReleaseStamp st = ReleaseStamp::parse(comment);
    if (st.file != HolidayUpdate::fileName())
        return QStringLiteral("서명이 공휴일 파일의 것이 아닙니다.");
    *out = HolidayFile::parse(file);
    if (!out->error.isEmpty())
        return out->error;
    if (out->version != st.version)
        return QStringLiteral("공휴일 파일의 버전(%1)이 서명의 버전(%2)과 다릅니다.").arg(out->version, st.version);
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QString HolidayUpdate::install(const QString &programDir, const QString &publicKey, const QByteArray &file,
                               const QByteArray &minisig)
{
    HolidayFile::Parsed p;
    if (QString e = checked(file, minisig, publicKey, &p); !e.isEmpty())
        return e;
    const QDir dir(programDir);
    // The file first: until its signature follows, the pair does not hold
    // and the built-in rules are used.
    QString e = SaveWhole(dir.filePath(fileName()), file);
    if (e.isEmpty())
        e = SaveWhole(dir.filePath(fileName() + QStringLiteral(".minisig")), minisig);
    if (!e.isEmpty())
        return e;
    LegalHolidays::setUpdate(p.data);
    return {};
}

QString HolidayUpdate::loadInstalled(const QString &programDir, const QString &publicKey)
{
    const QDir dir(programDir);
    const QByteArray file = readAll(dir.filePath(fileName()));
    LegalHolidays::setUpdate({});
    if (file.isEmpty())
        return {};
    HolidayFile::Parsed p;
    if (QString e = checked(file, readAll(dir.filePath(fileName() + QStringLiteral(".minisig"))), publicKey, &p);
        !e.isEmpty())
        return QStringLiteral("설치된 공휴일 파일을 쓰지 않습니다: ") + e;
    LegalHolidays::setUpdate(p.data);
    return {};
}
