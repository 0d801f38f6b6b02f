#pragma once
#include <QString>
#include <QVariantList>

class Database;

// The rules of the product catalogue that are not tied to one entry: product
// codes, in-house EAN-13 barcodes, barcode lookup and the name search.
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

    qint64 findBarcode(const QString &barcode); // Num of the product, 0 when none
    qint64 findCode(const QString &productCode); // Num of the product, 0 when none

    // Every product whose name contains the text, in table order. The text is
    // bound as a parameter and matched literally (% and _ are not wildcards).
    static QString searchSql();
    static QVariantList searchParams(const QString &name);

private:
    Database &m_db;
};
