#include "ProductQueries.h"
#include "Database.h"
#include "QueryModel.h"

QString ProductQueries::greatestSerial()
{
    return m_db.scalar(QStringLiteral("SELECT MAX(substr(\"SangCode\", 5, 5)) FROM \"Sangpum\"")).toString();
}

QString ProductQueries::codeWithSerial(const QString &serial)
{
    return m_db
        .scalar(QStringLiteral("SELECT \"SangCode\" FROM \"Sangpum\" WHERE substr(\"SangCode\", 5, 5) = ? "
                               "ORDER BY \"Num\" LIMIT 1"),
                {serial})
        .toString();
}

qint64 ProductQueries::findByBarcode(const QString &barcode)
{
    const Dialect &d = m_db.dialect();
    return m_db
        .scalar(QStringLiteral("SELECT \"Num\" FROM \"Sangpum\" WHERE %1 ORDER BY \"Num\" LIMIT 1")
                    .arg(d.ciEquals(QStringLiteral("BarCode"))),
                {barcode})
        .toLongLong();
}

qint64 ProductQueries::findByCode(const QString &code)
{
    const Dialect &d = m_db.dialect();
    return m_db
        .scalar(QStringLiteral("SELECT \"Num\" FROM \"Sangpum\" WHERE %1 ORDER BY \"Num\" LIMIT 1")
                    .arg(d.ciEquals(QStringLiteral("SangCode"))),
                {code})
        .toLongLong();
}

void ProductQueries::openNameSearch(QueryModel &model, const QString &text)
{
    model.setTable(QStringLiteral("Sangpum"));
    model.open(QStringLiteral("SELECT * FROM \"Sangpum\" WHERE %1 ORDER BY \"Num\"")
                   .arg(m_db.dialect().ciLike(QStringLiteral("SangName"))),
               {Dialect::containsPattern(text)});
}


QSqlRecord ProductQueries::product(qint64 num)
{
    const QList<QSqlRecord> rows = m_db.records(QStringLiteral("SELECT * FROM \"Sangpum\" WHERE \"Num\" = ?"), {num});
    return rows.isEmpty() ? QSqlRecord() : rows.first();
}

void ProductQueries::openPicker(QueryModel &model, const QString &text, bool byName)
{
    const QString field = byName ? QStringLiteral("SangName") : QStringLiteral("SangCode");
    model.setTable(QStringLiteral("Sangpum"));
    if (text.isEmpty()) {
        model.open(QStringLiteral("SELECT * FROM \"Sangpum\" ORDER BY \"%1\", \"Num\"").arg(field));
        return;
    }
    model.open(QStringLiteral("SELECT * FROM \"Sangpum\" WHERE %1 ORDER BY \"%2\", \"Num\"")
                   .arg(m_db.dialect().ciLike(field), field),
               {Dialect::containsPattern(text)});
}
