#include "GridTable.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool fetchAll(QAbstractItemModel *model, const std::function<bool(int)> &reading)
{
    while (model->canFetchMore(QModelIndex())) {
        model->fetchMore(QModelIndex());
        if (reading && !reading(model->rowCount()))
            return false;
    }
    return true;
}

GridTable build(QAbstractItemModel *model, const QList<int> &shown)
{
    fetchAll(model, {});
    GridTable t;
    t.rows = model->rowCount();
    for (int c : shown) {
        GridTable::Column col;
        col.caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant align = model->data(model->index(0, c), Qt::TextAlignmentRole);
        col.numeric = align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignRight);
        t.columns << col;
    }
    t.text = [model, shown](int r, int c) { return model->data(model->index(r, shown[c]), Qt::DisplayRole).toString(); };
    t.number = [model, shown, cols = t.columns](int r, int c) -> QVariant {
        if (!cols[c].numeric)
            return {};
        const QVariant v = model->data(model->index(r, shown[c]), Qt::EditRole);
        if (v.isNull() || !isNumber(v)) {
            // A number kept as text (SQLite keeps what it is given).
            bool ok = false;
            const double d = v.toString().toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        return v.toDouble();
    };
    return t;
}

} // namespace

std::optional<GridTable> GridTable::fromView(QTableView *view, const std::function<bool(int)> &reading)
{
    if (!fetchAll(view->model(), reading))
        return std::nullopt;
    QList<int> shown;
    const QHeaderView *h = view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!view->isColumnHidden(logical))
            shown << logical;
    }
    return build(view->model(), shown);
}

GridTable GridTable::fromModel(QAbstractItemModel *model)
{
    QList<int> shown;
    for (int c = 0; c < model->columnCount(); ++c)
        shown << c;
    return build(model, shown);
}

int GridTable::decimalsOf(const QString &displayText)
{
    const qsizetype dot = displayText.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < displayText.size() && displayText[i].isDigit(); ++i)
        ++n;
    return n;
}
