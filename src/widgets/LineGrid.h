#pragma once
#include <QStringList>
#include <QTableWidget>

// The lines of an entry dialog (a sale, a stock receipt, gifts chosen) as a
// read-only grid: whole rows, one at a time, no row numbers, Tab leaves the
// grid. Rows are shown whole from their texts; number columns align right.
class LineGrid : public QTableWidget
{
    Q_OBJECT
public:
    LineGrid(const QStringList &captions, const QString &objectName, QWidget *parent);

    void setNumberColumns(const QList<int> &columns) { m_numbers = columns; }
    // Replaces every row with these texts, one list a row.
    void setRows(const QList<QStringList> &rows);
    // Makes each listed column as wide as its sample value or its heading.
    void fitColumns(const QList<QPair<int, QString>> &samples);

private:
    QList<int> m_numbers;
};
