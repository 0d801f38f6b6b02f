#include "RowEditor.h"
#include "DeletionLog.h"
#include "Database.h"
#include "TableDefs.h"

namespace {
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() || a.toString() == b.toString();
    return a.toString() == b.toString();
}
} // namespace

RowEditor RowEditor::forInsert(const QString &table, const QVariantMap &values)
{
    RowEditor r;
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    r.m_table = t->name;
    for (auto it = values.begin(); it != values.end(); ++it)
        r.setValue(it.key(), it.value());
    return r;
}

RowEditor RowEditor::forEdit(const QString &table, const QSqlRecord &row)
{
    RowEditor r;
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    r.m_table = t->name;
    for (int i = 0; i < row.count(); ++i) {
        const FieldDef *f = t->field(row.fieldName(i));
        if (!f)
            continue;
        if (f->name == t->primaryKey) {
            r.m_key = row.value(i).toLongLong();
            continue;
        }
        r.m_values.insert(f->name, row.value(i));
    }
    r.m_stored = r.m_values;
    return r;
}

RowEditor RowEditor::load(Database &db, const QString &table, qint64 key)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    const QList<QSqlRecord> rows = db.records(
        QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(t->name, t->primaryKey), {key});
    if (rows.isEmpty())
        return RowEditor();
    return forEdit(table, rows.first());
}

QString RowEditor::fieldName(const QString &field) const
{
    const TableDef *t = FindTable(m_table);
    const FieldDef *f = t ? t->field(field) : nullptr;
    if (!f)
        throw DbError(QStringLiteral("'%1' 자료에 '%2' 항목이 없습니다.").arg(m_table, field));
    return f->name;
}

QVariant RowEditor::value(const QString &field) const
{
    return m_values.value(fieldName(field));
}

void RowEditor::setValue(const QString &field, const QVariant &v)
{
    m_values.insert(fieldName(field), v);
}

void RowEditor::setStored(const QString &field, const QVariant &v)
{
    const QString f = fieldName(field);
    m_values.insert(f, v);
    m_stored.insert(f, v);
}

bool RowEditor::isModified() const
{
    if (isInserting())
        return true;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        if (!sameValue(it.value(), m_stored.value(it.key())))
            return true;
    return false;
}

void RowEditor::check() const
{
    const TableDef *t = FindTable(m_table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(m_table));
    // As post() writes: a stored value left alone is not judged again, so
    // nothing is refused that the user did not change.
    Database::checkValues(*t, isInserting() ? m_values : changedValues());
}

QVariantMap RowEditor::changedValues() const
{
    QVariantMap changed;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        if (!m_stored.contains(it.key()) || !sameValue(it.value(), m_stored.value(it.key())))
            changed.insert(it.key(), it.value());
    return changed;
}

void RowEditor::post(Database &db)
{
    const TableDef *t = FindTable(m_table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(m_table));
    if (isInserting()) {
        const qint64 key = db.insert(m_table, m_values);
        m_key = key;
        m_stored = m_values;
        return;
    }
    const QVariantMap changed = changedValues();
    if (changed.isEmpty())
        return;
    db.update(m_table, changed, QStringLiteral("\"%1\" = ?").arg(t->primaryKey), {m_key});
    for (auto it = changed.begin(); it != changed.end(); ++it)
        m_stored.insert(it.key(), it.value());
}

void RowEditor::remove(Database &db, const QString &table, qint64 key)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    if (DeletionLog::isLogged(t->name))
        DeletionLog(db).remove(t->name, QStringLiteral("\"%1\" = ?").arg(t->primaryKey), {key});
    else
        db.remove(t->name, QStringLiteral("\"%1\" = ?").arg(t->primaryKey), {key});
}
