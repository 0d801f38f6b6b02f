#include "GiftRegister.h"
#include "data/Database.h"

QString GiftRegister::nextCode()
{
    const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX(\"SaunCode\") FROM \"Saunpum\""));
    const QString greatest = max.toString().trimmed();
    int next = 1;
    if (!greatest.isEmpty()) {
        bool ok = false;
        next = greatest.toInt(&ok) + 1;
        if (!ok)
            throw DbError(QStringLiteral("새 사은품 코드를 만들 수 없습니다.\r\r가장 큰 사은품 코드 '%1'이(가) 숫자가 아닙니다.").arg(greatest));
    }
    if (next > 999999)
        throw DbError(QStringLiteral("새 사은품 코드를 만들 수 없습니다.\r\r사은품 코드가 999999까지 모두 쓰였습니다."));
    return QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}
