/*
 * Reads the customers' consent to advertising and stores, updates and lists the per-recipient
 * results of message batches in MsgResult. A run's recipients are added all at once before
 * sending; batch-wide and per-recipient updates then move each State toward a final one, and
 * openRows and rowsOf read the rows back through one shared SELECT ordered by Num.
 */
#include "MessageQueries.h"
#include "Database.h"
#include "common/Cp949.h"

#include <QSqlQuery>

QHash<QString, MessageQueries::Consent> MessageQueries::consents()
{
    QHash<QString, Consent> out;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Gono\", \"Dmyn\" FROM \"Gomast\""));
    // Numbers are trimmed but keep their letter case, so numbers differing only in case make
    // separate entries; a repeated number keeps the row read last.
    while (q.next())
        out.insert(q.value(0).toString().trimmed(), {q.value(1).toString().trimmed(), QDate()});
    // The first result is released before the second query runs on the same connection.
    q.finish();
    QSqlQuery p = m_db.exec(QStringLiteral("SELECT \"Gono\", MAX(\"GDate\") FROM \"Pay\" WHERE \"Gjong\" = ? GROUP BY \"Gono\""),
                            {QStringLiteral("판매")});
    while (p.next()) {
        const QString gono = p.value(0).toString().trimmed();
        auto it = out.find(gono);
        if (it != out.end())
            it->lastPurchase = QDate::fromString(p.value(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    return out;
}

void MessageQueries::addRows(const QList<Row> &rows)
{
    // Every recipient of the run is inserted under this one transaction and committed once, after
    // the last insert.
    Transaction t(m_db);
    for (const Row &r : rows)
        m_db.insert(QStringLiteral("MsgResult"), {{QStringLiteral("RequestKey"), r.requestKey},
                                                  {QStringLiteral("Provider"), r.provider},
                                                  {QStringLiteral("Kind"), r.kind},
                                                  {QStringLiteral("BatchNo"), r.batchNo},
                                                  {QStringLiteral("SentAt"), r.sentAt},
                                                  {QStringLiteral("ProviderId"), r.providerId},
                                                  // the name only labels the row: a long one is cut, never refused
                                                  {QStringLiteral("gName"), Cp949Cut(r.name, 40)},
                                                  {QStringLiteral("Number"), r.number},
                                                  {QStringLiteral("State"), r.state},
                                                  {QStringLiteral("Note"), r.note},
                                                  {QStringLiteral("Fee"), r.fee}});
    t.commit();
}

void MessageQueries::setBatchState(const QString &requestKey, const QString &state, const QString &providerId,
                                   const QString &note)
{
    // The note is cut by Cp949Cut to 80 rather than refused for length.
    QVariantMap v{{QStringLiteral("State"), state}, {QStringLiteral("Note"), Cp949Cut(note, 80)}};
    // An empty provider id leaves the stored one as it is.
    if (!providerId.isEmpty())
        v.insert(QStringLiteral("ProviderId"), providerId);
    // Recipients already final keep their result.
    m_db.update(QStringLiteral("MsgResult"), v, QStringLiteral("\"RequestKey\" = ? AND \"State\" IN (?, ?, ?)"),
                {requestKey, kBefore, kAccepted, kCheck});
}

void MessageQueries::setRecipientState(const QString &requestKey, const QString &number, const QString &state,
                                       const QString &note, double fee)
{
    // Matches on request key and number, so every row of that number in the batch changes; unlike
    // setBatchState, a final state is overwritten too.
    m_db.update(QStringLiteral("MsgResult"),
                {{QStringLiteral("State"), state}, {QStringLiteral("Note"), Cp949Cut(note, 80)}, {QStringLiteral("Fee"), fee}},
                QStringLiteral("\"RequestKey\" = ? AND \"Number\" = ?"), {requestKey, number});
}

void MessageQueries::setRecipientStates(const QList<Update> &updates)
{
    // An empty list opens no transaction.
    if (updates.isEmpty())
        return;
    Transaction t(m_db);
    for (const Update &u : updates)
        setRecipientState(u.requestKey, u.number, u.state, u.note, u.fee);
    t.commit();
}

QList<MessageQueries::Row> MessageQueries::read(const QString &where, const QVariantList &params)
{
    QList<Row> out;
    // The condition text is joined into the statement as given; its ? marks take params in order.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"RequestKey\", \"Provider\", \"Kind\", \"BatchNo\", \"SentAt\", "
                                           "\"ProviderId\", \"gName\", \"Number\", \"State\", \"Note\", \"Fee\" "
                                           "FROM \"MsgResult\" WHERE ") + where + QStringLiteral(" ORDER BY \"Num\""),
                            params);
    while (q.next()) {
        Row r;
        r.requestKey = q.value(0).toString();
        r.provider = q.value(1).toString();
        r.kind = q.value(2).toInt();
        r.batchNo = q.value(3).toInt();
        r.sentAt = q.value(4).toString();
        r.providerId = q.value(5).toString();
        r.name = q.value(6).toString();
        r.number = q.value(7).toString();
        r.state = q.value(8).toString();
        r.note = q.value(9).toString();
        r.fee = q.value(10).toDouble();
        out << r;
    }
    return out;
}

QList<MessageQueries::Row> MessageQueries::openRows(const QString &provider)
{
    // The subquery picks every batch with any recipient still open, so finished recipients of such
    // a batch are returned too; the provider filter applies to the rows returned.
    return read(QStringLiteral("\"Provider\" = ? AND \"RequestKey\" IN (SELECT \"RequestKey\" FROM \"MsgResult\" "
                               "WHERE \"State\" IN (?, ?, ?))"),
                {provider, kBefore, kAccepted, kCheck});
}

QList<MessageQueries::Row> MessageQueries::rowsOf(const QString &requestKey)
{
    return read(QStringLiteral("\"RequestKey\" = ?"), {requestKey});
}
