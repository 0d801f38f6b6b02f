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
    // A key no two rows share (letter case aside, as lookups compare it);
    // empty values are outside the index. required: never empty either,
    // which the data layer enforces on every write.
    bool unique = false;
    bool required = false;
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

// All tables in the order CreateDB visits them. Tables are only ever
// appended, so a database's table count tells which of them its program
// version had (see SchemaTables).
const QList<TableDef> &AllTables();
// Finds a table by name in any letter case, with or without ".DB".
const TableDef *FindTable(const QString &name);

// The unique keys of a table (IndexDef::unique), in definition order.
QList<const IndexDef *> UniqueKeys(const TableDef &t);

// Money fields, kept in whole won: prices, payments, cash, card, unpaid
// amounts, balances. Rates and points are not among them.
bool IsWholeWonField(const QString &table, const QString &field);

// How many of AllTables() a database of this program's version holds; a
// database made before the count was stamped had the first kFirstTables.
int SchemaTables();
constexpr int kFirstTables = 20;
