#include "TFrmAccountReport.h"
#include "common/TextUtil.h"
#include "data/AccountQueries.h"

namespace TFrmAccountReport {
namespace {

QString money(double v)
{
    return FormatNumber(v, QStringLiteral(",0;-,0"));
}

QString count(int n)
{
    return QStringLiteral("총 %1 건").arg(n);
}

std::unique_ptr<BandedReport> ledger(Database &db, const QString &from, const QString &to, const QDateTime &at)
{
    auto r = std::make_unique<BandedReport>(QStringLiteral("현 금   출 납 부"), at);
    r->setSignOff({QStringLiteral("담당"), QStringLiteral("과장"), QStringLiteral("부장"), QStringLiteral("사장")});
    r->setColumns({{QStringLiteral("년월일"), 21},
                   {QStringLiteral("계정코드"), 15},
                   {QStringLiteral("계정명"), 28},
                   {QStringLiteral("내용"), 46},
                   {QStringLiteral("수입"), 22, Qt::AlignRight},
                   {QStringLiteral("지출"), 22, Qt::AlignRight},
                   {QStringLiteral("잔금"), 24, Qt::AlignRight}});
    double in = 0, out = 0;
    const QList<AccountQueries::Line> lines = AccountQueries(db).ledger(from, to);
    for (const AccountQueries::Line &l : lines) {
        r->addDetail({l.date, l.code, l.name, l.text, money(l.in), money(l.out), money(l.balance)});
        in += l.in;
        out += l.out;
    }
    r->addSummary({count(int(lines.size())), QString(), QString(), QStringLiteral("합계"), money(in), money(out),
                   money(in - out)});
    const double opening = AccountQueries(db).balanceBefore(from);
    r->addSummary({QString(), QString(), QString(), QStringLiteral("전기 이월"), QString(), QString(), money(opening)});
    r->addSummary({QString(), QString(), QString(), QStringLiteral("기말 잔액"), QString(), QString(),
                   money(opening + in - out)});
    return r;
}

std::unique_ptr<BandedReport> totals(Database &db, const QString &from, const QString &to, const QDateTime &at)
{
    auto r = std::make_unique<BandedReport>(QStringLiteral("계정별 합계"), at);
    r->setTitleFont(18, true, true);
    r->setFramed(true);
    r->setColumns({{QStringLiteral("계정코드"), 22},
                   {QStringLiteral("계정명"), 56},
                   {QStringLiteral("수입금액"), 34, Qt::AlignRight},
                   {QStringLiteral("지출금액"), 34, Qt::AlignRight},
                   {QStringLiteral("잔여금액"), 34, Qt::AlignRight}});
    double in = 0, out = 0;
    const QList<AccountQueries::Line> lines = AccountQueries(db).totalsByAccount(from, to);
    for (const AccountQueries::Line &l : lines) {
        r->addDetail({l.code, l.name, money(l.in), money(l.out), money(l.in - l.out)});
        in += l.in;
        out += l.out;
    }
    r->addSummary({count(int(lines.size())), QString(), money(in), money(out), money(in - out)});
    const double opening = AccountQueries(db).balanceBefore(from);
    r->addSummary({QString(), QStringLiteral("전기 이월"), QString(), QString(), money(opening)});
    // The book's balance, unregistered codes included, as on the cash book screen.
    const AccountQueries::Totals period = AccountQueries(db).totals(from, to);
    r->addSummary({QString(), QStringLiteral("기말 잔액"), QString(), QString(), money(opening + period.balance())});
    return r;
}

std::unique_ptr<BandedReport> byAccount(Database &db, const QString &from, const QString &to, const QDateTime &at)
{
    auto r = std::make_unique<BandedReport>(QStringLiteral("계정별 원장"), at);
    r->setColumns({{QStringLiteral("순번"), 14, Qt::AlignRight},
                   {QStringLiteral("일자"), 24},
                   {QStringLiteral("내용"), 74},
                   {QStringLiteral("수입"), 32, Qt::AlignRight},
                   {QStringLiteral("지출"), 32, Qt::AlignRight}});
    const QList<AccountQueries::Line> lines = AccountQueries(db).ledgerByAccount(from, to);
    double in = 0, out = 0, groupIn = 0, groupOut = 0;
    int group = 0;
    auto closeGroup = [&] {
        r->addGroupFooter({QString(), QStringLiteral(" 소계 %1 건 ").arg(group), QStringLiteral("수입소계 / 지출소계"),
                           FormatNumber(groupIn, QStringLiteral(",0")), FormatNumber(groupOut, QStringLiteral(",0"))});
    };
    for (int i = 0; i < lines.size(); ++i) {
        const AccountQueries::Line &l = lines[i];
        if (i == 0 || l.code != lines[i - 1].code) {
            if (i > 0)
                closeGroup();
            r->addGroupHeader(QStringLiteral("계정코드: %1    계정명: %2").arg(l.code, l.name));
            group = 0;
            groupIn = groupOut = 0;
        }
        ++group;
        groupIn += l.in;
        groupOut += l.out;
        in += l.in;
        out += l.out;
        r->addDetail({QString::number(group), l.date, l.text, money(l.in), money(l.out)});
    }
    if (!lines.isEmpty())
        closeGroup();
    r->addSummary({QString(), QStringLiteral("총계  총 %1 건 ").arg(lines.size()), QStringLiteral("수입합계 / 지출합계"),
                   money(in), money(out)});
    // The book's balance, entries of every code included, as on the screen.
    const double opening = AccountQueries(db).balanceBefore(from);
    const AccountQueries::Totals period = AccountQueries(db).totals(from, to);
    r->addSummary({QString(), QString(), QStringLiteral("전기 이월 / 기말 잔액"), money(opening),
                   money(opening + period.balance())});
    return r;
}

} // namespace

std::unique_ptr<BandedReport> build(Database &db, Kind kind, const QString &from, const QString &to,
                                    const QDateTime &printedAt)
{
    std::unique_ptr<BandedReport> r;
    switch (kind) {
    case Kind::Ledger:
        r = ledger(db, from, to, printedAt);
        break;
    case Kind::TotalsByAccount:
        r = totals(db, from, to, printedAt);
        break;
    case Kind::LedgerByAccount:
        r = byAccount(db, from, to, printedAt);
        break;
    }
    if (r)
        r->setPeriod(from, to);
    return r;
}

} // namespace TFrmAccountReport
