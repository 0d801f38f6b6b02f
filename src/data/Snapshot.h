#pragma once
#include "DataSource.h"

#include <QString>
#include <functional>

// The whole database as one SQLite file, the form every backup archive
// holds whichever engine the data lives on. From the SQLite file in use:
// a page-by-page copy. From a server: a fresh file of this program's tables
// with every row copied in, all read inside one repeatable-read
// transaction, so the copy is one committed state of every table even while
// other counters keep working. The live data is never written.
// backupDate, when not empty, goes into the copy's settings row.
// progress(percent) as the copy goes. Returns false with a Korean or engine
// message in *error.
bool TakeSnapshot(const DataSource &source, const QString &target, const QString &backupDate,
                  const std::function<void(int percent)> &progress, QString *error);
