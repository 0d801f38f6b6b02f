#include "ZipcodeQueries.h"
#include "CustomerQueries.h"
#include "Database.h"
#include "QueryModel.h"

#include <QSqlQuery>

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

// ------------------------------------------------------------- road names

namespace {
const char *const kRoadColumns = "\"Zipcode\", \"Juso\", \"Refer\", \"Jibun\", \"Sido\", \"Sigungu\", \"Road\", \"BldMain\"";
const char *const kRoadOrder = " ORDER BY \"Sido\", \"Sigungu\", \"Road\", \"BldMain\", \"BldSub\", \"Num\"";
// Rows to one INSERT: fewer statements, far below every engine's limit of
// bound values (18 a row).
constexpr int kRowsPerInsert = 100;
} // namespace

QStringList ZipcodeQueries::roadFields()
{
    return {QStringLiteral("Zipcode"), QStringLiteral("Sido"),    QStringLiteral("Sigungu"), QStringLiteral("Eupmyeon"),
            QStringLiteral("Road"),    QStringLiteral("Under"),   QStringLiteral("BldMain"), QStringLiteral("BldSub"),
            QStringLiteral("Dong"),    QStringLiteral("Ri"),      QStringLiteral("HDong"),   QStringLiteral("Jibun"),
            QStringLiteral("BldName"), QStringLiteral("Bulk"),    QStringLiteral("OldZip"),  QStringLiteral("Juso"),
            QStringLiteral("Refer")};
}

void ZipcodeQueries::replaceRoadProvinces(const QStringList &sidos, const QList<RoadRow> &rows)
{
    const QStringList fields = roadFields();
    QStringList quoted;
    for (const QString &f : fields)
        quoted << QLatin1Char('"') + f + QLatin1Char('"');
    const QString head = QStringLiteral("INSERT INTO \"ZipRoad\" (%1) VALUES ").arg(quoted.join(QStringLiteral(", ")));
    const QString one = QLatin1Char('(') + QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    auto bind = [](QSqlQuery &q, const RoadRow &r) {
        for (const QString *v : {&r.zipcode, &r.sido, &r.sigungu, &r.eupmyeon, &r.road, &r.under})
            q.addBindValue(*v);
        q.addBindValue(r.bldMain);
        q.addBindValue(r.bldSub);
        for (const QString *v : {&r.dong, &r.ri, &r.hdong, &r.jibun, &r.bldName, &r.bulk, &r.oldZip, &r.juso, &r.refer})
            q.addBindValue(*v);
    };

    Transaction tx(m_db);
    for (const QString &sido : sidos)
        m_db.remove(QStringLiteral("ZipRoad"), QStringLiteral("\"Sido\" = ?"), {sido});
    QSqlQuery full = m_db.prepared(head + QStringList(kRowsPerInsert, one).join(QLatin1Char(',')));
    const qsizetype whole = rows.size() / kRowsPerInsert * kRowsPerInsert;
    for (qsizetype i = 0; i < whole; i += kRowsPerInsert) {
        for (qsizetype k = i; k < i + kRowsPerInsert; ++k)
            bind(full, rows.at(k));
        if (!full.exec())
            throw DbError(Database::engineMessage(full.lastError()));
    }
    if (whole < rows.size()) {
        QSqlQuery rest = m_db.prepared(head + QStringList(int(rows.size() - whole), one).join(QLatin1Char(',')));
        for (qsizetype k = whole; k < rows.size(); ++k)
            bind(rest, rows.at(k));
        if (!rest.exec())
            throw DbError(Database::engineMessage(rest.lastError()));
    }
    tx.commit();
}

qint64 ZipcodeQueries::roadCount()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"ZipRoad\"")).toLongLong();
}

bool ZipcodeQueries::hasRoads()
{
    return !m_db.records(QStringLiteral("SELECT \"Num\" FROM \"ZipRoad\" LIMIT 1")).isEmpty();
}

void ZipcodeQueries::openByRoad(QueryModel &result, const QString &road, qint64 bldMain, qint64 bldSub)
{
    const bool exact =
        m_db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"ZipRoad\" WHERE \"Road\" = ? LIMIT 1) t"), {road})
            .toInt() > 0;
    QString where = exact ? QStringLiteral("\"Road\" = ?") : m_db.dialect().ciLike(QStringLiteral("Road"));
    QVariantList params{exact ? QVariant(road) : QVariant(Dialect::containsPattern(road))};
    if (bldMain > 0) {
        where += QStringLiteral(" AND \"BldMain\" = ?");
        params << bldMain;
        if (bldSub >= 0) {
            where += QStringLiteral(" AND \"BldSub\" = ?");
            params << bldSub;
        }
    }
    result.open(QStringLiteral("SELECT %1 FROM \"ZipRoad\" WHERE %2%3")
                    .arg(QString::fromLatin1(kRoadColumns), where, QString::fromLatin1(kRoadOrder)),
                params);
}

void ZipcodeQueries::openByRoadDistrict(QueryModel &result, const QString &district)
{
    const Dialect &d = m_db.dialect();
    const QString pattern = Dialect::containsPattern(district);
    result.open(QStringLiteral("SELECT %1 FROM \"ZipRoad\" WHERE %2 OR %3 OR %4 OR %5%6")
                    .arg(QString::fromLatin1(kRoadColumns), d.ciLike(QStringLiteral("Dong")), d.ciLike(QStringLiteral("HDong")),
                         d.ciLike(QStringLiteral("Eupmyeon")), d.ciLike(QStringLiteral("Ri")), QString::fromLatin1(kRoadOrder)),
                {pattern, pattern, pattern, pattern});
}
