#include "TransactionQueries.h"
#include "Database.h"
#include "QueryModel.h"

void TransactionQueries::openLinesOf(QueryModel &lines, const QString &salesCode)
{
    lines.open(QStringLiteral("SELECT * FROM \"Sales\" WHERE \"SalesCode\" = ? ORDER BY \"Num\""), {salesCode});
}
