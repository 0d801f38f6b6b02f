#include "ZipcodeQueries.h"
#include "CustomerQueries.h"
#include "Database.h"
#include "QueryModel.h"

void ZipcodeQueries::openByDistrict(QueryModel &result, const QString &district)
{
    result.open(QStringLiteral("SELECT \"Zipcode\", \"Sido\", \"Gugun\", \"Dong\", \"Ri\", \"iland\", \"Bunji\", \"abulk\" "
                               "FROM \"Zipcode\" WHERE %1 ORDER BY \"Num\"")
                    .arg(m_db.dialect().ciLike(QStringLiteral("Dong"))),
                {Dialect::containsPattern(district)});
}

qint64 ZipcodeQueries::rowsBeforeDong(const QString &dong)
{
    const Dialect &d = m_db.dialect();
    // Empty towns (NULL) sort first in that order.
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM \"Zipcode\" WHERE \"Dong\" IS NULL OR %1 < %2")
                    .arg(d.ci(QStringLiteral("Dong")), d.ciParam()),
                {dong})
        .toLongLong();
}
