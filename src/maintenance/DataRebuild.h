#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class TDm;

// Checks and compacts the one database file. SQLite cannot pack a single
// table, so the whole file is checked (integrity_check), rewritten without
// the space of deleted rows (VACUUM) and then each of the seventeen tables
// has its indexes rebuilt (REINDEX) in the order of the data module. A
// failed check rewrites nothing.
class DataRebuild
{
public:
    // The seventeen tables, in the order they are gone through.
    static QStringList tableOrder();

    // step(done, total): 0 before the first table, then 1 .. 17.
    bool run(TDm *dm, const std::function<void(int done, int total)> &step = {});

    QString error() const { return m_error; } // Korean, ready to show

private:
    QString m_error;
};
