#pragma once
#include <QSqlRecord>
#include <QString>

class Database;
class QueryModel;

// The product catalogue (Sangpum): the serials inside product codes, the
// lookups a scanner and the sale entry make, and the name search.
class ProductQueries
{
public:
    explicit ProductQueries(Database &db) : m_db(db) {}

    // The kind of number held under Transaction::lockNumbering while a
    // product code is handed out and written.
    static QString codeNumbering() { return QStringLiteral("SangCode"); }

    // The greatest serial (characters 5 to 9 of SangCode) in text order;
    // empty when no product has one.
    QString greatestSerial();
    // The first product code (in entry order) that carries this serial.
    QString codeWithSerial(const QString &serial);

    // Num of the first product (in entry order) with this barcode or code,
    // letter case ignored; 0 when there is none.
    qint64 findByBarcode(const QString &barcode);
    qint64 findByCode(const QString &code);

    // Every product whose name contains the text, letter case ignored and
    // % _ \ taken as typed, in entry order; captions from the definitions.
    void openNameSearch(QueryModel &model, const QString &text);

    // The product row (every field); empty when Num is gone.
    QSqlRecord product(qint64 num);
    // The product picker: every product whose code (or name, byName)
    // contains the text, letter case ignored and % _ \\ taken as typed, all
    // of them for an empty text; ordered by that field.
    void openPicker(QueryModel &model, const QString &text, bool byName);

private:
    Database &m_db;
};
