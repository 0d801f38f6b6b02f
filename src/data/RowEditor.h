#pragma once
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>

class Database;

// The one way to edit a table row, for every screen and register.
// One table row in insert or edit state. A screen puts a row here, an entry
// dialog changes its values, and post() writes it: an insert the first time,
// afterwards an update of the fields that changed. Nothing reaches the table
// before post(), so dropping the buffer is a cancel.
class RowEditor
{
public:
    RowEditor() = default;
    static RowEditor forInsert(const QString &table, const QVariantMap &values);
    static RowEditor forEdit(const QString &table, const QSqlRecord &row);
    // Reads the row with this key; an empty buffer when there is none.
    static RowEditor load(Database &db, const QString &table, qint64 key);
    // Deletes the row with this key; throws DbError.
    static void remove(Database &db, const QString &table, qint64 key);

    QString table() const { return m_table; }
    bool isValid() const { return !m_table.isEmpty(); }
    bool isInserting() const { return m_key == 0; }
    qint64 key() const { return m_key; } // 0 until an insert is posted

    QVariant value(const QString &field) const;
    QString text(const QString &field) const { return value(field).toString(); }
    void setValue(const QString &field, const QVariant &v);
    QVariantMap values() const { return m_values; }
    bool isModified() const;

    // Throws DbError with the Korean message for an over-long text, a
    // character CP949 lacks or a non-number in a numeric field; nothing is
    // written. An edited row is checked in the fields that changed.
    void check() const;
    // Inserts or updates; throws DbError and leaves the buffer as it was.
    void post(Database &db);
    // Records a value that is already stored (changed elsewhere in the same
    // posting), so it is not written again.
    void setStored(const QString &field, const QVariant &v);

private:
    QString fieldName(const QString &field) const;
    QVariantMap changedValues() const; // edit state: what post() would write

    QString m_table;
    qint64 m_key = 0;
    QVariantMap m_values;
    QVariantMap m_stored; // values as the table holds them (edit state)
};
