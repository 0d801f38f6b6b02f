#include "CustomerListModel.h"
#include "common/TextUtil.h"
#include "data/CustomerQueries.h"
#include "data/Database.h"
#include "data/TableDefs.h"

#include <algorithm>

namespace {
const int kMaxPages = 24;

// Whether a >= b as the number index compares them (Latin letters without
// case). Only picks the nearer end to count from: either count gives the
// same row.
bool atOrAfter(const QString &a, const QString &b)
{
    auto fold = [](const QString &s) {
        QString t = s;
        for (QChar &c : t)
            if (c.unicode() < 128)
                c = c.toLower();
        return t;
    };
    return fold(a) >= fold(b);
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

// The shown fields and the key, which reading on from a row needs.
const QStringList &CustomerListModel::queryFields()
{
    static const QStringList f = fields() + QStringList{QStringLiteral("Num")};
    return f;
}

void CustomerListModel::refresh()
{
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    try {
        m_count = m_db.isOpen() ? CustomerQueries(m_db).customerCount() : 0;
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
    const int start = p * kPageSize;
    const int want = qBound(0, m_count - start, kPageSize);
    try {
        CustomerQueries q(m_db);
        const auto before = m_pages.constFind(p - 1);
        const auto after = m_pages.constFind(p + 1);
        // Scrolling reads on by key from the page next to it; a jump counts
        // its way along the number index from the nearer end.
        if (before != m_pages.constEnd() && before->size() == kPageSize) {
            const Row &last = before->last();
            rows = q.listAfterRow(queryFields(), last.at(gonoColumn()), last.at(numColumn()).toLongLong(), want);
        } else if (after != m_pages.constEnd() && !after->isEmpty()) {
            const Row &first = after->first();
            rows = q.listBeforeRow(queryFields(), first.at(gonoColumn()), first.at(numColumn()).toLongLong(), want);
            std::reverse(rows.begin(), rows.end());
        } else if (start <= m_count - start - want) {
            rows = q.listPage(queryFields(), start, want);
        } else {
            rows = q.listPage(queryFields(), m_count - start - want, want, true);
            std::reverse(rows.begin(), rows.end());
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
    // Ages count from 1: a 0 is a customer without a birthday, shown blank.
    if (role == Qt::DisplayRole && name == QLatin1String("Nai") && v.toInt() == 0)
        return QString();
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
    // It only picks the nearer end to count from, so a posting or two does
    // not make it worth reading again (on a server that read is the dearest
    // part of a move); a list grown or shrunk by a tenth does.
    if (m_middleCount < 0 || qAbs(m_count - m_middleCount) > m_middleCount / 10) {
        m_middleKey = gonoAt(m_count / 2);
        m_middleCount = m_count;
    }
    return m_middleKey;
}

int CustomerListModel::rowOf(const QString &gono) const
{
    int row = -1;
    try {
        CustomerQueries q(m_db);
        if (!q.numberExists(gono))
            return -1;
        // Counting walks the number index, so count from the nearer end.
        // Empty numbers sort first.
        const QString middle = middleKey();
        if (!middle.isEmpty() && atOrAfter(gono, middle))
            row = m_count - q.countFrom(gono);
        else
            row = q.countBefore(gono);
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
    QVector<Row> before, after;
    try {
        CustomerQueries q(m_db);
        before = q.listBeforeNumber(queryFields(), gono, row - first);
        after = q.listFromNumber(queryFields(), gono, end - row);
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
