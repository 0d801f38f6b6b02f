/*
 * Implements the customer record rules: number width and padding, the next free number, the
 * defaults of a new record, posting and renumbering under a numbering lock, and the yearly dates
 * and age. A new number is the last stored number read as a whole number plus one, so isDigitsOnly
 * guards renumbering and checkNewNumber. post and renumber both open a Transaction and take the
 * Gono numbering lock before checking whether a number exists. They commit only after the write,
 * so the check and the write both happen under that one lock.
 */
#include "CustomerService.h"
#include "calendar/AnniversaryDate.h"
#include "common/Clock.h"
#include "common/Cp949.h"
#include "common/TextUtil.h"
#include "data/CustomerQueries.h"
#include "data/Database.h"
#include "data/RowEditor.h"

#include <cmath>
#include <limits>

namespace {
// Upper limit for a generated number, measured with Cp949Length rather than in characters.
const int kGonoBytes = 10;
} // namespace

int CustomerService::readEnd(const QVariant &setting)
{
    if (setting.isNull())
        return 5;
    bool ok = false;
    const double d = setting.toDouble(&ok);
    // A setting of 4.6 rounds to 5, and a value that does not read as a number falls back to 5.
    return ok ? int(std::lround(d)) : 5;
}

QString CustomerService::formatNumber(qint64 n, int readEnd, int maxZeros)
{
    // With n 42 and readEnd 5 this gives "00042". With readEnd 0 or 16 under the default maxZeros
    // 15 it gives "42". A number already longer than the width is never cut.
    const int width = (readEnd >= 1 && readEnd <= maxZeros) ? readEnd : 0;
    QString digits = QString::number(n < 0 ? -n : n);
    if (digits.size() < width)
        digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    // The sign goes back on after padding, so -42 with width 5 gives "-00042".
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString CustomerService::nextNumber(Database &db, int readEnd)
{
    qint64 n = 1;
    if (const std::optional<QString> last = CustomerQueries(db).lastNumber()) {
        const QString text = *last;
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        // The max check keeps v + 1 from overflowing.
        if (!ok || v == std::numeric_limits<qint64>::max())
            throw DbError(QStringLiteral("마지막 고객번호 [%1] 가 숫자가 아니어서 새 고객번호를 만들 수 없습니다.\r\r"
                                         "고객번호를 숫자로 고친 뒤 다시 등록하세요.")
                              .arg(text));
        n = v + 1;
    }
    const QString gono = formatNumber(n, readEnd);
    // readEnd may be up to 15, so a wide setting or a long last number can give a number over 10
    // bytes, and it is refused here.
    if (Cp949Length(gono) > kGonoBytes)
        throw DbError(QStringLiteral("새 고객번호 [%1] 가 %2자리를 넘습니다.\r\r기본설정의 유효자리 수를 확인하세요.")
                          .arg(gono)
                          .arg(kGonoBytes));
    return gono;
}

QVariantMap CustomerService::newCustomerValues(const QString &gono, const QString &name, const QDate &today)
{
    const QString day = DateText(today);
    return {
        {QStringLiteral("Gono"), gono},
        {QStringLiteral("gName"), name},
        {QStringLiteral("gLevel"), QStringLiteral("실버")},
        {QStringLiteral("Incount"), 1.0},
        {QStringLiteral("IssueCnt"), 0},
        {QStringLiteral("Outpay"), 0.0},
        {QStringLiteral("BonusJanPay"), 0.0},
        {QStringLiteral("MiPay"), 0.0},
        {QStringLiteral("FirstDate"), day},
        {QStringLiteral("LastDate"), day},
        {QStringLiteral("Dmto"), QStringLiteral("자택")},
        {QStringLiteral("Dmyn"), QStringLiteral("허용")},
        {QStringLiteral("Nai"), 0},
    };
}

void CustomerService::post(Database &db, RowEditor &row, bool numberHandedOut, int readEnd)
{
    // Works on a copy so that a throw before commit leaves the caller's row as it was; the copy is
    // assigned back only after commit.
    RowEditor posted = row;
    Transaction tx(db);
    if (posted.isInserting()) {
        // Locks before the existence check, so another counter cannot store the same number
        // between the check and the insert.
        tx.lockNumbering(QStringLiteral("Gono"));
        if (CustomerQueries(db).numberExists(posted.text(QStringLiteral("Gono")))) {
            // A number chosen by hand (or read from a card) is never shared.
            if (!numberHandedOut)
                throw DbError(QStringLiteral("고객번호 %1은(는) 이미 있는 번호입니다.\r\r다른 번호를 입력하세요")
                                  .arg(posted.text(QStringLiteral("Gono"))));
            // nextNumber runs inside the lock, so the number it reads past already counts the one
            // just found taken.
            posted.setValue(QStringLiteral("Gono"), nextNumber(db, readEnd));
        }
    }
    posted.post(db);
    tx.commit();
    row = posted;
}

bool CustomerService::nameExists(Database &db, const QString &name)
{
    return CustomerQueries(db).nameExists(name);
}

bool CustomerService::numberExists(Database &db, const QString &gono)
{
    return CustomerQueries(db).numberExists(gono);
}

CustomerService::Renumber CustomerService::renumber(Database &db, qint64 key, const QString &oldGono,
                                                    const QString &newGono)
{
    // Spaces around the typed number are ignored: " 0042 " is checked as "0042".
    const QString to = newGono.trimmed();
    if (to.isEmpty())
        return Renumber::Empty;
    if (!isDigitsOnly(to))
        return Renumber::NotDigits;
    Transaction tx(db);
    // Held so that two counters cannot both give out the number.
    tx.lockNumbering(QStringLiteral("Gono"));
    CustomerQueries q(db);
    if (q.numberExists(to))
        return Renumber::Exists;
    q.renumber(key, oldGono, to);
    tx.commit();
    return Renumber::Done;
}

bool CustomerService::isDigitsOnly(const QString &gono)
{
    if (gono.isEmpty())
        return false;
    for (const QChar c : gono)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

CustomerService::Renumber CustomerService::checkNewNumber(Database &db, const QString &newGono)
{
    const QString to = newGono.trimmed();
    if (to.isEmpty())
        return Renumber::Empty;
    if (!isDigitsOnly(to))
        return Renumber::NotDigits;
    return CustomerQueries(db).numberExists(to) ? Renumber::Exists : Renumber::Done;
}

std::optional<QString> CustomerService::thisYearDate(const QString &dateText, const QString &kind)
{
    return AnniversaryThisYear(dateText, kind);
}

std::optional<int> CustomerService::age(const QString &birthText)
{
    if (!IsValidDateText(birthText))
        return std::nullopt;
    // Count age: a customer born in the current year is 1, and one born the year before is 2.
    return Clock::today().year() - ParseDateText(birthText).year() + 1;
}

std::optional<QString> CustomerService::ageProblem(const QVariant &typed)
{
    // Blank input means no age and is accepted.
    if (typed.isNull() || typed.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double a = typed.toDouble(&ok);
    // Whole values 0..150 pass even when typed as "30.0"; 30.5 or -1 get the message.
    if (ok && a >= 0 && a <= 150 && a == std::floor(a))
        return std::nullopt;
    return QStringLiteral("나이는 0에서 150 사이의 정수로 입력하세요.\r\r입력한 값: %1").arg(typed.toString());
}
