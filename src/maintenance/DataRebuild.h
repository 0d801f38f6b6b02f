#pragma once
#include "data/DataSource.h"

#include <QString>
#include <QStringList>
#include <functional>

// Checks and compacts the data, the seventeen tables in the order of the
// data module, with connections of its own (so it may run on a worker
// thread while the window keeps painting).
// - SQLite cannot pack a single table: each table and its indexes are
//   checked (integrity_check), then a compacted copy of the whole file is
//   written beside it (VACUUM INTO: no space of deleted rows, every index
//   built anew), checked, flushed and renamed over the file in one step. A
//   failed check or copy leaves the file as it was. The data module must
//   have closed the file.
// - On a server each table in turn gets VACUUM (ANALYZE) and REINDEX; the
//   other counters may keep working.
class DataRebuild
{
public:
    // The seventeen tables, in the order they are gone through.
    static QStringList tableOrder();

    // step(done, total): 0 of 17 first, then each of 1 .. 17 once, in order,
    // as the work goes (on the calling thread).
    bool run(const DataSource &source, const std::function<void(int done, int total)> &step = {});

    QString error() const { return m_error; } // Korean, ready to show

private:
    bool compactFile(const DataSource &source, const std::function<void(double)> &fraction);
    bool compactServer(const DataSource &source, const std::function<void(double)> &fraction);
    QString m_error;
};
