#include "SmtpAccount.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"

#include <QRegularExpression>

namespace {
const QString kPort = QStringLiteral("Port");
const QString kSecurity = QStringLiteral("Security"); // "STARTTLS" or "TLS"
const QString kCaFile = QStringLiteral("CaFile");
const QString kSessions = QStringLiteral("Sessions");
} // namespace

QString SmtpAccount::check() const
{
    // The host goes into a URL: only a plain host name or IPv4 address.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    if (!host.match(server).hasMatch())
        return QStringLiteral("SMTP 서버 이름이 올바르지 않습니다.");
    if (port < 1 || port > 65535)
        return QStringLiteral("SMTP 포트는 1부터 65535까지의 숫자로 입력하세요.");
    return QString();
}

QString SmtpAccount::url() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), server)
        .arg(port);
}

SmtpSettings SmtpSettings::load(const QString &programDir)
{
    SmtpSettings s;
    IniFile ini = TamvoIni(programDir);
    if (!ini.exists())
        return s;
    const QString &sec = IniKeys::Smtp;
    s.account.server = ini.readString(sec, QStringLiteral("0"));
    s.account.user = ini.readString(sec, QStringLiteral("1"));
    s.senderName = ini.readString(sec, QStringLiteral("2"));
    s.senderAddress = ini.readString(sec, QStringLiteral("3"));
    s.account.security = ini.readString(sec, kSecurity).compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0
                             ? SmtpAccount::Security::Tls
                             : SmtpAccount::Security::StartTls;
    s.account.port = ini.readInteger(sec, kPort, SmtpAccount::defaultPort(s.account.security));
    s.account.caFile = ini.readString(sec, kCaFile);
    s.account.maxSessions = qBound(1, ini.readInteger(sec, kSessions, 5), 20);
    return s;
}

void SmtpSettings::save(const QString &programDir) const
{
    IniFile ini = TamvoIni(programDir);
    const QString &sec = IniKeys::Smtp;
    ini.writeString(sec, QStringLiteral("0"), account.server);
    ini.writeString(sec, QStringLiteral("1"), account.user);
    ini.writeString(sec, QStringLiteral("2"), senderName);
    ini.writeString(sec, QStringLiteral("3"), senderAddress);
    ini.writeInteger(sec, kPort, account.port);
    ini.writeString(sec, kSecurity,
                    account.security == SmtpAccount::Security::Tls ? QStringLiteral("TLS") : QStringLiteral("STARTTLS"));
    ini.writeString(sec, kCaFile, account.caFile);
    ini.writeInteger(sec, kSessions, account.maxSessions);
}
