#include "GatewaySettings.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kSection = QStringLiteral("Xroshot");
}

GatewaySettings GatewaySettings::read(const QString &installIni)
{
    IniFile ini(installIni);
    GatewaySettings s;
    s.baseAddress = ini.readString(kSection, QStringLiteral("BaseAddress")).trimmed();
    while (s.baseAddress.endsWith(QLatin1Char('/')))
        s.baseAddress.chop(1);
    s.domain = ini.readString(kSection, QStringLiteral("Domain")).trimmed();
    s.serviceCode = ini.readString(kSection, QStringLiteral("ServiceCode")).trimmed();
    s.partnerCode = ini.readString(kSection, QStringLiteral("PartnerCode")).trimmed();
    s.caFile = ini.readString(kSection, QStringLiteral("CaFile")).trimmed();
    if (!s.caFile.isEmpty() && QUrl(s.caFile).isRelative() && !s.caFile.startsWith(QLatin1Char('/')))
        s.caFile = AppPaths::shipped(s.caFile);
    return s;
}

GatewaySettings GatewaySettings::fromInstall()
{
    return read(AppPaths::shipped(QStringLiteral("Install.ini")));
}

QString GatewaySettings::problem() const
{
    const QUrl url(baseAddress);
    if (baseAddress.isEmpty())
        return QStringLiteral("문자 발송 서비스가 설정되어 있지 않습니다.\r"
                              "기초설정의 '문자 발송 설정'에서 제공업체를 고르거나, 설치 설정(Install.ini)의 [Xroshot]에 "
                              "게이트웨이 주소를 넣으세요.");
    // The password travels to this address: never over plain HTTP.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("설치 설정(Install.ini)의 크로샷 주소(BaseAddress)는 https:// 로 시작해야 합니다.");
    if (domain.isEmpty())
        return QStringLiteral("설치 설정(Install.ini)에 크로샷 도메인(Domain)이 없습니다.");
    static const QRegularExpression svc(QStringLiteral("^\\d{12}$"));
    if (!svc.match(serviceCode).hasMatch())
        return QStringLiteral("설치 설정(Install.ini)의 서비스 코드(ServiceCode)는 숫자 12자리여야 합니다.");
    static const QRegularExpression partner(QStringLiteral("^\\d{8}$"));
    if (!partner.match(partnerCode).hasMatch())
        return QStringLiteral("설치 설정(Install.ini)의 제휴 코드(PartnerCode)는 숫자 8자리여야 합니다.");
    return QString();
}
