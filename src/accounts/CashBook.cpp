#include "CashBook.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/RowEditor.h"

QString CashBook::startAfterEnd()
{
    return QStringLiteral("시작일이 종료일보다 늦습니다.\r\r기간을 다시 선택하세요.");
}

QString CashBook::checkPeriod(const QString &from, const QString &to, const QString &invalid)
{
    if (!IsValidDateText(from) || !IsValidDateText(to))
        return invalid;
    if (ParseDateText(from) > ParseDateText(to))
        return startAfterEnd();
    return QString();
}

Outcome CashBook::post(RowEditor &entry)
{
    const QString date = entry.text(QStringLiteral("GDate")).trimmed();
    if (!IsValidDateText(date) || date.size() != 10)
        return Outcome::refused(QStringLiteral("월일을 바르게 입력하세요."));
    // An entry without a code is allowed: it shows in the ledger and the
    // totals per account, not in the ledger per account.
    for (const QString &f : {QStringLiteral("Inpay"), QStringLiteral("Outpay")})
        if (entry.value(f).isNull())
            entry.setValue(f, 0.0);
    const RowEditor before = entry;
    try {
        Transaction tx(m_db);
        tx.lockNumbering(AccountQueries::bookNumbering());
        AccountQueries q(m_db);
        // Balances move from the earlier of the entry's old and new dates on.
        QString from = date;
        if (!entry.isInserting()) {
            const auto stored = q.entry(entry.key());
            if (!stored)
                return Outcome::refused(QStringLiteral("수정하던 자료가 지워졌습니다.\r\r목록을 다시 확인하세요."));
            // An old entry without a date: the whole book.
            from = std::min(from, stored->value(QStringLiteral("GDate")).toString());
        }
        entry.post(m_db);
        q.recalcBalances(from);
        tx.commit();
    } catch (const DbError &e) {
        // A key taken by an insert that was rolled back is no key.
        entry = before;
        return Outcome::failed(e);
    }
    // The balance the entry got is stored; keep the buffer in step.
    if (const auto row = AccountQueries(m_db).entry(entry.key()))
        entry.setStored(QStringLiteral("Janpay"), row->value(QStringLiteral("Janpay")));
    return Outcome::done();
}

Outcome CashBook::remove(qint64 num)
{
    try {
        Transaction tx(m_db);
        tx.lockNumbering(AccountQueries::bookNumbering());
        AccountQueries q(m_db);
        const QString date = q.entryDate(num);
        if (!q.removeEntry(num))
            return Outcome::refused(QStringLiteral("찾을 수 없습니다."));
        q.recalcBalances(date);
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome CashBook::deletePeriod(const QString &from, const QString &to, const QString &today,
                                   AccountQueries::Totals *deleted)
{
    const QString bad = checkPeriod(from, to, QStringLiteral("기간을 정확히 선택하세요"));
    if (!bad.isEmpty())
        return Outcome::refused(bad);
    const QString s = ParseDateText(from).toString(Qt::ISODate), e = ParseDateText(to).toString(Qt::ISODate);
    try {
        Transaction tx(m_db);
        tx.lockNumbering(AccountQueries::bookNumbering());
        AccountQueries q(m_db);
        const AccountQueries::Totals t = q.removePeriod(s, e);
        m_db.insert(QStringLiteral("Account"), {{QStringLiteral("GDate"), today},
                                                {QStringLiteral("GaejungCode"), carriedForwardCode()},
                                                {QStringLiteral("GaejungName"), carriedForwardName()},
                                                {QStringLiteral("InOutText"), s + QStringLiteral("~") + e},
                                                {QStringLiteral("Inpay"), t.in},
                                                {QStringLiteral("Outpay"), t.out}});
        q.recalcBalances(std::min(s, today));
        tx.commit();
        if (deleted)
            *deleted = t;
    } catch (const DbError &err) {
        return Outcome::failed(err);
    }
    return Outcome::done();
}

Outcome CashBook::recalc(const AccountQueries::Progress &progress)
{
    try {
        Transaction tx(m_db);
        tx.lockNumbering(AccountQueries::bookNumbering());
        AccountQueries(m_db).recalcBalances(QString(), progress);
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}
