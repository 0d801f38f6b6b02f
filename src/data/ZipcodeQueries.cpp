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
