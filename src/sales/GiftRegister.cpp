#include "GiftRegister.h"
#include "PostRow.h"
#include "data/Database.h"
#include "data/RegisterQueries.h"
#include "data/RowEditor.h"

QString GiftRegister::nextCode()
{
    const QString greatest = RegisterQueries(m_db).greatestGiftCode().trimmed();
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

Outcome GiftRegister::save(RowEditor &gift)
{
    if (gift.text(QStringLiteral("SaunName")).trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("사은품명을 입력하세요."));
    return PostRow(m_db, gift, [&](Transaction &tx) {
        if (!gift.isInserting())
            return Outcome::done();
        tx.lockNumbering(RegisterQueries::giftCodeNumbering());
        gift.setValue(QStringLiteral("SaunCode"), nextCode());
        return Outcome::done();
    });
}
