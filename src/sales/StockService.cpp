/*
 * Validates stock movements and writes them to the SangInOut rows through StockQueries, moving
 * product stock through SalesQueries, inside one Transaction per call. apply, correct and remove
 * each take the movements' numbering lock first, then write, calling step() after every write so a
 * test hook can stop the run, and commit last. Any DbError from a query or from the hook becomes a
 * failed Outcome. quantityProblem and priceProblem serve both the entry check in apply and the
 * check of new values in correct.
 */
#include "StockService.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/SalesQueries.h"
#include "data/StockQueries.h"
#include "users/Session.h"

#include <QDate>
#include <cmath>
#include <limits>

namespace {

const QString kPurchase = QStringLiteral("매입");
const QString kReturn = QStringLiteral("반품");

// Names a line in messages: its trimmed product name, else its trimmed code, else its one-based
// position, so index 0 gives "1번째 상품".
QString lineLabel(const StockLine &l, int index)
{
    if (!l.sangName.trimmed().isEmpty())
        return l.sangName.trimmed();
    if (!l.sangCode.trimmed().isEmpty())
        return l.sangCode.trimmed();
    return QStringLiteral("%1번째 상품").arg(index + 1);
}

// The stock change a stored movement made: +Su for a purchase, -Su for a
// return to the supplier, nothing for a kind this program does not write.
int effectOf(const QString &kind, int su)
{
    if (kind == kPurchase)
        return su;
    if (kind == kReturn)
        return -su;
    return 0;
}

const QString kGone = QStringLiteral("상품 입고/반품 내역이 없습니다.\r\r이미 삭제된 내역입니다. 목록을 다시 확인하세요.");

} // namespace

QString StockService::kindText(StockInput::Kind kind)
{
    return kind == StockInput::Kind::Return ? kReturn : kPurchase;
}

// Accepts only finite whole numbers from 1 up to the largest int, so the later int(su) is exact: 3
// passes, while 0, 2.5, NaN and 3e9 are refused. The input is echoed with up to 12 significant
// digits.
std::optional<QString> StockService::quantityProblem(double su, const QString &label)
{
    if (!std::isfinite(su) || su < 1 || su != std::floor(su) || su > std::numeric_limits<int>::max())
        return QStringLiteral("'%1'의 수량이 올바르지 않습니다.\r\r수량은 1 이상의 정수로 입력하세요. (입력: %2)")
            .arg(label, QString::number(su, 'g', 12));
    return std::nullopt;
}

std::optional<QString> StockService::priceProblem(double price, const QString &label)
{
    // Zero is allowed; only non-finite and negative prices are refused.
    if (!std::isfinite(price))
        return QStringLiteral("'%1'의 단가에 숫자가 아닌 값이 있습니다.").arg(label);
    if (price < 0)
        return QStringLiteral("'%1'의 단가는 0보다 작을 수 없습니다.").arg(label);
    return std::nullopt;
}

void StockService::step(const QString &name) const
{
    // Without a hook set, each step does nothing.
    if (m_step)
        m_step(name);
}

Outcome StockService::apply(const StockInput &in)
{
    if (in.comCode.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("입고처를 선택하세요"));
    // The date must match yyyy-MM-dd exactly after trimming; a month or day without its leading
    // zero does not parse and is refused.
    const QDate day = QDate::fromString(in.date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return Outcome::refused(QStringLiteral("거래일이 올바른 날짜가 아닙니다.\r\r입력한 날짜: %1").arg(in.date));
    // Every line is checked before the transaction starts, so one bad line refuses the whole input
    // with nothing written.
    for (int i = 0; i < in.lines.size(); ++i) {
        const StockLine &l = in.lines[i];
        if (const auto bad = quantityProblem(l.su, lineLabel(l, i)))
            return Outcome::refused(*bad);
        if (const auto bad = priceProblem(l.inPay, lineLabel(l, i)))
            return Outcome::refused(*bad);
    }
    // An empty list passes the checks and succeeds without opening a transaction.
    if (in.lines.isEmpty())
        return Outcome::done();

    const QString kind = kindText(in.kind);
    // Purchases add the quantity to stock and returns subtract it, the same rule effectOf applies
    // to stored rows.
    const int sign = in.kind == StockInput::Kind::Return ? -1 : 1;
    try {
        Transaction tx(m_db);
        tx.lockNumbering(StockQueries::numbering());
        step(QStringLiteral("lock"));
        StockQueries stock(m_db);
        SalesQueries sales(m_db);
        // One time text is taken for the whole input, so all its rows share GTime.
        const QString time = TimeText(Clock::now().time());
        for (int i = 0; i < in.lines.size(); ++i) {
            const StockLine &l = in.lines[i];
            // Exact, since quantityProblem allowed only whole numbers within int range.
            const int su = int(l.su);
            // OutPay is the line total: Su 3 at Danga 1200.5 stores 3601.5.
            stock.insertMovement({{QStringLiteral("GJong"), kind},
                                  {QStringLiteral("ComCode"), in.comCode.trimmed()},
                                  {QStringLiteral("GDate"), DateText(day)},
                                  {QStringLiteral("GWeek"), WeekdayName(day)},
                                  {QStringLiteral("GTime"), time},
                                  {QStringLiteral("SangCode"), l.sangCode},
                                  {QStringLiteral("Barcode"), l.barcode},
                                  {QStringLiteral("SangName"), l.sangName},
                                  {QStringLiteral("Danga"), l.inPay},
                                  {QStringLiteral("Su"), double(su)},
                                  {QStringLiteral("OutPay"), su * l.inPay}});
            step(QStringLiteral("row %1").arg(i + 1));
            // A line without a product code is stored but moves no stock.
            if (!l.sangCode.isEmpty()) {
                sales.addToStock(l.sangCode, sign * su);
                step(QStringLiteral("stock %1").arg(i + 1));
            }
        }
        step(QStringLiteral("commit"));
        // Only here do the rows and stock changes become final; a DbError from any query or step
        // hook before it skips the commit and is returned as a failed Outcome.
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome StockService::correct(qint64 num, double danga, double su)
{
    try {
        Transaction tx(m_db);
        tx.lockNumbering(StockQueries::numbering());
        step(QStringLiteral("lock"));
        StockQueries stock(m_db);
        // The row is read while the lock is held, so the old quantity used below is the one stored
        // now, not one the caller saw earlier.
        const std::optional<QSqlRecord> row = stock.movement(num);
        if (!row)
            return Outcome::refused(kGone);
        // Validation comes after the read because messages name the product from the stored row; a
        // refusal returns before anything is written.
        const QString label = row->value(QStringLiteral("SangName")).toString();
        if (const auto bad = quantityProblem(su, label))
            return Outcome::refused(*bad);
        if (const auto bad = priceProblem(danga, label))
            return Outcome::refused(*bad);
        const QString kind = row->value(QStringLiteral("GJong")).toString();
        // Stored Su is read as a double and rounded to the nearest integer.
        const int oldSu = int(std::llround(row->value(QStringLiteral("Su")).toDouble()));
        const int newSu = int(su);
        // A row that vanished between the read and the update throws with the 'gone' message,
        // which the catch below returns as failed.
        if (!stock.updateMovement(num, danga, newSu, newSu * danga))
            throw DbError(kGone);
        step(QStringLiteral("row"));
        const QString code = row->value(QStringLiteral("SangCode")).toString();
        // Only the difference moves stock, using the row's stored kind: a purchase changed from 5
        // to 3 gives 3 - 5 = -2, a return changed from 5 to 3 gives -3 - (-5) = +2, and any other
        // kind gives 0.
        const int delta = effectOf(kind, newSu) - effectOf(kind, oldSu);
        if (!code.isEmpty() && delta != 0) {
            SalesQueries(m_db).addToStock(code, delta);
            step(QStringLiteral("stock"));
        }
        step(QStringLiteral("commit"));
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome StockService::remove(qint64 num, const QString &userLevel)
{
    // A restricted user is refused before the database is touched.
    if (userLevel == kLevelRestricted)
        return Outcome::refused(QStringLiteral("상품 입고/반품 내역을 삭제할 권한이 없습니다.\r\r사용제한 등급은 삭제할 수 없습니다."));
    try {
        Transaction tx(m_db);
        tx.lockNumbering(StockQueries::numbering());
        step(QStringLiteral("lock"));
        StockQueries stock(m_db);
        const std::optional<QSqlRecord> row = stock.movement(num);
        if (!row)
            return Outcome::refused(kGone);
        const QString code = row->value(QStringLiteral("SangCode")).toString();
        const int su = int(std::llround(row->value(QStringLiteral("Su")).toDouble()));
        // Undoes the stored effect: deleting a purchase of 4 lowers stock by 4, deleting a return
        // of 4 raises it by 4.
        const int delta = -effectOf(row->value(QStringLiteral("GJong")).toString(), su);
        // Stock is adjusted before the row is deleted; if the delete then finds no row, the thrown
        // DbError fails the whole call and nothing is committed.
        if (!code.isEmpty() && delta != 0) {
            SalesQueries(m_db).addToStock(code, delta);
            step(QStringLiteral("stock"));
        }
        if (!stock.removeMovement(num))
            throw DbError(kGone);
        step(QStringLiteral("row"));
        step(QStringLiteral("commit"));
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}
