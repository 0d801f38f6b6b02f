#include "OperatorPages.h"

#include <QUrlQuery>

QUrl OperatorPageUrl(const GatewaySettings &s, OperatorPage page, const QString &userId, QString *error)
{
    QString path;
    switch (page) {
    case OperatorPage::Register: path = QStringLiteral("/monocom/htm/register/default.jsp"); break;
    case OperatorPage::Member: path = QStringLiteral("/monocom/htm/member/"); break;
    case OperatorPage::Result: path = QStringLiteral("/monocom/htm/result/"); break;
    case OperatorPage::Charge: path = QStringLiteral("/monocom/htm/charge/"); break;
    }
    if (page != OperatorPage::Register && userId.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("아이디를 입력하세요");
        return QUrl();
    }
    QUrl url(s.baseAddress + path);
    if (url.scheme() != QLatin1String("https")) {
        if (error)
            *error = QStringLiteral("설치 설정(Install.ini)의 크로샷 주소(BaseAddress)는 https:// 로 시작해야 합니다.");
        return QUrl();
    }
    QUrlQuery q;
    auto add = [&q](const QString &key, const QString &value) {
        // Everything but unreserved characters is percent-encoded, '+' and '&' included.
        q.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("code"), s.partnerCode);
    if (page != OperatorPage::Register) {
        add(QStringLiteral("userid"), userId.trimmed());
        add(QStringLiteral("domain"), s.domain);
    }
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}
