#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The one table of tables: every table, its fields in order, their types,
// CP949 byte sizes, captions and display formats, and the named indexes.
// CreateDB, the field-size checks, grid captions and formats all read it.

enum class FieldType { Autoinc, Text, Integer, Float, Boolean, Memo, Blob, Graphic };

struct FieldDef
{
    QString name;
    FieldType type;
    int size = 0; // bytes of CP949, text fields only
    QString caption;
    QString displayFormat; // ",0;-,0" money and counts, ",0.0" rates
    bool isText() const { return type == FieldType::Text; }
    bool isNumeric() const { return type == FieldType::Integer || type == FieldType::Float; }
};

struct IndexField
{
    QString field;
    bool descending = false;
};

struct IndexDef
{
    QString name;
    QList<IndexField> fields;
};

struct TableDef
{
    QString name;     // SQL table name, e.g. "Gomast"
    QString fileName; // name as the shop knows it, e.g. "Gomast.DB"
    QList<FieldDef> fields;
    QList<IndexDef> indexes; // named secondary indexes, in creation order
    QString primaryKey;      // the autoinc field, or SDate for Scedule

    const FieldDef *field(const QString &name) const; // any letter case
    const IndexDef *index(const QString &name) const; // any letter case
    QStringList fieldNames() const;
    // SQLite index names are database-wide, and two tables share a name
    // (iGaejungCode, iGono), so the stored name carries the table.
    QString sqlIndexName(const IndexDef &idx) const { return name + QLatin1Char('_') + idx.name; }
};

// Every table, in the order CreateDB visits them.
const QList<TableDef> &AllTables();
// Finds a table by name in any letter case, with or without ".DB".
const TableDef *FindTable(const QString &name);
