#pragma once
#include "Outcome.h"

#include <QVariantMap>

class Database;

// Writes one register row by its `Num`: a new row (num 0) is inserted and
// num set to it, an existing one updated. Values are checked by the database
// layer (CP949 sizes, numbers), so a bad value is refused with its message.
class RowStore
{
public:
    explicit RowStore(Database &db) : m_db(db) {}

    Outcome save(const QString &table, qint64 &num, const QVariantMap &values);
    Outcome remove(const QString &table, qint64 num);
    QVariantMap load(const QString &table, qint64 num, const QStringList &fields); // empty when gone

private:
    Database &m_db;
};
