#pragma once
#include <QString>

class Database;

// The rules of the product catalogue that are not tied to one entry: product
// codes, in-house EAN-13 barcodes and the barcode lookup. The name search
// is ProductQueries::openNameSearch.
class ProductCatalog
{
public:
    explicit ProductCatalog(Database &db) : m_db(db) {}

    // The supplier code followed by the next five-digit serial; serials run
    // over all products of all suppliers. Throws DbError with a Korean message
    // when the greatest serial so far is not five digits, or is 99999.
    QString nextProductCode(const QString &supplierCode);

    // The EAN-13 check digit of 12 digits (rightmost weighed 3, then 1, ...);
    // -1 when the text is not 12 digits.
    static int ean13CheckDigit(const QString &data);
    // "880" + the product code + its check digit; empty when the code is not 9 digits.
    static QString inHouseBarcode(const QString &productCode);

    // Num of the product, letter case ignored; 0 when none.
    qint64 findBarcode(const QString &barcode);
    qint64 findCode(const QString &productCode);

private:
    Database &m_db;
};
