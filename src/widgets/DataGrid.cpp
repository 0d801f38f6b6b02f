#include "DataGrid.h"
#include "common/TextUtil.h"
#include "data/QueryModel.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSqlRecord>

// Captions and formats of the column list over the source's own.
class GridColumnsProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setColumns(const QList<GridColumn> &columns)
    {
        m_byField.clear();
        for (const GridColumn &c : columns)
            m_byField.insert(c.field.toLower(), c);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole) {
            if (const GridColumn *c = column(index.column()); c && !c->format.isEmpty()) {
                const QVariant v = sourceModel()->data(mapToSource(index), Qt::EditRole);
                if (role == Qt::TextAlignmentRole)
                    return int(Qt::AlignRight | Qt::AlignVCenter);
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (v.isNull() || !ok)
                    return v;
                return FormatNumber(d, c->format);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            if (const GridColumn *c = column(section); c && !c->caption.isEmpty())
                return c->caption;
        return QIdentityProxyModel::headerData(section, o, role);
    }

private:
    const GridColumn *column(int sourceColumn) const
    {
        if (m_byField.isEmpty())
            return nullptr;
        const auto *src = static_cast<const QueryModel *>(sourceModel());
        const auto it = m_byField.constFind(src->record().fieldName(sourceColumn).toLower());
        return it == m_byField.constEnd() ? nullptr : &it.value();
    }

    QHash<QString, GridColumn> m_byField;
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit rowActivated(i.row());
    });
    // Only a width the user dragged is kept; every other one follows the rows.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
        if (m_fitting || m_resetting || !m_source || width <= 0 || isColumnHidden(logical))
            return;
        QHeaderView *h = horizontalHeader();
        if (logical == m_spareColumn) {
            // Dragged by the user: kept, and the floor of the spare width.
            m_spareBase = width;
            return;
        }
        if (h->stretchLastSection()) {
            int last = h->count() - 1;
            while (last >= 0 && h->isSectionHidden(h->logicalIndex(last)))
                --last;
            if (last >= 0 && h->logicalIndex(last) == logical)
                return; // follows the window's width
        }
        m_widths.insert(m_source->record().fieldName(logical).toLower(), width);
    });
}

void DataGrid::setSource(QueryModel *model, const QList<GridColumn> &columns)
{
    m_source = model;
    m_columns = columns;
    if (!m_proxy)
        m_proxy = new GridColumnsProxy(this);
    m_proxy->setColumns(columns);
    m_proxy->setSourceModel(model);
    setModel(m_proxy);
    // A new query resets the header, and with it the hidden and moved columns.
    // The header rebuilds its sections on a new query: those sizes are not the user's.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::markResetting, Qt::UniqueConnection);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns, Qt::UniqueConnection);
    // Rows arriving in a list opened empty get columns wide enough for them,
    // not the header's width. Fitted on a sample only: refitting every
    // fetched batch of a long list costs more than reading it.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::fitOnSample, Qt::UniqueConnection);
    m_widths.clear();
    applyColumns();
}

int DataGrid::sourceColumn(const QString &field) const
{
    return m_source ? m_source->record().indexOf(field) : -1;
}

void DataGrid::markResetting()
{
    m_resetting = true;
}

void DataGrid::applyColumns()
{
    m_resetting = false;
    if (!m_source)
        return;
    const QScopedValueRollback<bool> fitting(m_fitting, true); // showing a column sizes it too
    QHeaderView *h = horizontalHeader();
    const int n = m_source->columnCount();
    if (m_columns.isEmpty()) {
        for (int c = 0; c < n; ++c)
            setColumnHidden(c, false);
    } else {
        for (int c = 0; c < n; ++c)
            setColumnHidden(c, true);
        int visual = 0;
        for (const GridColumn &col : m_columns) {
            const int c = sourceColumn(col.field);
            if (c < 0)
                continue;
            setColumnHidden(c, false);
            h->moveSection(h->visualIndex(c), visual++);
        }
    }
    fitColumns();
}

void DataGrid::bindListKeys(const ListActions &a)
{
    connect(this, &DataGrid::rowActivated, this, [a](int) { a.edit(); });
    connect(this, &DataGrid::keyPressed, this, [a](QKeyEvent *e) {
        const std::function<void()> *act = nullptr;
        switch (e->key()) {
        case Qt::Key_Insert: act = &a.add; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: act = &a.edit; break;
        case Qt::Key_Delete: act = &a.remove; break;
        case Qt::Key_Escape: act = &a.close; break;
        default: return;
        }
        e->accept();
        (*act)();
    });
}

void DataGrid::fitOnSample()
{
    if (m_fittedRows < kFitSample)
        fitColumns();
}

void DataGrid::fitColumns()
{
    if (!m_source)
        return;
    m_fittedRows = m_proxy ? m_proxy->rowCount() : 0;
    const int charWidth = fontMetrics().averageCharWidth();
    const int n = m_source->columnCount();
    QHeaderView *h = horizontalHeader();
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    m_spareColumn = -1;
    for (int c = 0; c < n; ++c) {
        h->setSectionResizeMode(c, QHeaderView::Interactive);
        if (isColumnHidden(c))
            continue;
        int width = m_widths.value(m_source->record().fieldName(c).toLower(), 0);
        for (const GridColumn &col : m_columns) {
            if (sourceColumn(col.field) != c)
                continue;
            if (col.width > 0 && width == 0)
                width = col.width * charWidth + 12;
            if (col.width < 0)
                m_spareColumn = c;
        }
        if (width == 0) {
            resizeColumnToContents(c);
            width = qBound(6 * charWidth, columnWidth(c) + 8, 40 * charWidth);
        }
        if (c == m_spareColumn)
            m_spareBase = width;
        setColumnWidth(c, width);
    }
    h->setStretchLastSection(m_spareColumn < 0);
    giveSpareWidth();
}

void DataGrid::giveSpareWidth()
{
    // The name column is at least as wide as its contents and takes what
    // the window has left over; when the columns overflow, the grid scrolls.
    if (!m_source || m_spareColumn < 0 || isColumnHidden(m_spareColumn))
        return;
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    int others = 0;
    for (int c = 0; c < m_source->columnCount(); ++c)
        if (c != m_spareColumn && !isColumnHidden(c))
            others += columnWidth(c);
    setColumnWidth(m_spareColumn, qMax(m_spareBase, viewport()->width() - others));
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    giveSpareWidth();
}

bool DataGrid::isEmpty() const
{
    return !m_source || m_source->rowCount() == 0;
}

int DataGrid::loadedRowCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

int DataGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (!m_source || row < 0)
        return;
    while (row >= m_source->rowCount() && m_source->canFetchMore())
        m_source->fetchMore();
    row = qMin(row, m_source->rowCount() - 1);
    if (row < 0)
        return;
    int column = 0;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!isColumnHidden(h->logicalIndex(v))) {
            column = h->logicalIndex(v);
            break;
        }
    const QModelIndex i = model()->index(row, column);
    setCurrentIndex(i);
    scrollTo(i);
}

QVariant DataGrid::value(const QString &field, int row) const
{
    if (row < 0)
        row = currentRow();
    const int c = sourceColumn(field);
    if (row < 0 || c < 0 || row >= m_source->rowCount())
        return QVariant();
    return m_source->data(m_source->index(row, c), Qt::EditRole);
}

int DataGrid::locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs)
{
    const int c = sourceColumn(field);
    if (c < 0)
        return -1;
    const QString wanted = value.toString();
    for (int row = 0;; ++row) {
        if (row >= m_source->rowCount()) {
            if (!m_source->canFetchMore())
                return -1;
            m_source->fetchMore();
            if (row >= m_source->rowCount())
                return -1;
        }
        const QVariant v = m_source->data(m_source->index(row, c), Qt::EditRole);
        if (!v.isNull() && v.toString().compare(wanted, cs) == 0) {
            setCurrentRow(row);
            return row;
        }
    }
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    emit keyPressed(event);
    if (event->isAccepted())
        return;
    event->accept();
    QTableView::keyPressEvent(event);
}
