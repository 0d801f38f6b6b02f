#include "LineGrid.h"

#include <QHeaderView>

#include <algorithm>

LineGrid::LineGrid(const QStringList &captions, const QString &objectName, QWidget *parent)
    : QTableWidget(0, int(captions.size()), parent)
{
    setObjectName(objectName);
    setHorizontalHeaderLabels(captions);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
}

void LineGrid::setRows(const QList<QStringList> &rows)
{
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            if (m_numbers.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, item);
        }
}

void LineGrid::fitColumns(const QList<QPair<int, QString>> &samples)
{
    const QFontMetrics fm = fontMetrics();
    for (const auto &s : samples) {
        const QString head = horizontalHeaderItem(s.first) ? horizontalHeaderItem(s.first)->text() : QString();
        setColumnWidth(s.first, std::max(fm.horizontalAdvance(s.second), fm.horizontalAdvance(head)) + 16);
    }
}
