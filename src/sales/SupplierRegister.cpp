/*
 * Generates four-digit supplier codes and saves supplier rows, giving a new row its code inside
 * the saving transaction under the supplier-code numbering lock.
 */
#include "SupplierRegister.h"
#include "PostRow.h"
#include "data/Database.h"
#include "data/RegisterQueries.h"
#include "data/RowEditor.h"

QString SupplierRegister::nextCode()
{
    const std::optional<QString> last = RegisterQueries(m_db).lastSupplierCode();
    // A last code of "0041" gives "0042"; a last code of "9999" throws rather than growing a fifth
    // digit.
    if (!last)
        return QStringLiteral("0001");
    bool ok = false;
    const int n = last->trimmed().toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("새 거래처 코드를 만들 수 없습니다.\r\r마지막 거래처 코드 '%1'이(가) 숫자가 아닙니다.").arg(*last));
    if (n + 1 > 9999)
        throw DbError(QStringLiteral("새 거래처 코드를 만들 수 없습니다.\r\r거래처 코드가 9999까지 모두 쓰였습니다."));
    return QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
}

Outcome SupplierRegister::save(RowEditor &supplier)
{
    if (supplier.text(QStringLiteral("Sangho")).trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("상호를 입력하세요."));
    return PostRow(m_db, supplier, [&](Transaction &tx) {
        // Edited rows keep their code; only an inserted row is given one here, replacing whatever
        // code it was prepared with.
        if (!supplier.isInserting())
            return Outcome::done();
        tx.lockNumbering(RegisterQueries::supplierCodeNumbering());
        supplier.setValue(QStringLiteral("Code"), nextCode());
        return Outcome::done();
    });
}
