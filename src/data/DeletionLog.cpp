/*
 * Copies each row about to be removed into the DeleteLog table, then removes the rows. Each copy
 * carries the date, time, user, computer name, a kind label, a short key and the whole row as
 * JSON. The select, the log inserts and the removal share one Transaction, so the log and the
 * removal commit together or not at all. The user name comes from one process-wide function set
 * through setActorSource. note adds a log line that is not a removal, and openList and entries
 * read back a DDate range: the first newest first into a view, the second oldest first as plain
 * structs.
 */
#include "DeletionLog.h"
#include "Database.h"
#include "QueryModel.h"
#include "common/Clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlField>
#include <QSysInfo>

namespace {
// Created on first call and shared by every DeletionLog instance, so the source set once serves
// all of them.
std::function<QString()> &actorSource()
{
    static std::function<QString()> source;
    return source;
}

const QString kTable = QStringLiteral("DeleteLog");

// What the shop calls a row of each logged table.
QString kindOf(const QString &table, const QSqlRecord &r)
{
    // Gjong is read only when the record has that column, so tables without it get the plain
    // label. A Pay row with Gjong "A " gives "거래(A)".
    const QString gjong = r.indexOf(QStringLiteral("Gjong")) >= 0 ? r.value(QStringLiteral("Gjong")).toString().trimmed()
                                                                 : QString();
    // The table name is lowered first, so "Pay" and "PAY" get the same label; any other table is
    // labelled with its own name.
    const QString t = table.toLower();
    if (t == QLatin1String("pay"))
        return gjong.isEmpty() ? QStringLiteral("거래") : QStringLiteral("거래(%1)").arg(gjong);
    if (t == QLatin1String("sales"))
        return gjong.isEmpty() ? QStringLiteral("거래 품목") : QStringLiteral("거래 품목(%1)").arg(gjong);
    if (t == QLatin1String("sanginout"))
        return gjong.isEmpty() ? QStringLiteral("입고") : QStringLiteral("입고(%1)").arg(gjong);
    if (t == QLatin1String("account"))
        return QStringLiteral("출납");
    return table;
}
} // namespace

void DeletionLog::setActorSource(std::function<QString()> source)
{
    actorSource() = std::move(source);
}

QString DeletionLog::actor()
{
    // With no source set this returns empty text instead of calling an empty std::function, which
    // would throw std::bad_function_call.
    return actorSource() ? actorSource()() : QString();
}

QString DeletionLog::computer()
{
    return QSysInfo::machineHostName();
}

bool DeletionLog::isLogged(const QString &table)
{
    // The match ignores letter case, so "pay" counts as logged.
    static const QStringList logged = {QStringLiteral("Pay"), QStringLiteral("Sales"), QStringLiteral("SangInOut"),
                                       QStringLiteral("Account")};
    return logged.contains(table, Qt::CaseInsensitive);
}

QString DeletionLog::rowText(const QSqlRecord &r, const TableDef *table)
{
    QJsonObject o;
    for (int i = 0; i < r.count(); ++i) {
        // The field as the table spells it: a server may hand names back
        // in another letter case.
        const FieldDef *f = table ? table->field(r.fieldName(i)) : nullptr;
        const QString name = f ? f->name : r.fieldName(i);
        const QVariant v = r.value(i);
        // Nulls stay JSON null so they remain distinct from empty text. Byte arrays become Base64
        // text because JSON holds no raw bytes.
        if (v.isNull())
            o.insert(name, QJsonValue::Null);
        else if (v.typeId() == QMetaType::QByteArray)
            o.insert(name, QString::fromLatin1(v.toByteArray().toBase64()));
        else
            o.insert(name, QJsonValue::fromVariant(v));
    }
    // Compact output keeps the whole row on one line, without indentation.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString DeletionLog::rowKey(const QString &table, const QSqlRecord &r)
{
    // A non-empty SalesCode wins. Otherwise the key is the table and Num: table "Account" with Num
    // 57 gives "Account 57".
    const QString code = r.indexOf(QStringLiteral("SalesCode")) >= 0 ? r.value(QStringLiteral("SalesCode")).toString()
                                                                    : QString();
    const QString num = r.value(QStringLiteral("Num")).toString();
    if (!code.isEmpty())
        return code;
    return QStringLiteral("%1 %2").arg(table, num);
}

int DeletionLog::remove(const QString &table, const QString &where, const QVariantList &params)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    // The table name comes from the definition, not the caller's spelling. The where text is
    // appended as given, with its values bound from params. An empty where selects, and later
    // removes, every row.
    QString select = QStringLiteral("SELECT * FROM \"%1\"").arg(t->name);
    if (!where.isEmpty())
        select += QStringLiteral(" WHERE ") + where;
    // Log rows are inserted in primary-key order, so their Num order follows the removed rows'
    // keys.
    select += QStringLiteral(" ORDER BY \"%1\"").arg(t->primaryKey);

    // A DbError from the select, any log insert or the removal skips commit(), and the destructor
    // rolls everything back.
    Transaction tx(m_db);
    const QList<QSqlRecord> rows = m_db.records(select, params);
    // One timestamp is taken for the whole call, so all rows removed together share DDate and
    // DTime.
    const QDateTime now = Clock::now();
    for (const QSqlRecord &r : rows) {
        // Stored rows were checked when written: only the sizes are checked again.
        QVariantMap v{{QStringLiteral("DDate"), now.toString(QStringLiteral("yyyy-MM-dd"))},
                      {QStringLiteral("DTime"), now.toString(QStringLiteral("HH:mm:ss"))},
                      {QStringLiteral("UserName"), actor().left(20)},
                      {QStringLiteral("Computer"), computer().left(64)},
                      {QStringLiteral("TableName"), t->fileName},
                      {QStringLiteral("Kind"), kindOf(t->name, r)},
                      {QStringLiteral("RowKey"), rowKey(t->name, r).left(30)},
                      {QStringLiteral("RowText"), rowText(r, t)}};
        // The values are checked against DeleteLog's definition. TableName holds the definition's
        // fileName, and UserName, Computer and RowKey were cut to 20, 64 and 30 characters, while
        // RowText is not cut.
        m_db.insert(kTable, v);
    }
    // The same where and params as the select, inside the same transaction; the count returned
    // comes from this removal.
    const int n = m_db.remove(t->name, where, params);
    tx.commit();
    return n;
}

void DeletionLog::note(const QString &kind, const QString &text)
{
    // No transaction of its own, and TableName and RowKey are left empty.
    const QDateTime now = Clock::now();
    m_db.insert(kTable, {{QStringLiteral("DDate"), now.toString(QStringLiteral("yyyy-MM-dd"))},
                         {QStringLiteral("DTime"), now.toString(QStringLiteral("HH:mm:ss"))},
                         {QStringLiteral("UserName"), actor().left(20)},
                         {QStringLiteral("Computer"), computer().left(64)},
                         {QStringLiteral("TableName"), QString()},
                         {QStringLiteral("Kind"), kind},
                         {QStringLiteral("RowKey"), QString()},
                         {QStringLiteral("RowText"), text}});
}

void DeletionLog::openList(QueryModel &model, const QString &from, const QString &to)
{
    // DDate is written as yyyy-MM-dd text, so comparing it as text orders it by date; from and to
    // must use that form, and both bounds are included.
    model.setTable(kTable);
    model.open(QStringLiteral("SELECT \"DDate\", \"DTime\", \"UserName\", \"Computer\", \"Kind\", \"RowKey\", "
                              "\"TableName\", \"RowText\", \"Num\" FROM \"DeleteLog\" "
                              "WHERE \"DDate\" >= ? AND \"DDate\" <= ? ORDER BY \"DDate\" DESC, \"DTime\" DESC, \"Num\" DESC"),
               {from, to});
}

QList<DeletionLog::Entry> DeletionLog::entries(const QString &from, const QString &to)
{
    QList<Entry> out;
    // Oldest first; within one second, Num keeps the rows in insertion order.
    for (const QSqlRecord &r : m_db.records(QStringLiteral("SELECT * FROM \"DeleteLog\" WHERE \"DDate\" >= ? AND \"DDate\" <= ? "
                                                           "ORDER BY \"DDate\", \"DTime\", \"Num\""),
                                            {from, to})) {
        Entry e;
        e.num = r.value(QStringLiteral("Num")).toLongLong();
        e.date = r.value(QStringLiteral("DDate")).toString();
        e.time = r.value(QStringLiteral("DTime")).toString();
        e.user = r.value(QStringLiteral("UserName")).toString();
        e.computer = r.value(QStringLiteral("Computer")).toString();
        e.table = r.value(QStringLiteral("TableName")).toString();
        e.kind = r.value(QStringLiteral("Kind")).toString();
        e.key = r.value(QStringLiteral("RowKey")).toString();
        e.row = r.value(QStringLiteral("RowText")).toString();
        out << e;
    }
    return out;
}
