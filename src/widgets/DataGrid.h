#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QTableView>
#include <QVariant>
#include <functional>

class QueryModel;
class GridColumnsProxy;

// One column of a DataGrid: the source field, and optionally a caption, a
// display format and a width that replace the model's own. Formats are those
// of FormatNumber: ",0;-,0" money, ",0.0" rates, "###,##0", "0.00".
struct GridColumn
{
    GridColumn(const QString &f = QString(), const QString &c = QString(), const QString &fmt = QString(), int w = 0)
        : field(f), caption(c), format(fmt), width(w) {}

    QString field;
    QString caption; // empty: the model's caption (QueryModel takes it from the table definitions)
    QString format;  // empty: the model's display text
    int width = 0;   // in average character widths; 0: fitted to the contents; -1: fitted, plus the spare width
};

// A read-only grid over a QueryModel, one whole
// row selected at a time, rows fetched as it scrolls.
//
// Usage:
//   auto *grid = new DataGrid(this);
//   grid->setSource(model, {{"SangCode"}, {"Danga", "판매가", "###,##0"}});
//   connect(grid, &DataGrid::keyPressed, this, [](QKeyEvent *e) { ... e->accept(); });
//
// With columns given, only those fields show, in that order; without, every
// column of the model shows (the last one taking the spare width). The column
// list is re-applied whenever the model runs a new query. Rows are addressed by their index in the model's order.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setSource(QueryModel *model, const QList<GridColumn> &columns = {});
    QueryModel *source() const { return m_source; }
    const QList<GridColumn> &columns() const { return m_columns; }

    bool isEmpty() const;        // no row at all (asks the model, not the screen)
    int loadedRowCount() const;  // rows fetched so far
    int currentRow() const;      // -1 when there is none
    void setCurrentRow(int row); // fetches as needed; clamps to the last row

    // The raw value of a field (any letter case) in a row, the current row by default.
    QVariant value(const QString &field, int row = -1) const;
    // Moves to the first row whose field equals value (compared as text);
    // fetches rows as needed. Returns the row, or -1 and stays put.
    int locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // Widths from the column list, or from the loaded contents; fitted again
    // when rows arrive. A width the user dragged is kept over a new query.
    void fitColumns();

    // The keys of a list its owner edits: Insert adds, Enter and a
    // double-click edit, Delete deletes, Esc closes.
    struct ListActions
    {
        std::function<void()> add, edit, remove, close;
    };
    void bindListKeys(const ListActions &actions);

signals:
    // Every key reaches the owner first, already ignored: accept() it to take
    // the key away from the grid's own handling.
    void keyPressed(QKeyEvent *event);
    void rowActivated(int row); // double-click on a row

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColumns();
    void fitOnSample();
    void markResetting();
    void giveSpareWidth();
    int sourceColumn(const QString &field) const;

    QueryModel *m_source = nullptr;
    GridColumnsProxy *m_proxy = nullptr;
    QList<GridColumn> m_columns;
    QHash<QString, int> m_widths; // dragged by the user, by field
    bool m_fitting = false;
    bool m_resetting = false; // between a new query's start and its columns applied
    int m_spareColumn = -1; // the column given width -1
    int m_spareBase = 0;    // its width from the contents
    static constexpr int kFitSample = 200; // rows looked at when fitting
    int m_fittedRows = 0;   // rows there were at the last fit
};
