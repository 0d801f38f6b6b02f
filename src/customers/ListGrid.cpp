/*
 * Gives every customer list grid the same read-only, one-whole-row look, and lets a grid show a
 * chosen subset of its query's columns in a chosen order. ShowOnlyFields reads the model's current
 * record, so it has to run again after each query.
 */
#include "ListGrid.h"
#include "data/QueryModel.h"

#include <QHeaderView>
#include <QSqlRecord>
#include <QTableView>

void SetupListGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is fixed at the current font height plus 8 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(true);
}

void ShowOnlyFields(QTableView *grid, const QueryModel *model, const QStringList &fields)
{
    const QSqlRecord rec = model->record();
    QHeaderView *h = grid->horizontalHeader();
    for (int c = 0; c < rec.count(); ++c) {
        bool shown = false;
        for (const QString &f : fields)
            shown = shown || rec.fieldName(c).compare(f, Qt::CaseInsensitive) == 0;
        grid->setColumnHidden(c, !shown);
    }
    // Put the shown fields in the order given.
    for (int i = 0; i < fields.size(); ++i) {
        const int c = rec.indexOf(fields.at(i));
        if (c < 0)
            continue;
        // The visual position is re-read for each field because earlier moves shift the sections
        // after them.
        const int from = h->visualIndex(c);
        if (from != i)
            h->moveSection(from, i);
    }
}
