#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QTableView;

// What a list's printing and export read: the shown columns in their order
// with their captions, and for each cell its display text and, for numbers,
// the number itself. Cells are read on demand, so a long list is not copied.
struct GridTable
{
    struct Column
    {
        QString caption;
        bool numeric = false; // right-aligned numbers
    };
    QList<Column> columns;
    int rows = 0;
    std::function<QString(int row, int col)> text;
    // The number a numeric cell shows; invalid for an empty cell or a
    // text column.
    std::function<QVariant(int row, int col)> number;

    // The columns a table view shows (hidden ones left out, in the order the
    // user arranged them), every row of its model fetched first. reading
    // hears how many rows are in so far; false from it stops the reading
    // and gives nullopt.
    static std::optional<GridTable> fromView(QTableView *view, const std::function<bool(int rowsRead)> &reading = {});
    static GridTable fromModel(QAbstractItemModel *model);

    // Decimals the display text of a number shows ("1,234.5" has one).
    static int decimalsOf(const QString &displayText);
};
