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

qint64 ZipcodeQueries::countOutside(qint64 first, qint64 last)
{
    if (first > last)
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Zipcode\"")).toLongLong();
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM \"Zipcode\" WHERE \"Num\" < ? OR \"Num\" > ?"), {first, last})
        .toLongLong();
}

QPair<qint64, qint64> ZipcodeQueries::replaceRange(const QList<QVariantMap> &rows, qint64 first, qint64 last,
                                                   bool keepOutside)
{
    Transaction tx(m_db);
    if (!keepOutside)
        m_db.remove(QStringLiteral("Zipcode"), QString());
    else if (first <= last)
        m_db.remove(QStringLiteral("Zipcode"), QStringLiteral("\"Num\" >= ? AND \"Num\" <= ?"), {first, last});
    qint64 lo = 0, hi = 0;
    for (const QVariantMap &row : rows) {
        const qint64 id = m_db.insertKept(QStringLiteral("Zipcode"), row);
        lo = lo ? qMin(lo, id) : id;
        hi = qMax(hi, id);
    }
    tx.commit();
    return {lo, hi};
}
