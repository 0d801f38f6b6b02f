#include "ProductCatalog.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/ProductQueries.h"

namespace {
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

QString ProductCatalog::nextProductCode(const QString &supplierCode)
{
    ProductQueries products(m_db);
    const QString greatest = products.greatestSerial();
    int serial = 1;
    if (!greatest.isEmpty()) {
        const QString digits = RightStr(greatest, 5);
        if (!allDigits(digits)) {
            const QString code = products.codeWithSerial(greatest);
            throw DbError(QStringLiteral("새 상품코드를 만들 수 없습니다.\r\r상품코드 '%1'의 5~9번째 글자가 숫자 다섯 자리가 아니어서 "
                                         "일련번호를 읽을 수 없습니다.\r이 상품의 입고처 코드를 확인하세요.")
                              .arg(code));
        }
        serial = digits.toInt() + 1;
        if (serial > 99999)
            throw DbError(QStringLiteral("새 상품코드를 만들 수 없습니다.\r\r상품코드 일련번호가 99999까지 모두 쓰였습니다."));
    }
    return supplierCode + QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
}

int ProductCatalog::ean13CheckDigit(const QString &data)
{
    if (data.size() != 12 || !allDigits(data))
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int digit = data[11 - i].digitValue();
        sum += digit * (i % 2 == 0 ? 3 : 1);
    }
    return sum % 10 == 0 ? 0 : 10 - sum % 10;
}

QString ProductCatalog::inHouseBarcode(const QString &productCode)
{
    const QString data = QStringLiteral("880") + productCode;
    const int check = ean13CheckDigit(data);
    return check < 0 ? QString() : data + QString::number(check);
}

qint64 ProductCatalog::findBarcode(const QString &barcode)
{
    return ProductQueries(m_db).findByBarcode(barcode);
}

qint64 ProductCatalog::findCode(const QString &productCode)
{
    return ProductQueries(m_db).findByCode(productCode);
}
