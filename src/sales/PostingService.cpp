#include "PostingService.h"
#include "PendingCard.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/PayQueries.h"
#include "data/SalesQueries.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kSale = QStringLiteral("판매");
const QString kReturn = QStringLiteral("반품");
const QString kPayment = QStringLiteral("입금");
const QString kGift = QStringLiteral("사은");

// Won amounts summed as floating-point numbers may miss by a hair; less
// than this is no money at all.
const double kSlack = 0.001;

// 0 instead of -0, so a negated zero shows as 0.
double negated(double v)
{
    return v == 0 ? 0.0 : -v;
}

QString money(double v)
{
    return FormatMoney(v);
}

// Money is kept in whole won: a fraction typed is refused, not rounded
// away behind the user's back.
std::optional<QString> wholeWon(const QString &caption, double d)
{
    if (d == std::floor(d))
        return std::nullopt;
    return QStringLiteral("'%1'은(는) 원 단위로 입력하세요.\r\r1원보다 작은 금액은 받을 수 없습니다. (입력한 값: %2)")
        .arg(caption, QString::number(d, 'g', 15));
}

// The product screen's bound for a price, applied to a line's amount too:
// well within what the data keeps exactly.
constexpr double kMaxPrice = 999999999999.0;

// A payment field as the dialog holds it: a number, empty (0) or the text
// typed. Refuses what is not a finite number of 0 or more.
std::optional<QString> readAmount(const QVariant &v, const QString &caption, double *out)
{
    double d = 0;
    bool ok = true;
    if (!v.isNull() && v.isValid()) {
        if (v.typeId() == QMetaType::QString)
            ok = ParseNumber(v.toString(), &d);
        else
            d = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return QStringLiteral("'%1'에 숫자가 아닌 값이 있습니다.\r\r입력한 값: %2").arg(caption, v.toString());
    if (d < 0)
        return QStringLiteral("'%1' 금액은 0보다 작을 수 없습니다.\r\r입력한 값: %2").arg(caption, money(d));
    if (const auto bad = wholeWon(caption, d))
        return bad;
    *out = d;
    return std::nullopt;
}

// The transaction date: exactly "YYYY-MM-DD" and a day of the calendar.
std::optional<QString> readDate(const QString &text, QDate *out)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return QStringLiteral("거래일이 올바른 날짜가 아닙니다.\r\r입력한 날짜: %1").arg(text);
    *out = d;
    return std::nullopt;
}

QString lineLabel(const SaleLine &l, int index)
{
    if (!l.sangName.trimmed().isEmpty())
        return l.sangName.trimmed();
    if (!l.sangCode.trimmed().isEmpty())
        return l.sangCode.trimmed();
    return QStringLiteral("%1번째 상품").arg(index + 1);
}

std::optional<QString> checkLine(const SaleLine &l, int index)
{
    const QString label = lineLabel(l, index);
    if (!std::isfinite(l.su) || l.su < 1 || l.su != std::floor(l.su) || l.su > std::numeric_limits<int>::max())
        return QStringLiteral("'%1'의 수량이 올바르지 않습니다.\r\r수량은 1 이상의 정수로 입력하세요. (입력: %2)")
            .arg(label, QString::number(l.su));
    const struct
    {
        const char *caption;
        double value;
    } amounts[] = {{"판매단가", l.danga}, {"입고단가", l.inPay}, {"할인금액", l.dcPay}, {"판매금액", l.amount()}};
    for (const auto &a : amounts) {
        if (!std::isfinite(a.value))
            return QStringLiteral("'%1'의 %2에 숫자가 아닌 값이 있습니다.").arg(label, QString::fromUtf8(a.caption));
        if (a.value < 0)
            return QStringLiteral("'%1'의 %2은(는) 0보다 작을 수 없습니다.").arg(label, QString::fromUtf8(a.caption));
        if (a.value > kMaxPrice)
            return QStringLiteral("'%1'의 %2이(가) 너무 큽니다.\r\r%3원까지 입력할 수 있습니다. (입력: %4)")
                .arg(label, QString::fromUtf8(a.caption), money(kMaxPrice), QString::number(a.value, 'g', 15));
        if (const auto bad = wholeWon(label + QStringLiteral("'의 '") + QString::fromUtf8(a.caption), a.value))
            return bad;
    }
    return std::nullopt;
}

// The description of a transaction of k lines: the first name, then how
// many more kinds.
QString bigoOf(const QString &firstName, int k)
{
    if (k < 2)
        return firstName;
    return firstName + QStringLiteral(" 외 ") + QString::number(k - 1) + QStringLiteral(" 종");
}

QString noCustomer(const QString &gono)
{
    return QStringLiteral("고객번호 [%1] 의 고객이 없습니다.\r\r고객 목록을 다시 확인하세요.").arg(gono);
}

// Date fields every row of a transaction carries.
QVariantMap dated(const QString &gjong, const QString &gono, const QDate &day, const QString &time,
                  const QString &salesCode)
{
    return {{QStringLiteral("Gjong"), gjong},
            {QStringLiteral("Gono"), gono},
            {QStringLiteral("GDate"), DateText(day)},
            {QStringLiteral("GMonth"), MonthText(day)},
            {QStringLiteral("GWeek"), WeekdayName(day)},
            {QStringLiteral("GTime"), time},
            {QStringLiteral("SalesCode"), salesCode}};
}

} // namespace

QString PostingService::salesCodeOf(const QString &date, int number)
{
    return PayQueries::salesCode(date, number);
}

std::optional<QString> PostingService::lineProblem(const SaleLine &line, int index)
{
    return checkLine(line, index);
}

void PostingService::step(const QString &name) const
{
    if (m_step)
        m_step(name);
}

qint64 PostingService::insertNumbered(QVariantMap &pay, QList<QVariantMap> &lines, const QDate &day)
{
    // Last in the posting: the day's counter row stays locked from here to
    // the commit, and other counters wait only that long. A number a
    // transaction already has (a counter row lost or set back by an old
    // backup of one table or a hand edit) is skipped.
    const qint64 num = PayQueries(m_db).insertNumbered(DateText(day), pay, lines);
    step(QStringLiteral("number"));
    step(QStringLiteral("pay"));
    if (!lines.isEmpty())
        step(QStringLiteral("lines"));
    return num;
}

void PostingService::moveStock(QList<std::pair<QString, int>> moves)
{
    // In code order (letter case ignored): two postings sharing products
    // lock their rows in one order and never wait on each other in a ring.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const auto &a, const auto &b) { return a.first.toLower() < b.first.toLower(); });
    SalesQueries salesQ(m_db);
    int n = 0;
    for (const auto &[code, delta] : moves) {
        salesQ.addToStock(code, delta);
        step(QStringLiteral("stock %1").arg(++n));
    }
}

PostingResult PostingService::postSale(const SaleInput &in)
{
    PostingResult r;
    const bool isReturn = in.kind == SaleInput::Kind::Return;
    const QString gjong = isReturn ? kReturn : kSale;
    const double sign = isReturn ? -1 : 1;
    // A return stores its amounts negated (and a zero as 0, not -0).
    const auto signedAmount = [sign](double v) {
        const double s = sign * v;
        return s == 0 ? 0.0 : s;
    };
    auto refuse = [&r](const QString &message) {
        r.outcome = Outcome::refused(message);
        return r;
    };

    // Everything the input alone decides, before the data is touched.
    QDate day;
    if (const auto bad = readDate(in.date, &day))
        return refuse(*bad);
    if (in.lines.isEmpty())
        return refuse(isReturn ? QStringLiteral("반품할 상품이 없습니다.") : QStringLiteral("판매할 상품이 없습니다."));
    double saleTotal = 0, lineDiscounts = 0, costTotal = 0;
    for (int i = 0; i < in.lines.size(); ++i) {
        const SaleLine &l = in.lines[i];
        if (const auto bad = checkLine(l, i))
            return refuse(*bad);
        saleTotal += l.amount();
        lineDiscounts += l.dcPay;
        costTotal += l.inPay * l.su;
    }
    double discount = lineDiscounts, card = 0, cash = 0, points = 0;
    if (!in.discountTotal.isNull()) {
        if (const auto bad = readAmount(in.discountTotal, QStringLiteral("할인합계"), &discount))
            return refuse(*bad);
    }
    if (const auto bad = readAmount(in.card, QStringLiteral("카드입금"), &card))
        return refuse(*bad);
    if (const auto bad = readAmount(in.cash, QStringLiteral("현금입금"), &cash))
        return refuse(*bad);
    if (const auto bad = readAmount(in.pointsUsed, QStringLiteral("적립사용"), &points))
        return refuse(*bad);
    const double due = saleTotal - discount;
    if (due < -kSlack)
        return refuse(QStringLiteral("할인합계가 판매합계보다 많습니다.\r\r판매합계: %1, 할인합계: %2")
                          .arg(money(saleTotal), money(discount)));
    // Card and points cannot be handed back over the counter; cash above
    // what is left is change or a credit, as the cashier chose.
    if (card + points > due + kSlack)
        return refuse(QStringLiteral("카드입금과 적립사용의 합이 결제할 금액보다 많습니다.\r\r결제할 금액: %1\r카드, 적립사용 합계: %2")
                          .arg(money(due), money(card + points)));
    double unpaid = due - card - points - cash;
    if (unpaid < -kSlack && in.giveChange) {
        cash += unpaid;
        unpaid = 0;
    }
    if (std::fabs(unpaid) < kSlack)
        unpaid = 0;

    try {
        Transaction tx(m_db);
        PayQueries payQ(m_db);
        // The balance as it is now, not as the dialog showed it, and held
        // until the commit: another counter waits before changing it.
        const std::optional<PayQueries::Customer> customer = payQ.customerToChange(in.gono);
        step(QStringLiteral("lock"));
        if (!customer)
            return refuse(noCustomer(in.gono));
        if (!isReturn && points > customer->points + kSlack)
            return refuse(QStringLiteral("적립사용 금액이 적립금 잔액보다 많습니다.\r\r적립금 잔액: %1, 적립사용: %2")
                              .arg(money(customer->points), money(points)));
        const double earned = PointsRate::forLevel(customer->level, m_rates).earned(cash, card);

        const double pointsChange = signedAmount(earned) - signedAmount(points);
        payQ.addToCustomer(customer->num, signedAmount(saleTotal), pointsChange, signedAmount(unpaid),
                           DateText(Clock::today()));
        step(QStringLiteral("customer"));
        // A line without a product code names no product.
        QList<std::pair<QString, int>> moves;
        for (const SaleLine &l : in.lines)
            if (!l.sangCode.isEmpty())
                moves.append({l.sangCode, int(-sign * l.su)});
        moveStock(moves);

        const QString time = TimeText(Clock::now().time());
        QVariantMap pay = dated(gjong, customer->gono, day, time, QString());
        pay.insert(QStringLiteral("InSumPay"), signedAmount(costTotal));
        pay.insert(QStringLiteral("SumPay"), signedAmount(saleTotal));
        pay.insert(QStringLiteral("DcPay"), signedAmount(discount));
        pay.insert(QStringLiteral("CashPay"), signedAmount(cash));
        pay.insert(QStringLiteral("CreditPay"), signedAmount(card));
        pay.insert(QStringLiteral("MiPay"), signedAmount(unpaid));
        pay.insert(QStringLiteral("UsePoint"), signedAmount(points));
        pay.insert(QStringLiteral("NetPay"), signedAmount(saleTotal - discount - costTotal));
        pay.insert(QStringLiteral("BonusPoint"), signedAmount(earned));
        pay.insert(QStringLiteral("Bigo"), bigoOf(in.lines.first().sangName, int(in.lines.size())));
        if (!in.cardCompany.isEmpty())
            pay.insert(QStringLiteral("CardSa"), in.cardCompany);
        QList<QVariantMap> lines;
        for (int i = 0; i < in.lines.size(); ++i) {
            const SaleLine &l = in.lines[i];
            QVariantMap row = dated(gjong, customer->gono, day, time, QString());
            row.insert(QStringLiteral("SangCode"), l.sangCode);
            if (!isReturn)
                row.insert(QStringLiteral("Barcode"), l.barcode);
            row.insert(QStringLiteral("SangName"), l.sangName);
            row.insert(QStringLiteral("InPay"), l.inPay);
            row.insert(QStringLiteral("Danga"), l.danga);
            row.insert(QStringLiteral("Su"), qint64(sign * l.su));
            row.insert(QStringLiteral("DcPay"), signedAmount(l.dcPay));
            row.insert(QStringLiteral("SumPay"), signedAmount(l.amount()));
            lines << row;
        }
        const qint64 payNum = insertNumbered(pay, lines, day);
        const QString code = pay.value(QStringLiteral("SalesCode")).toString();
        step(QStringLiteral("commit"));
        tx.commit();

        pay.insert(QStringLiteral("Num"), payNum);
        r.salesCode = code;
        r.payNum = payNum;
        r.pay = pay;
        r.lines = lines;
        r.gono = customer->gono;
        r.customerName = customer->name;
        r.pointsBalance = customer->points + pointsChange;
        r.card = {isReturn ? QStringLiteral(" 반품") : QStringLiteral(" 판매"), saleTotal, pointsChange, customer->gono,
                  day.toString(QStringLiteral("yyyy-MM-dd"))};
        PendingCard::set(r.card);
    } catch (const DbError &e) {
        r = PostingResult();
        r.outcome = Outcome::failed(e);
    }
    return r;
}

PostingResult PostingService::postPayment(const PaymentInput &in)
{
    PostingResult r;
    auto refuse = [&r](const QString &message) {
        r.outcome = Outcome::refused(message);
        return r;
    };
    QDate day;
    if (const auto bad = readDate(in.date, &day))
        return refuse(*bad);
    double cash = 0, card = 0;
    if (const auto bad = readAmount(in.card, QStringLiteral("카드입금"), &card))
        return refuse(*bad);
    if (const auto bad = readAmount(in.cash, QStringLiteral("현금입금"), &cash))
        return refuse(*bad);
    const double received = cash + card;
    if (received < kSlack)
        return refuse(QStringLiteral("입금할 금액이 없습니다.\r\r현금입금이나 카드입금 금액을 입력하세요."));

    try {
        Transaction tx(m_db);
        PayQueries payQ(m_db);
        const std::optional<PayQueries::Customer> customer = payQ.customerToChange(in.gono);
        step(QStringLiteral("lock"));
        if (!customer)
            return refuse(noCustomer(in.gono));
        const double earned = PointsRate::forLevel(customer->level, m_rates).earned(cash, card);
        payQ.addToCustomer(customer->num, 0, earned, negated(received), DateText(Clock::today()));
        step(QStringLiteral("customer"));

        QVariantMap pay = dated(kPayment, customer->gono, day, TimeText(Clock::now().time()), QString());
        for (const char *zero : {"SumPay", "DcPay", "UsePoint", "NetPay"})
            pay.insert(QString::fromLatin1(zero), 0.0);
        pay.insert(QStringLiteral("CashPay"), cash);
        pay.insert(QStringLiteral("CreditPay"), card);
        pay.insert(QStringLiteral("MiPay"), negated(received));
        pay.insert(QStringLiteral("BonusPoint"), earned);
        pay.insert(QStringLiteral("Bigo"), in.remark);
        if (!in.cardCompany.isEmpty())
            pay.insert(QStringLiteral("CardSa"), in.cardCompany);
        QList<QVariantMap> noLines;
        const qint64 payNum = insertNumbered(pay, noLines, day);
        const QString code = pay.value(QStringLiteral("SalesCode")).toString();
        step(QStringLiteral("commit"));
        tx.commit();

        pay.insert(QStringLiteral("Num"), payNum);
        r.salesCode = code;
        r.payNum = payNum;
        r.pay = pay;
        r.gono = customer->gono;
        r.customerName = customer->name;
        r.pointsBalance = customer->points + earned;
        r.card = {QStringLiteral(" 입금"), received, earned, customer->gono, day.toString(QStringLiteral("yyyy-MM-dd"))};
        PendingCard::set(r.card);
    } catch (const DbError &e) {
        r = PostingResult();
        r.outcome = Outcome::failed(e);
    }
    return r;
}

PostingResult PostingService::postOpening(const OpeningInput &in)
{
    PostingResult r;
    auto refuse = [&r](const QString &message) {
        r.outcome = Outcome::refused(message);
        return r;
    };
    QDate day;
    if (const auto bad = readDate(in.date, &day))
        return refuse(*bad);
    if (!std::isfinite(in.unpaid) || !std::isfinite(in.points) || in.points < 0)
        return refuse(QStringLiteral("이월 적립금은 0 이상이어야 합니다."));
    if (const auto bad = wholeWon(QStringLiteral("미수금액"), in.unpaid))
        return refuse(*bad);
    if (const auto bad = wholeWon(QStringLiteral("적립금액"), in.points))
        return refuse(*bad);
    if (in.unpaid == 0 && in.points == 0)
        return refuse(QStringLiteral("이월할 미수금이나 적립금이 없습니다."));

    try {
        Transaction tx(m_db);
        PayQueries payQ(m_db);
        const std::optional<PayQueries::Customer> customer = payQ.customerToChange(in.gono);
        step(QStringLiteral("lock"));
        if (!customer)
            return refuse(noCustomer(in.gono));
        // Not a visit: the visit count and the last visit stay.
        payQ.addToCustomer(customer->num, 0, in.points, in.unpaid, QString());
        step(QStringLiteral("customer"));
        // A sale of nothing that leaves the balance unpaid and grants the
        // points: sales totals stay as they were, every unpaid and points
        // sum takes the balance in.
        QVariantMap pay = dated(kSale, customer->gono, day, QStringLiteral("00:00"), QString());
        for (const char *zero : {"InSumPay", "SumPay", "DcPay", "CashPay", "CreditPay", "UsePoint", "NetPay"})
            pay.insert(QString::fromLatin1(zero), 0.0);
        pay.insert(QStringLiteral("MiPay"), in.unpaid == 0 ? 0.0 : in.unpaid);
        pay.insert(QStringLiteral("BonusPoint"), in.points);
        pay.insert(QStringLiteral("Bigo"), in.remark.isEmpty() ? QStringLiteral("이월 잔액") : in.remark);
        QList<QVariantMap> noLines;
        const qint64 payNum = insertNumbered(pay, noLines, day);
        const QString code = pay.value(QStringLiteral("SalesCode")).toString();
        step(QStringLiteral("commit"));
        tx.commit();

        pay.insert(QStringLiteral("Num"), payNum);
        r.salesCode = code;
        r.payNum = payNum;
        r.pay = pay;
        r.gono = customer->gono;
        r.customerName = customer->name;
        r.pointsBalance = customer->points + in.points;
    } catch (const DbError &e) {
        r = PostingResult();
        r.outcome = Outcome::failed(e);
    }
    return r;
}

PostingResult PostingService::postGift(const GiftInput &in)
{
    PostingResult r;
    auto refuse = [&r](const QString &message) {
        r.outcome = Outcome::refused(message);
        return r;
    };
    QDate day;
    if (const auto bad = readDate(in.date, &day))
        return refuse(*bad);
    if (in.gifts.isEmpty())
        return refuse(QStringLiteral("선택한 사은품이 없습니다.\r\r사은 가능 품목에서 지급할 사은품을 고르세요."));
    double total = 0;
    for (const GiftChoice &g : in.gifts) {
        if (!std::isfinite(g.points) || g.points < 0)
            return refuse(QStringLiteral("'%1'의 차감 적립금이 올바르지 않습니다.").arg(g.name));
        total += g.points;
    }

    try {
        Transaction tx(m_db);
        PayQueries payQ(m_db);
        // The balance now: another counter may have spent points since the
        // dialog listed what the customer can afford.
        const std::optional<PayQueries::Customer> customer = payQ.customerToChange(in.gono);
        step(QStringLiteral("lock"));
        if (!customer)
            return refuse(noCustomer(in.gono));
        if (total > customer->points + kSlack)
            return refuse(QStringLiteral("사은 합계가 적립금액보다 많습니다.\r\r적립금액: %1, 사은 합계: %2")
                              .arg(money(customer->points), money(total)));
        payQ.addToCustomer(customer->num, 0, negated(total), 0, DateText(Clock::today()));
        step(QStringLiteral("customer"));

        const QString time = TimeText(Clock::now().time());
        QVariantMap pay = dated(kGift, customer->gono, day, time, QString());
        for (const char *zero : {"SumPay", "DcPay", "CashPay", "CreditPay", "MiPay", "NetPay", "BonusPoint"})
            pay.insert(QString::fromLatin1(zero), 0.0);
        pay.insert(QStringLiteral("UsePoint"), total);
        pay.insert(QStringLiteral("Bigo"), bigoOf(in.gifts.first().name, int(in.gifts.size())));
        QList<QVariantMap> lines;
        for (int i = 0; i < in.gifts.size(); ++i) {
            const GiftChoice &g = in.gifts[i];
            QVariantMap row = dated(kGift, customer->gono, day, time, QString());
            row.insert(QStringLiteral("SangCode"), g.code);
            row.insert(QStringLiteral("SangName"), g.name);
            for (const char *zero : {"InPay", "Danga", "DcPay"})
                row.insert(QString::fromLatin1(zero), 0.0);
            row.insert(QStringLiteral("Su"), 0);
            row.insert(QStringLiteral("SumPay"), g.points);
            lines << row;
        }
        const qint64 payNum = insertNumbered(pay, lines, day);
        const QString code = pay.value(QStringLiteral("SalesCode")).toString();
        step(QStringLiteral("commit"));
        tx.commit();

        pay.insert(QStringLiteral("Num"), payNum);
        r.salesCode = code;
        r.payNum = payNum;
        r.pay = pay;
        r.lines = lines;
        r.gono = customer->gono;
        r.customerName = customer->name;
        r.pointsBalance = customer->points - total;
        r.card = {QStringLiteral(" 사은"), 0, negated(total), customer->gono, day.toString(QStringLiteral("yyyy-MM-dd"))};
        PendingCard::set(r.card);
    } catch (const DbError &e) {
        r = PostingResult();
        r.outcome = Outcome::failed(e);
    }
    return r;
}

Outcome PostingService::deleteTransaction(qint64 payNum)
{
    const QString gone = QStringLiteral("삭제할 거래가 없습니다.\r\r이미 삭제된 거래입니다. 목록을 다시 확인하세요.");
    try {
        Transaction tx(m_db);
        PayQueries payQ(m_db);
        SalesQueries salesQ(m_db);
        // The customer's row is locked before the transaction's, as a
        // posting and a customer's deletion lock them. Read locked: a second
        // delete of the same row, here or at another counter, finds it gone
        // and undoes nothing.
        const std::optional<QSqlRecord> seen = payQ.payRow(payNum);
        if (!seen)
            return Outcome::refused(gone);
        std::optional<PayQueries::Customer> customer = payQ.customerToChange(seen->value(QStringLiteral("Gono")).toString());
        const std::optional<QSqlRecord> t = payQ.payRow(payNum, true);
        step(QStringLiteral("lock"));
        if (!t)
            return Outcome::refused(gone);
        if (t->value(QStringLiteral("Gono")) != seen->value(QStringLiteral("Gono")))
            customer = payQ.customerToChange(t->value(QStringLiteral("Gono")).toString());
        const QString gjong = t->value(QStringLiteral("Gjong")).toString();
        const QString code = t->value(QStringLiteral("SalesCode")).toString();

        if (!code.isEmpty()) {
            QList<std::pair<QString, int>> moves;
            for (const QSqlRecord &l : salesQ.linesOf(code)) {
                const QString kind = l.value(QStringLiteral("Gjong")).toString();
                const QString sangCode = l.value(QStringLiteral("SangCode")).toString();
                // Sold goods come back, returned goods go out again; a gift
                // line moves no stock even when its code is a product's.
                if ((kind == kSale || kind == kReturn) && !sangCode.isEmpty())
                    moves.append({sangCode, l.value(QStringLiteral("Su")).toInt()});
            }
            moveStock(moves);
            salesQ.removeLinesOf(code);
            step(QStringLiteral("lines"));
        }

        const double sumPay = t->value(QStringLiteral("SumPay")).toDouble();
        const double bonus = t->value(QStringLiteral("BonusPoint")).toDouble();
        const double used = t->value(QStringLiteral("UsePoint")).toDouble();
        const double unpaid = t->value(QStringLiteral("MiPay")).toDouble();
        const double paidIn = t->value(QStringLiteral("CashPay")).toDouble() + t->value(QStringLiteral("CreditPay")).toDouble();
        if (customer) {
            if (gjong == kSale || gjong == kReturn)
                payQ.addToCustomer(customer->num, negated(sumPay), used - bonus, negated(unpaid));
            else if (gjong == kPayment)
                payQ.addToCustomer(customer->num, 0, negated(bonus), paidIn);
            else if (gjong == kGift)
                payQ.addToCustomer(customer->num, 0, used - bonus, 0);
            step(QStringLiteral("customer"));
        }
        if (!payQ.removePay(payNum))
            throw DbError(gone);
        step(QStringLiteral("pay"));
        step(QStringLiteral("commit"));
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome PostingService::deleteCustomer(qint64 customerNum)
{
    try {
        Transaction tx(m_db);
        PayQueries payQ(m_db);
        const std::optional<PayQueries::Customer> customer = payQ.customerToChangeByKey(customerNum);
        step(QStringLiteral("lock"));
        if (!customer)
            return Outcome::refused(QStringLiteral("삭제할 고객이 없습니다.\r\r이미 삭제된 고객입니다. 목록을 다시 확인하세요."));
        payQ.removeRowsOfNumber(customer->gono);
        step(QStringLiteral("rows"));
        payQ.removeCustomerRow(customerNum);
        step(QStringLiteral("customer"));
        step(QStringLiteral("commit"));
        tx.commit();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}
