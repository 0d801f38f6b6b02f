#include "SmsQueries.h"
#include "Database.h"
#include "QueryModel.h"

void SmsQueries::openSaved(QueryModel &result, int theme)
{
    if (theme == 0)
        result.open(QStringLiteral("SELECT \"Num\", \"aText\" FROM \"Emoticon\" ORDER BY \"Num\""));
    else
        result.open(QStringLiteral("SELECT \"Num\", \"aText\" FROM \"Emoticon\" WHERE \"Gubun\" = ? ORDER BY \"Num\""),
                    {theme});
}

void SmsQueries::addSaved(int theme, const QString &text)
{
    m_db.insert(QStringLiteral("Emoticon"), {{QStringLiteral("Gubun"), theme}, {QStringLiteral("aText"), text}});
}

void SmsQueries::deleteSaved(qint64 num)
{
    m_db.remove(QStringLiteral("Emoticon"), QStringLiteral("\"Num\" = ?"), {num});
}
