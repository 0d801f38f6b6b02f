#include "TableCopy.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <numeric>

namespace {

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString engineText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return true;
    default:
        return false;
    }
}

bool isInt32(const QVariant &v)
{
    if (!isInteger(v))
        return false;
    if (v.typeId() == QMetaType::ULongLong)
        return v.toULongLong() <= 2147483647ULL;
    const qint64 n = v.toLongLong();
    return n >= -2147483648LL && n <= 2147483647LL;
}

// The value is already of the field's kind; nothing is converted.
bool fitsKind(const FieldDef &f, const QVariant &v)
{
    if (f.type == FieldType::Autoinc)
        return !v.isNull() && isInt32(v);
    if (v.isNull())
        return true;
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob: // a text blob, stored as text
        return v.typeId() == QMetaType::QString;
    case FieldType::Integer:
    case FieldType::Float:
        return isInteger(v) || v.typeId() == QMetaType::Double;
    case FieldType::Boolean:
        return isInteger(v) && (v.toLongLong() == 0 || v.toLongLong() == 1);
    case FieldType::Graphic:
        return v.typeId() == QMetaType::QByteArray;
    case FieldType::Autoinc:
        break;
    }
    return false;
}

QString kindText(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Autoinc:
        return QStringLiteral("일련번호(정수)만 들어갈 수 있는 항목입니다.");
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob:
        return QStringLiteral("글자만 들어갈 수 있는 항목입니다.");
    case FieldType::Integer:
    case FieldType::Float:
        return QStringLiteral("숫자만 들어갈 수 있는 항목입니다.");
    case FieldType::Boolean:
        return QStringLiteral("0 또는 1만 들어갈 수 있는 항목입니다.");
    case FieldType::Graphic:
        return QStringLiteral("그림 자료만 들어갈 수 있는 항목입니다.");
    }
    return QString();
}

QString shownValue(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("(없음)");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(이진 자료 %1바이트)").arg(v.toByteArray().size());
    QString s = v.toString();
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("…");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('"') + s + QLatin1Char('"');
    return s;
}

DbError misfit(const TableDef &t, qint64 row, const FieldDef &f, const QString &why)
{
    return DbError(QStringLiteral("%1 자료의 %2번째 줄, %3 항목에 맞지 않는 값이 있습니다.\r\r%4")
                       .arg(t.fileName)
                       .arg(row)
                       .arg(f.name, why));
}

qint64 lastKeyIn(Database &db, const TableDef &t)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {t.name});
    return isInt32(v) && v.toLongLong() >= 0 ? v.toLongLong() : -1;
}

// The next new row takes last + 1, on either engine.
void setLastKey(Database &db, const TableDef &t, const FieldDef &key, qint64 last)
{
    if (db.isServer()) {
        const QVariantList at{quoted(t.name.toLower()), key.name.toLower()};
        if (last > 0)
            db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?, true)"), at + QVariantList{last});
        else
            db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), 1, false)"), at);
        return;
    }
    db.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {t.name});
    if (last > 0)
        db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {t.name, last});
}

} // namespace

CopySource::CopySource(const QString &file, Access access)
    : m_connection(QStringLiteral("CopySource_") + QUuid::createUuid().toString(QUuid::Id128)), m_file(file)
{
    // Opening for writing would make an empty file where there was none.
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("자료 파일이 없습니다.\r\r%1").arg(file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        db.setConnectOptions(access == Access::ReadOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000")
                                                        : QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open()) {
            const QString why = engineText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw DbError(QStringLiteral("자료 파일을 열 수 없습니다.\r\r%1").arg(why));
        }
    }
    try {
        // Expressions stored in the file's schema may call only harmless functions.
        run(QStringLiteral("PRAGMA trusted_schema=OFF"));
        if (access == Access::Private)
            run(QStringLiteral("PRAGMA query_only=ON"));
    } catch (...) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

CopySource::CopySource(Database &live) : m_live(&live)
{
}

CopySource::~CopySource()
{
    if (m_live)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase CopySource::sql() const
{
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery CopySource::run(const QString &sqlText, const QVariantList &params)
{
    if (m_live) {
        QSqlQuery q = m_live->prepared(sqlText, params);
        q.setForwardOnly(true);
        if (!q.exec())
            throw DbError(Database::engineMessage(q.lastError()));
        return q;
    }
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    if (!q.prepare(sqlText))
        throw DbError(QStringLiteral("자료 파일을 읽을 수 없습니다.\r\r%1").arg(engineText(q.lastError())));
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        throw DbError(QStringLiteral("자료 파일을 읽을 수 없습니다.\r\r%1").arg(engineText(q.lastError())));
    return q;
}

QStringList CopySource::integrityProblems(int max)
{
    if (m_live)
        return {};
    // The check visits every index entry against its table; with the whole
    // file in cache it runs several times faster, and the copy that follows
    // reads from the same cache.
    run(QStringLiteral("PRAGMA cache_size=-262144"));
    run(QStringLiteral("PRAGMA mmap_size=1073741824"));
    QSqlQuery q = run(QStringLiteral("PRAGMA integrity_check"));
    QStringList found;
    while (q.next() && found.size() < max)
        found << q.value(0).toString();
    if (q.lastError().isValid())
        throw DbError(QStringLiteral("자료 파일을 읽을 수 없습니다.\r\r%1").arg(engineText(q.lastError())));
    if (found == QStringList{QStringLiteral("ok")})
        return {};
    if (found.isEmpty())
        found << QStringLiteral("integrity_check");
    return found;
}

CopySource::TableKind CopySource::tableKind(const QString &table)
{
    if (m_live)
        return m_live->tableExists(table) ? TableKind::Table : TableKind::Absent;
    QSqlQuery q = run(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE "
                                     "AND type IN ('table', 'view')"),
                      {table});
    if (!q.next())
        return TableKind::Absent;
    const bool virtualTable = q.value(1).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive);
    return q.value(0).toString() == QLatin1String("table") && !virtualTable ? TableKind::Table : TableKind::Other;
}

QStringList CopySource::columns(const QString &table)
{
    if (m_live)
        return m_live->columnNames(table);
    QSqlQuery q = run(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

qint64 CopySource::rowCount(const QString &table)
{
    QSqlQuery q = run(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)));
    return q.next() ? q.value(0).toLongLong() : 0;
}

QVariant CopySource::firstValue(const TableDef &table, const QString &field)
{
    const FieldDef *f = table.field(field);
    if (!f)
        return QVariant();
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                          .arg(quoted(f->name), quoted(table.name), quoted(table.primaryKey)));
    return q.next() ? q.value(0) : QVariant();
}

int CopySource::storedTables()
{
    if (m_live)
        return SchemaTables();
    QSqlQuery q = run(QStringLiteral("PRAGMA user_version"));
    const int n = q.next() ? q.value(0).toInt() : 0;
    return n > 0 ? n : kFirstTables;
}

qint64 CopySource::lastKey(const TableDef &table)
{
    if (m_live) {
        if (!m_live->isServer()) {
            try {
                return lastKeyIn(*m_live, table);
            } catch (const DbError &) {
                return -1; // no autoincrement table in the file at all
            }
        }
        const FieldDef *key = table.field(table.primaryKey);
        if (!key || key->type != FieldType::Autoinc)
            return -1;
        // NULL until the sequence handed out its first number.
        const QVariant v = m_live->scalar(QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence(?, ?))"),
                                          {quoted(table.name.toLower()), key->name.toLower()});
        return isInt32(v) && v.toLongLong() >= 0 ? v.toLongLong() : -1;
    }
    try {
        QSqlQuery q = run(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table.name});
        if (!q.next())
            return -1;
        const QVariant v = q.value(0);
        // A number past what a key may hold would stop every later insert.
        return isInt32(v) && v.toLongLong() >= 0 ? v.toLongLong() : -1;
    } catch (const DbError &) {
        return -1; // no autoincrement table in the file at all
    }
}

QSqlQuery CopySource::rows(const TableDef &t, const QStringList &quotedColumns, bool byKey)
{
    // Key order keeps the numbering as it was; it is the table's own order.
    const QString order = byKey ? QStringLiteral(" ORDER BY %1").arg(quoted(t.primaryKey)) : QString();
    return run(QStringLiteral("SELECT %1 FROM %2%3").arg(quotedColumns.join(QLatin1Char(',')), quoted(t.name), order));
}

void CopyTableRows(CopySource &source, Database &destination, const TableDef &t, const RowProgress &progress)
{
    if (source.tableKind(t.name) != CopySource::TableKind::Table)
        throw DbError(QStringLiteral("%1 자료가 없습니다.").arg(t.fileName));
    const QStringList have = source.columns(t.name);
    QStringList cols, marks, read;
    for (const FieldDef &f : t.fields) {
        if (!have.contains(f.name, Qt::CaseInsensitive) && f.name == t.primaryKey)
            throw DbError(QStringLiteral("%1 자료에 %2 항목이 없습니다.").arg(t.fileName, f.name));
        cols << quoted(f.name);
        marks << QStringLiteral("?");
        read << (have.contains(f.name, Qt::CaseInsensitive) ? quoted(f.name) : QStringLiteral("NULL"));
    }
    const FieldDef *pk = t.field(t.primaryKey);
    const bool autoinc = pk && pk->type == FieldType::Autoinc;
    const qint64 total = source.rowCount(t.name);

    Transaction tx(destination);
    destination.remove(t.name, QString());

    QSqlQuery in;
    try {
        in = destination.prepared(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1 자료를 옮기지 못했습니다.\r\r%2").arg(t.fileName, e.message()));
    }
    QSqlQuery out;
    try {
        out = source.rows(t, read, autoinc);
    } catch (const DbError &e) {
        throw DbError(QStringLiteral("%1 자료를 읽을 수 없습니다.\r\r%2").arg(t.fileName, e.message()));
    }

    const qsizetype n = t.fields.size();
    // Fields in the map's own key order, so each row's map is built by
    // appending at its end.
    QList<qsizetype> byName(n);
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [&](qsizetype a, qsizetype b) { return t.fields.at(a).name < t.fields.at(b).name; });
    qint64 row = 0;
    qint64 topKey = 0;
    QList<QVariant> rowValues(n);
    QVariant key;
    while (out.next()) {
        ++row;
        for (qsizetype i = 0; i < n; ++i) {
            const FieldDef &f = t.fields.at(i);
            rowValues[i] = out.value(int(i));
            if (!fitsKind(f, rowValues.at(i)))
                throw misfit(t, row, f, kindText(f) + QStringLiteral("\r값: ") + shownValue(rowValues.at(i)));
            if (f.type == FieldType::Autoinc)
                key = rowValues.at(i);
        }
        // An empty value passes the checks as it is; only the others need them.
        QVariantMap values;
        for (const qsizetype i : std::as_const(byName))
            if (t.fields.at(i).type != FieldType::Autoinc && !rowValues.at(i).isNull())
                values.insert(values.cend(), t.fields.at(i).name, rowValues.at(i));
        QVariantMap checked;
        try {
            checked = Database::checkValues(t, values, Database::TextCheck::SizeOnly);
        } catch (const DbError &e) {
            // Name the field that was refused.
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                try {
                    Database::checkValues(t, {{it.key(), it.value()}}, Database::TextCheck::SizeOnly);
                } catch (const DbError &one) {
                    throw misfit(t, row, *t.field(it.key()), one.message());
                }
            }
            throw DbError(QStringLiteral("%1 자료의 %2번째 줄에 맞지 않는 값이 있습니다.\r\r%3")
                              .arg(t.fileName)
                              .arg(row)
                              .arg(e.message()));
        }
        for (qsizetype i = 0; i < n; ++i) {
            const FieldDef &f = t.fields.at(i);
            if (f.type == FieldType::Autoinc)
                in.bindValue(int(i), key);
            else if (rowValues.at(i).isNull())
                in.bindValue(int(i), rowValues.at(i));
            else
                in.bindValue(int(i), checked.value(f.name));
        }
        if (!in.exec())
            throw DbError(QStringLiteral("%1 자료의 %2번째 줄을 옮기지 못했습니다.\r\r%3")
                              .arg(t.fileName)
                              .arg(row)
                              .arg(engineText(in.lastError())));
        if (autoinc)
            topKey = qMax(topKey, key.toLongLong());
        if (progress && row % 4096 == 0)
            progress(row, qMax(total, row));
    }
    if (out.lastError().isValid())
        throw DbError(QStringLiteral("%1 자료를 읽을 수 없습니다.\r\r%2").arg(t.fileName, engineText(out.lastError())));

    if (autoinc) {
        // Numbering goes on where the source left it, as if nothing had moved.
        const qint64 last = qMax(source.lastKey(t), topKey);
        setLastKey(destination, t, *pk, last);
    }
    tx.commit();
    if (progress)
        progress(row, qMax(total, row));
}

void CopyAllTables(CopySource &source, Database &destination, const std::function<void(int)> &percent)
{
    const QList<TableDef> &tables = AllTables();
    QList<qint64> rows;
    qint64 total = 0;
    for (const TableDef &t : tables) {
        rows << source.rowCount(t.name);
        total += rows.last();
    }
    Transaction tx(destination);
    qint64 before = 0;
    int last = -1;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        CopyTableRows(source, destination, tables.at(i), [&](qint64 done, qint64) {
            const int p = int(qMin(total, before + done) * 100 / qMax<qint64>(total, 1));
            if (p != last && percent)
                percent(p);
            last = p;
        });
        before += rows.at(i);
    }
    tx.commit();
}

void MergeDeletionLog(CopySource &source, Database &destination)
{
    const TableDef *t = FindTable(QStringLiteral("DeleteLog"));
    const QStringList fields = {QStringLiteral("DDate"),    QStringLiteral("DTime"),     QStringLiteral("UserName"),
                                QStringLiteral("Computer"), QStringLiteral("TableName"), QStringLiteral("Kind"),
                                QStringLiteral("RowKey"),   QStringLiteral("RowText")};
    QStringList cols, same;
    for (const QString &f : fields) {
        cols << quoted(f);
        same << QStringLiteral("COALESCE(%1, '') = COALESCE(?, '')").arg(quoted(f));
    }
    const QString exists = QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quoted(t->name), same.join(QStringLiteral(" AND ")));
    Transaction tx(destination);
    QSqlQuery q = source.rows(*t, cols, true);
    while (q.next()) {
        QVariantList values;
        QVariantMap row;
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = q.value(i);
            values << (v.isNull() ? QVariant(QString()) : QVariant(v.toString()));
            row.insert(fields[i], v.isNull() ? QVariant() : QVariant(v.toString()));
        }
        if (destination.scalar(exists, values).toInt() == 0)
            destination.insert(t->name, row);
    }
    tx.commit();
}
