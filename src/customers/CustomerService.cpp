#include "CustomerService.h"
#include "calendar/SolarLunar.h"
#include "common/Clock.h"
#include "common/Cp949.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/Dm.h"

#include <cmath>
#include <limits>

namespace {
const int kGonoBytes = 10;

SlDate clockToday()
{
    const QDate d = Clock::today();
    return SlDate{d.year(), std::int16_t(d.month()), std::int16_t(d.day())};
}
} // namespace

int CustomerService::readEnd()
{
    if (!Dm)
        return 5;
    const QVariant v = Dm->setupValue(QStringLiteral("ReadEnd"));
    if (v.isNull())
        return 5;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? int(std::lround(d)) : 5;
}

QString CustomerService::formatNumber(qint64 n, int readEnd, int maxZeros)
{
    const int width = (readEnd >= 1 && readEnd <= maxZeros) ? readEnd : 0;
    QString digits = QString::number(n < 0 ? -n : n);
    if (digits.size() < width)
        digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString CustomerService::nextNumber(Database &db, int readEnd)
{
    qint64 n = 1;
    const QList<QSqlRecord> last = db.records(QStringLiteral(
        "SELECT \"Gono\" FROM \"Gomast\" ORDER BY \"Gono\" COLLATE NOCASE DESC, \"Num\" DESC LIMIT 1"));
    if (!last.isEmpty()) {
        const QString text = last.first().value(0).toString();
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok || v == std::numeric_limits<qint64>::max())
            throw DbError(QStringLiteral("마지막 고객번호 [%1] 가 숫자가 아니어서 새 고객번호를 만들 수 없습니다.\r\r"
                                         "고객번호를 숫자로 고친 뒤 다시 등록하세요.")
                              .arg(text));
        n = v + 1;
    }
    const QString gono = formatNumber(n, readEnd);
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

bool CustomerService::nameExists(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM \"Gomast\" WHERE \"gName\" = ? COLLATE NOCASE LIMIT 1"), {name}).isValid();
}

bool CustomerService::numberExists(Database &db, const QString &gono)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM \"Gomast\" WHERE \"Gono\" = ? COLLATE NOCASE LIMIT 1"), {gono}).isValid();
}

CustomerService::Renumber CustomerService::renumber(Database &db, qint64 key, const QString &oldGono,
                                                    const QString &newGono)
{
    const QString to = newGono.trimmed();
    if (to.isEmpty())
        return Renumber::Empty;
    Transaction tx(db);
    if (numberExists(db, to))
        return Renumber::Exists;
    const QVariantMap v{{QStringLiteral("Gono"), to}};
    const QString where = QStringLiteral("\"Gono\" = ? COLLATE NOCASE");
    db.update(QStringLiteral("Pay"), v, where, {oldGono});
    db.update(QStringLiteral("Sales"), v, where, {oldGono});
    db.update(QStringLiteral("Yeyak"), v, where, {oldGono});
    db.update(QStringLiteral("Gomast"), v, QStringLiteral("\"Num\" = ?"), {key});
    tx.commit();
    return Renumber::Done;
}

std::optional<QString> CustomerService::thisYearDate(const QString &dateText, const QString &kind)
{
    if (!IsValidDateText(dateText))
        return std::nullopt;
    const QString text = DateText(ParseDateText(dateText));
    try {
        TSolarLunar conv(clockToday);
        const auto r = conv.ThisYearDate(text.toStdString(), kind.toStdString());
        if (!r)
            return std::nullopt;
        const QString out = QString::fromStdString(*r);
        // A failed lunar conversion comes back as 0000-00-00.
        if (kind == QStringLiteral("음") && !ParseDateText(out).isValid())
            return std::nullopt;
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<int> CustomerService::age(const QString &birthText)
{
    if (!IsValidDateText(birthText))
        return std::nullopt;
    return Clock::today().year() - ParseDateText(birthText).year() + 1;
}

QStringList CustomerService::staffNames(Database &db)
{
    QStringList names;
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"dName\" FROM \"Damdang\" ORDER BY \"Num\"")))
        names << r.value(0).toString();
    return names;
}
