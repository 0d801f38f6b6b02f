/*
 * Reads what an import must check its rows against (the keys already taken, the known suppliers,
 * the customer numbers) and writes the imported rows in multi-row INSERTs. Each lookup runs one
 * SELECT over a whole table and folds text to lower case, so later matches ignore letter case.
 * insertRows resolves every field through the table definitions, runs each row through
 * Database::checkValues and binds all values, cutting the rows into batches sized by batchRows.
 */
#include "ImportQueries.h"
#include "Database.h"
#include "TableDefs.h"

#include <QSqlRecord>

QSet<QString> ImportQueries::keysOf(const QString &table, const QString &field)
{
    const TableDef *t = FindTable(table);
    const FieldDef *f = t ? t->field(field) : nullptr;
    // An unknown table and an unknown field both end here, so the quoted names in the SELECT
    // always come from the definitions, not from the caller.
    if (!f)
        throw DbError(QStringLiteral("알 수 없는 항목입니다: %1.%2").arg(table, field));
    QSet<QString> r;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(f->name, t->name));
    while (q.next()) {
        const QString v = q.value(0).toString().trimmed();
        // Blank values are dropped, so an empty key never counts as taken.
        if (!v.isEmpty())
            r.insert(v.toLower());
    }
    return r;
}

void ImportQueries::suppliers(QHash<QString, QString> *byCode, QHash<QString, QString> *byName)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Code\", \"Sangho\" FROM \"Company\""));
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        const QString name = q.value(1).toString().trimmed();
        if (code.isEmpty())
            continue;
        byCode->insert(code.toLower(), code);
        // When two suppliers share a name, the first one read keeps it.
        if (!name.isEmpty() && !byName->contains(name.toLower()))
            byName->insert(name.toLower(), code);
    }
}

QHash<QString, qint64> ImportQueries::customerKeys()
{
    QHash<QString, qint64> r;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Gono\", \"Num\" FROM \"Gomast\""));
    // Numbers that differ only in letter case collapse to one entry, and the row read last wins.
    while (q.next())
        r.insert(q.value(0).toString().trimmed().toLower(), q.value(1).toLongLong());
    return r;
}

int ImportQueries::batchRows(int fieldCount)
{
    // Worked: 7 fields give 30000/7 = 4285, capped to 200 rows; 200 fields give 150 rows; 0 fields
    // count as 1. Rows times fields stays at most 30000, under the bound-value limit.
    return qBound(1, 30000 / qMax(1, fieldCount), 200);
}

void ImportQueries::insertRows(const QString &table, const QStringList &fields, const QList<QVariantList> &rows)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    QStringList cols;
    for (const QString &name : fields) {
        const FieldDef *f = t->field(name);
        // Autoinc fields are refused as well, since the engine assigns them.
        if (!f || f->type == FieldType::Autoinc)
            throw DbError(QStringLiteral("알 수 없는 항목입니다: %1.%2").arg(table, name));
        cols << QLatin1Char('"') + f->name + QLatin1Char('"');
    }
    const QString marks = QLatin1Char('(') + QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString head = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES ").arg(t->name, cols.join(QLatin1Char(',')));
    const int per = batchRows(int(fields.size()));
    for (int start = 0; start < rows.size(); start += per) {
        // The last batch takes what is left: 450 rows at 200 per batch go as 200, 200 and 50.
        const int n = int(qMin<qsizetype>(per, rows.size() - start));
        QVariantList params;
        params.reserve(n * fields.size());
        for (int i = start; i < start + n; ++i) {
            const QVariantList &row = rows[i];
            // This throws before the batch's statement runs, but earlier batches are already
            // written, so undoing them rests on the caller's transaction.
            if (row.size() != fields.size())
                throw DbError(QStringLiteral("가져올 행의 항목 수가 맞지 않습니다."));
            // The same checks as every other write: sizes, code page, numbers.
            QVariantMap values;
            for (int c = 0; c < fields.size(); ++c)
                values.insert(fields[c], row[c]);
            const QVariantMap checked = Database::checkValues(*t, values);
            for (const QString &name : fields)
                params << checked.value(name);
        }
        // One statement per batch with n copies of the mark group; finish releases the kept
        // statement's result before the next batch reuses it.
        m_db.execKept(head + QStringList(n, marks).join(QLatin1Char(',')), params).finish();
    }
}
