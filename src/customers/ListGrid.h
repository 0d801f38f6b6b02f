#pragma once
#include <QStringList>

class QTableView;
class QueryModel;

// The read-only look of every list of the customer screens: whole rows,
// one at a time, fixed row height, no row header.
void SetupListGrid(QTableView *grid);
// Shows only the named fields of the grid's query model (any letter case),
// in the order given; every other column is hidden. Run again after each
// new query, since a reset forgets hidden sections.
void ShowOnlyFields(QTableView *grid, const QueryModel *model, const QStringList &fields);
