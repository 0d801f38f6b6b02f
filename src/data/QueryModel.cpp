#include "QueryModel.h"
#include "Database.h"
#include "TableDefs.h"
#include "common/TextUtil.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

QueryModel::QueryModel(Database &db, QObject *parent)
    : QSqlQueryModel(parent), m_db(db)
{
}

void QueryModel::setTable(const QString &table)
{
    m_table = table.isEmpty() ? nullptr : FindTable(table);
}

void QueryModel::open(const QString &sqlText, const QVariantList &params)
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("자료가 열려 있지 않습니다."));
    QSqlQuery q = m_db.prepared(sqlText, params);
    if (!q.exec())
        throw DbError(Database::engineMessage(q.lastError()));
    m_sql = sqlText;
    m_params = params;
    setQuery(std::move(q));
    m_active = true;
    m_armed = false;
}

void QueryModel::arm(const QString &sqlText, const QVariantList &params)
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("자료가 열려 있지 않습니다."));
    m_db.prepared(sqlText, params); // refuses a statement the engine cannot run
    if (m_active)
        clear();
    m_sql = sqlText;
    m_params = params;
    m_active = true;
    m_armed = true;
}

void QueryModel::ensureOpen()
{
    if (m_armed)
        open(m_sql, m_params);
}

void QueryModel::reopen()
{
    if (m_sql.isEmpty())
        return;
    if (m_armed)
        arm(m_sql, m_params);
    else
        open(m_sql, m_params);
}

void QueryModel::closeQuery()
{
    // Only a live result is let go: after its connection has closed there
    // is nothing left to release.
    if (!m_active)
        return;
    if (!m_armed)
        clear();
    m_active = false;
    m_armed = false;
}

int QueryModel::columnOf(const QString &field) const
{
    const QSqlRecord r = record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant QueryModel::value(int row, const QString &field) const
{
    const int c = columnOf(field);
    if (c < 0)
        return QVariant();
    return QSqlQueryModel::data(index(row, c), Qt::EditRole);
}

void QueryModel::fetchAllRows()
{
    ensureOpen();
    while (canFetchMore())
        fetchMore();
}

QVariant QueryModel::data(const QModelIndex &item, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole) {
        const QVariant v = QSqlQueryModel::data(item, Qt::EditRole);
        const QString name = record().fieldName(item.column());
        QString fmt;
        bool numeric = false;
        if (m_table) {
            if (const FieldDef *f = m_table->field(name)) {
                fmt = f->displayFormat;
                numeric = f->isNumeric();
                if (f->type == FieldType::Boolean && role == Qt::DisplayRole)
                    return v.isNull() ? QVariant(QString()) : QVariant(v.toInt() ? QStringLiteral("예") : QStringLiteral("아니오"));
            }
        } else {
            const int t = v.typeId();
            numeric = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
            if (numeric)
                fmt = QStringLiteral("###,##0;-###,##0");
        }
        if (role == Qt::TextAlignmentRole)
            return numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        if (!fmt.isEmpty() && !v.isNull()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                return FormatNumber(d, fmt);
        }
        return v;
    }
    return QSqlQueryModel::data(item, role);
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && m_table) {
        const QString name = record().fieldName(section);
        if (const FieldDef *f = m_table->field(name))
            if (!f->caption.isEmpty())
                return f->caption;
    }
    return QSqlQueryModel::headerData(section, o, role);
}
