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
    m_haveMiddle = false;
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
    keepPage(p, rows);
    return &m_pages[p];
}

void CustomerListModel::keepPage(int p, const QVector<Row> &rows) const
{
    ++m_pagesRead;
    m_recent.removeOne(p);
    if (!m_pages.contains(p) && m_pages.size() >= kMaxPages && !m_recent.isEmpty())
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(p);
    m_pages.insert(p, rows);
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

QString CustomerListModel::middleKey() const
{
    if (!m_haveMiddle) {
        m_middleKey = gonoAt(m_count / 2);
        m_haveMiddle = true;
    }
    return m_middleKey;
}

int CustomerListModel::rowOf(const QString &gono) const
{
    int row = -1;
    try {
        if (!m_db.scalar(QStringLiteral("SELECT 1 FROM \"Gomast\" WHERE \"Gono\" = ? COLLATE NOCASE LIMIT 1"), {gono})
                 .isValid())
            return -1;
        // Counting walks the number index, so count from the nearer end.
        // Empty numbers sort first.
        const QString middle = middleKey();
        const bool upperHalf = !middle.isEmpty()
                               && m_db.scalar(QStringLiteral("SELECT ? >= ? COLLATE NOCASE"), {gono, middle}).toBool();
        if (upperHalf)
            row = m_count
                  - m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" >= ? COLLATE NOCASE"), {gono})
                        .toInt();
        else
            row = m_db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" IS NULL) + "
                                             "(SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" < ? COLLATE NOCASE)"),
                              {gono})
                      .toInt();
    } catch (const DbError &) {
        return -1;
    }
    if (row >= 0 && row < m_count)
        readAround(row, gono);
    return row;
}

// Reads the page holding the row and its neighbours by key (before the
// number backwards, from it forwards), which costs the same anywhere in the
// list, unlike skipping rows from the start.
void CustomerListModel::readAround(int row, const QString &gono) const
{
    const int p = row / kPageSize;
    const int first = qMax(0, p - 1) * kPageSize;
    const int end = qMin(m_count, (p + 2) * kPageSize);
    const int n = int(fields().size());
    QVector<Row> before, after;
    try {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE \"Gono\" < ? COLLATE NOCASE "
                                               "ORDER BY \"Gono\" COLLATE NOCASE DESC, \"Num\" DESC LIMIT ?")
                                    .arg(selectList()),
                                {gono, row - first});
        while (q.next()) {
            Row r(n);
            for (int i = 0; i < n; ++i)
                r[i] = q.value(i);
            before.append(r);
        }
        if (before.size() < row - first) {
            QSqlQuery e = m_db.exec(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE \"Gono\" IS NULL "
                                                   "ORDER BY \"Num\" DESC LIMIT ?")
                                        .arg(selectList()),
                                    {row - first - int(before.size())});
            while (e.next()) {
                Row r(n);
                for (int i = 0; i < n; ++i)
                    r[i] = e.value(i);
                before.append(r);
            }
        }
        QSqlQuery a = m_db.exec(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE \"Gono\" >= ? COLLATE NOCASE "
                                               "ORDER BY \"Gono\" COLLATE NOCASE, \"Num\" LIMIT ?")
                                    .arg(selectList()),
                                {gono, end - row});
        while (a.next()) {
            Row r(n);
            for (int i = 0; i < n; ++i)
                r[i] = a.value(i);
            after.append(r);
        }
    } catch (const DbError &) {
        return;
    }
    if (before.size() != row - first || after.size() != end - row)
        return; // the table changed under the count; pages are read normally
    QVector<Row> rows;
    rows.reserve(end - first);
    for (auto it = before.crbegin(); it != before.crend(); ++it)
        rows.append(*it);
    rows += after;
    for (int start = first; start < end; start += kPageSize) {
        const int pg = start / kPageSize;
        if (!m_pages.contains(pg))
            keepPage(pg, rows.mid(start - first, qMin(kPageSize, end - start)));
    }
}
