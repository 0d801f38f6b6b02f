#include "CustomerListModel.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/TableDefs.h"

#include <QSqlQuery>

namespace {
const int kMaxPages = 24;

QString selectList()
{
    QStringList cols;
    for (const QString &f : CustomerListModel::fields())
        cols << QLatin1Char('"') + f + QLatin1Char('"');
    return cols.join(QStringLiteral(", "));
}
} // namespace

CustomerListModel::CustomerListModel(Database &db, QObject *parent)
    : QAbstractTableModel(parent), m_db(db)
{
    refresh();
}

const QStringList &CustomerListModel::fields()
{
    static const QStringList f{QStringLiteral("Gono"),      QStringLiteral("gName"), QStringLiteral("gLevel"),
                               QStringLiteral("YbirthDay"), QStringLiteral("YMarryDay"), QStringLiteral("Sex"),
                               QStringLiteral("Nai"),       QStringLiteral("Email")};
    return f;
}

void CustomerListModel::refresh()
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    try {
        m_count = m_db.isOpen() ? m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\"")).toInt() : 0;
    } catch (const DbError &) {
        m_count = 0;
    }
    endResetModel();
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int CustomerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields().size());
}

const QVector<CustomerListModel::Row> *CustomerListModel::page(int p) const
{
    auto it = m_pages.find(p);
    if (it != m_pages.end()) {
        m_recent.removeOne(p);
        m_recent.append(p);
        return &it.value();
    }
    QVector<Row> rows;
    try {
        // The page is cut from the number index alone; only its own rows
        // are read from the table.
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM \"Gomast\" ORDER BY \"Gono\" COLLATE NOCASE, \"Num\" "
                                               "LIMIT ? OFFSET ?")
                                    .arg(selectList()),
                                {kPageSize, p * kPageSize});
        const int n = int(fields().size());
        while (q.next()) {
            Row r(n);
            for (int i = 0; i < n; ++i)
                r[i] = q.value(i);
            rows.append(r);
        }
    } catch (const DbError &) {
        return nullptr;
    }
    ++m_pagesRead;
    if (m_pages.size() >= kMaxPages && !m_recent.isEmpty())
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(p);
    return &m_pages.insert(p, rows).value();
}

QVariant CustomerListModel::valueAt(int row, const QString &field) const
{
    const int col = int(fields().indexOf(field));
    if (row < 0 || row >= m_count || col < 0)
        return QVariant();
    const QVector<Row> *rows = page(row / kPageSize);
    const int i = row % kPageSize;
    if (!rows || i >= rows->size())
        return QVariant();
    return rows->at(i).at(col);
}

QString CustomerListModel::gonoAt(int row) const
{
    return valueAt(row, QStringLiteral("Gono")).toString();
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    static const TableDef *gomast = FindTable(QStringLiteral("Gomast"));
    const QString name = fields().at(index.column());
    const FieldDef *f = gomast->field(name);
    if (role == Qt::TextAlignmentRole)
        return (f && f->isNumeric()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const QVariant v = valueAt(index.row(), name);
    if (role == Qt::DisplayRole && f && f->isNumeric() && !v.isNull())
        return FormatNumber(v.toDouble(), f->displayFormat);
    return v;
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= fields().size())
        return QAbstractTableModel::headerData(section, o, role);
    static const TableDef *gomast = FindTable(QStringLiteral("Gomast"));
    const FieldDef *f = gomast->field(fields().at(section));
    return (f && !f->caption.isEmpty()) ? f->caption : fields().at(section);
}

int CustomerListModel::rowOf(const QString &gono) const
{
    try {
        if (!m_db.scalar(QStringLiteral("SELECT 1 FROM \"Gomast\" WHERE \"Gono\" = ? COLLATE NOCASE LIMIT 1"), {gono})
                 .isValid())
            return -1;
        // Rows before it in the list order: empty numbers sort first.
        return m_db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" IS NULL) + "
                                          "(SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" < ? COLLATE NOCASE)"),
                           {gono})
            .toInt();
    } catch (const DbError &) {
        return -1;
    }
}
