#include "PostRow.h"
#include "data/Database.h"
#include "data/RowEditor.h"
#include "data/TableQueries.h"

Outcome PostRow(Database &db, RowEditor &row, const std::function<Outcome(Transaction &)> &prepare)
{
    const RowEditor before = row;
    try {
        Transaction tx(db);
        if (!row.isInserting() && !TableQueries(db).hasRow(row.table(), row.key()))
            return Outcome::refused(QStringLiteral("수정하던 자료가 지워졌습니다.\r\r목록을 다시 확인하세요."));
        if (prepare) {
            const Outcome o = prepare(tx);
            if (!o.ok()) {
                row = before;
                return o;
            }
        }
        row.post(db);
        tx.commit();
    } catch (const DbError &e) {
        // A key taken by an insert that was rolled back is no key.
        row = before;
        return Outcome::failed(e);
    }
    return Outcome::done();
}
