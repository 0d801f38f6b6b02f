#include "SupplierRegister.h"
#include "data/Database.h"

QString SupplierRegister::nextCode()
{
    // The last row in code order, as the list reads it (index ICode, then Num).
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT \"Code\" FROM \"Company\" ORDER BY \"Code\" COLLATE NOCASE DESC, \"Num\" DESC LIMIT 1"));
    if (!q.next())
        return QStringLiteral("0001");
    const QString last = q.value(0).toString();
    bool ok = false;
    const int n = last.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("새 거래처 코드를 만들 수 없습니다.\r\r마지막 거래처 코드 '%1'이(가) 숫자가 아닙니다.").arg(last));
    if (n + 1 > 9999)
        throw DbError(QStringLiteral("새 거래처 코드를 만들 수 없습니다.\r\r거래처 코드가 9999까지 모두 쓰였습니다."));
    return QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}
