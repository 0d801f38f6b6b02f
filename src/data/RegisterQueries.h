#pragma once
#include <QString>
#include <optional>

class Database;
class QueryModel;

// The small registers: suppliers (Company) and gifts (Saunpum).
class RegisterQueries
{
public:
    explicit RegisterQueries(Database &db) : m_db(db) {}

    // Kinds of number held under Transaction::lockNumbering while a code is
    // handed out and written.
    static QString supplierCodeNumbering() { return QStringLiteral("Company.Code"); }
    static QString giftCodeNumbering() { return QStringLiteral("Saunpum.SaunCode"); }

    // The code of the last supplier in code order (letter case ignored, then
    // entry order), as the list reads it: empty text for a supplier without a
    // code, which sorts first; nothing when there is no supplier.
    std::optional<QString> lastSupplierCode();
    // The trade name of the first supplier with this code (letter case
    // ignored); empty when there is none.
    QString supplierName(const QString &code);
    bool supplierExists(const QString &code); // letter case ignored
    // Suppliers by trade name for the picker: columns "코드" and "상호".
    void openSuppliersByName(QueryModel &model);

    // The greatest gift code in text order; empty when there is none.
    QString greatestGiftCode();

private:
    Database &m_db;
};
