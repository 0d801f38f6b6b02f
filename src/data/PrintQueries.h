#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

class Database;

// What printed paper reads: a posted transaction by its number and the
// shop's own details.
class PrintQueries
{
public:
    explicit PrintQueries(Database &db) : m_db(db) {}

    // The sale or return row (Pay) of the transaction number; nothing when
    // there is none.
    std::optional<QSqlRecord> transaction(const QString &salesCode);
    // The one business-details row (User); an empty record when none yet.
    QSqlRecord shop();
    // The barcode label buffer (Barcode) emptied and filled with these rows
    // (Barcode, SangpumName, Danga), then read back in entry order; all in
    // one transaction, so counters printing at once each read their own.
    QList<QSqlRecord> refillBarcodeLabels(const QList<QVariantMap> &rows);

private:
    Database &m_db;
};
