#include "Receipt.h"
#include "common/TextUtil.h"
#include "data/PayQueries.h"
#include "data/PrintQueries.h"
#include "data/SalesQueries.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <cmath>

namespace {

const int kLeft = 10;
const int kText = 30; // line height 3 mm
const int kRule = 10;

double num(const QSqlRecord &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toDouble();
}

QString money(double v)
{
    return FormatMoney(std::round(v));
}

QString dashedRule()
{
    QString s;
    for (int i = 0; i < 75; ++i)
        s += QStringLiteral(" -");
    return s + QLatin1Char(' ');
}

void textAt(QPainter &p, double x, double y, const QString &text)
{
    DrawWords(p, x, y, text);
}

void rightAt(QPainter &p, double right, double y, const QString &text)
{
    const double w = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
    textAt(p, right - w, y, text);
}

} // namespace

std::optional<Receipt> Receipt::load(Database &db, const QString &salesCode, int sign,
                                     const QString &programDir, const QDateTime &now)
{
    PrintQueries printQ(db);
    const std::optional<QSqlRecord> pay = printQ.transaction(salesCode);
    if (!pay)
        return std::nullopt;
    Receipt r;
    r.sign = sign < 0 ? -1 : 1;
    r.gono = pay->value(QStringLiteral("Gono")).toString();
    if (const std::optional<PayQueries::Customer> c = PayQueries(db).customer(r.gono)) {
        r.customerName = c->name;
        r.points = c->points;
    }
    // The lines are stored signed already (negative on a return).
    for (const QSqlRecord &l : SalesQueries(db).linesOf(salesCode))
        r.lines << Line{l.value(QStringLiteral("SangName")).toString(), std::round(num(l, "Su")), num(l, "SumPay")};
    // The totals of a return are stored negated: printed positive.
    r.sumPay = r.sign * num(*pay, "SumPay");
    r.dcPay = r.sign * num(*pay, "DcPay");
    r.cashPay = r.sign * num(*pay, "CashPay");
    r.creditPay = r.sign * num(*pay, "CreditPay");
    r.usePoint = r.sign * num(*pay, "UsePoint");
    r.miPay = r.sign * num(*pay, "MiPay");
    const QSqlRecord shop = printQ.shop();
    r.shopName = shop.value(QStringLiteral("Sangho")).toString();
    r.shopNumber = shop.value(QStringLiteral("SaNo")).toString();
    r.owner = shop.value(QStringLiteral("Name")).toString();
    r.tel = shop.value(QStringLiteral("Tel")).toString();
    r.address1 = shop.value(QStringLiteral("Juso1")).toString();
    r.address2 = shop.value(QStringLiteral("Juso2")).toString();
    r.printed = now;
    r.logo = QImage(QDir(programDir).filePath(QStringLiteral("logo.bmp")));
    return r;
}

int Receipt::bottom() const
{
    const int m = 170 + 40 * int(lines.size());
    return m + 440 + kText + (logo.isNull() ? 0 : 40 + 100);
}

Receipt::Paper Receipt::paperFromSetting(const QString &text)
{
    return text.trimmed().compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0 ? Paper::A4 : Paper::Roll80;
}

QString Receipt::columnHeads()
{
    // One space, the name head, 24 spaces, the quantity head, 6 spaces, the
    // amount head and a space: in the fixed-width font a Hangul syllable is
    // two columns wide, so the heads fall where the receipt has always had them.
    return QStringLiteral(" 상품명") + QString(24, QLatin1Char(' ')) + QStringLiteral("수량") + QString(6, QLatin1Char(' '))
           + QStringLiteral("금액 ");
}

QPageLayout Receipt::pageLayout() const
{
    if (paper == Paper::A4)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    const QPageSize size(QSizeF(80, (bottom() + 50) / 10.0), QPageSize::Millimeter, QStringLiteral("영수증"),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

void Receipt::paintPage(QPainter &p, int) const
{
    const QFont text = FixedFont(kText), rule = FixedFont(kRule);
    p.setPen(Qt::black);
    p.setFont(text);
    textAt(p, kLeft, 10, QStringLiteral(" 회원번호: ") + gono);
    textAt(p, kLeft, 50, QStringLiteral(" 회원성명: ") + customerName);
    textAt(p, kLeft, 90, QStringLiteral(" 적립금액: ") + money(points));
    textAt(p, kLeft, 130, columnHeads());
    p.setFont(rule);
    textAt(p, kLeft, 160, dashedRule());

    p.setFont(text);
    int y = 170;
    for (const Line &l : lines) {
        textAt(p, kLeft, y, l.name.left(kNameChars));
        rightAt(p, kQuantityRight, y, money(l.quantity));
        rightAt(p, kAmountRight, y, money(l.amount));
        y += 40;
    }
    const int m = y;
    p.setFont(rule);
    textAt(p, kLeft, m - 10, dashedRule());
    p.setFont(text);
    const struct
    {
        QString caption;
        double value;
    } totals[] = {{sign < 0 ? QStringLiteral(" 반품합계: ") : QStringLiteral(" 판매합계: "), sumPay},
                  {QStringLiteral(" 할인합계: "), dcPay},
                  {QStringLiteral(" 현금합계: "), cashPay},
                  {QStringLiteral(" 카드합계: "), creditPay},
                  {QStringLiteral(" 적립사용: "), usePoint},
                  {QStringLiteral(" 미수금액: "), miPay}};
    y = m;
    for (const auto &t : totals) {
        textAt(p, kLeft, y, t.caption);
        rightAt(p, kAmountRight, y, money(t.value));
        y += 40;
    }
    p.setFont(rule);
    textAt(p, kLeft, m + 240, dashedRule());
    p.setFont(text);
    textAt(p, kLeft, m + 280, QLatin1Char(' ') + shopName);
    textAt(p, kLeft, m + 320, QStringLiteral(" %1 %2 TEL:%3").arg(shopNumber, owner, tel));
    textAt(p, kLeft, m + 360, QStringLiteral(" %1 %2").arg(address1, address2));
    textAt(p, kLeft, m + 400, QStringLiteral(" 거래일시: ") + printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!logo.isNull())
        p.drawImage(QRectF(15, m + 480, 750, 100), logo);
}
