#include "SalesQueries.h"
#include "Database.h"
#include "DeletionLog.h"

void SalesQueries::insertLine(const QVariantMap &row)
{
    m_db.insertKept(QStringLiteral("Sales"), row);
}

void SalesQueries::insertLines(const QList<QVariantMap> &rows)
{
    // Each row checked like every write; one round trip for them all when
    // they carry the same fields (a transaction's lines do).
    const TableDef &t = *FindTable(QStringLiteral("Sales"));
    QList<QVariantMap> checked;
    for (const QVariantMap &r : rows)
        checked << Database::checkValues(t, r);
    bool same = !checked.isEmpty() && !checked.first().isEmpty();
    for (const QVariantMap &r : checked)
        same = same && r.keys() == checked.first().keys();
    if (!same || checked.size() == 1) {
        for (const QVariantMap &r : rows)
            insertLine(r);
        return;
    }
    QStringList cols, marks;
    for (auto it = checked.first().begin(); it != checked.first().end(); ++it) {
        cols << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    QVariantList params;
    for (const QVariantMap &r : checked) {
        values << one;
        for (const QVariant &v : r)
            params << v;
    }
    m_db.execKept(QStringLiteral("INSERT INTO \"Sales\" (%1) VALUES %2").arg(cols.join(QLatin1Char(',')), values.join(QLatin1Char(','))),
                  params)
        .finish();
}

QList<QSqlRecord> SalesQueries::linesOf(const QString &salesCode)
{
    return m_db.records(QStringLiteral("SELECT * FROM \"Sales\" WHERE \"SalesCode\" = ? ORDER BY \"Num\""), {salesCode});
}

int SalesQueries::removeLinesOf(const QString &salesCode)
{
    return DeletionLog(m_db).remove(QStringLiteral("Sales"), QStringLiteral("\"SalesCode\" = ?"), {salesCode});
}

bool SalesQueries::addToStock(const QString &sangCode, int delta)
{
    // One statement: the product is found on the code index and changed
    // relative to what is stored.
    const Dialect &d = m_db.dialect();
    QSqlQuery &q = m_db.execKept(
        QStringLiteral("UPDATE \"Sangpum\" SET \"Jaego\" = COALESCE(\"Jaego\", 0) + ? WHERE \"Num\" = "
                       "(SELECT \"Num\" FROM \"Sangpum\" WHERE %1 ORDER BY \"Num\" LIMIT 1)")
            .arg(d.ciEquals(QStringLiteral("SangCode"))),
        {delta, sangCode});
    const bool changed = q.numRowsAffected() > 0;
    q.finish();
    return changed;
}

void SalesQueries::clearScratch()
{
    m_db.remove(QStringLiteral("SalesTmp"), QString());
}

QList<QSqlRecord> SalesQueries::scratchLines()
{
    return m_db.records(QStringLiteral("SELECT * FROM \"SalesTmp\" ORDER BY \"Num\""));
}

qint64 SalesQueries::addScratchLine(const QVariantMap &row)
{
    return m_db.insert(QStringLiteral("SalesTmp"), row);
}
