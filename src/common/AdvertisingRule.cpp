#include "AdvertisingRule.h"

namespace {
QString digits(const QString &s)
{
    QString r;
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}

QString htmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}
} // namespace

AdvertisingRule::Consent AdvertisingRule::consentOf(const QString &dmyn, const QDate &lastPurchase, const QDate &today)
{
    const QString v = dmyn.trimmed();
    if (v == QStringLiteral("거부"))
        return Consent::Refused; // 제50조제2항: a refusal wins over everything
    if (v == QStringLiteral("허용"))
        return Consent::Agreed;
    // Blank (or anything else) is no consent; the sale exception still holds.
    if (lastPurchase.isValid() && lastPurchase <= today && lastPurchase >= today.addMonths(-kRecentMonths))
        return Consent::RecentBuyer;
    return Consent::NoConsent;
}

QString AdvertisingRule::missingShopDetails(const Shop &shop)
{
    if (shop.name.trimmed().isEmpty())
        return QStringLiteral("광고 메세지에는 보내는 가게의 이름을 적어야 합니다(정보통신망법 제50조제4항).\r"
                              "사용자 정보 화면에서 상호를 입력하세요.");
    if (shop.optOut.trimmed().isEmpty())
        return QStringLiteral("광고 메세지에는 무료 수신거부 방법을 적어야 합니다(정보통신망법 제50조제4항).\r"
                              "기초설정의 '무료수신거부'에 080 번호 등을 입력하세요.");
    return QString();
}

QString AdvertisingRule::composeText(const QString &body, Purpose purpose, const Shop &shop, const QString &senderNumber)
{
    if (purpose == Purpose::Information)
        return body;
    QString head = kPrefix + shop.name.trimmed();
    const QString contact = shop.contact.trimmed();
    // 시행령 제62조: the contact may be left out where the number the text
    // comes from is that contact.
    if (!contact.isEmpty() && digits(contact) != digits(senderNumber))
        head += QLatin1Char(' ') + contact;
    return head + QLatin1Char('\n') + body + QLatin1Char('\n') + shop.optOut.trimmed();
}

QString AdvertisingRule::subjectForEmail(const QString &subject, Purpose purpose)
{
    if (purpose == Purpose::Information || subject.startsWith(kPrefix))
        return subject;
    return kPrefix + subject;
}

QString AdvertisingRule::emailFooter(const Shop &shop, bool html)
{
    const QString sender = shop.contact.trimmed().isEmpty()
                               ? QStringLiteral("보낸 곳: %1").arg(shop.name.trimmed())
                               : QStringLiteral("보낸 곳: %1 (연락처 %2)").arg(shop.name.trimmed(), shop.contact.trimmed());
    const QString refuse = QStringLiteral("수신을 원하지 않으시면 %1 (무료)로 알려 주세요.").arg(shop.optOut.trimmed());
    if (html)
        return QStringLiteral("<hr><p>%1<br>%2</p>").arg(htmlEscaped(sender), htmlEscaped(refuse));
    return QStringLiteral("\n\n----\n%1\n%2").arg(sender, refuse);
}

bool AdvertisingRule::isNightTime(const QDateTime &delivery)
{
    const int h = delivery.time().hour();
    return h >= 21 || h < 8;
}

QString AdvertisingRule::nightRefusal(const QDateTime &delivery, Channel channel)
{
    if (channel == Channel::Email || !isNightTime(delivery))
        return QString();
    return QStringLiteral("광고 문자는 오후 9시부터 다음 날 오전 8시까지 보낼 수 없습니다.\r"
                          "(정보통신망법 제50조제3항: 이 시간의 광고는 받는 분의 별도 동의가 필요합니다)\r\r"
                          "받는 시각: %1\r예약발송으로 오전 8시 이후를 지정하세요.")
        .arg(delivery.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString AdvertisingRule::leftOutText(int refused, int noConsent)
{
    if (refused + noConsent == 0)
        return QString();
    QStringList parts;
    if (noConsent > 0)
        parts << QStringLiteral("수신 동의 없음 %1명").arg(noConsent);
    if (refused > 0)
        parts << QStringLiteral("수신 거부 %1명").arg(refused);
    return QStringLiteral("광고 제외 %1명 (%2)").arg(refused + noConsent).arg(parts.join(QStringLiteral(", ")));
}
