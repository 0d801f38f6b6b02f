#pragma once
#include "PrintedPages.h"
#include "core/Outcome.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The receipt of a posted sale or return: the member, the sold lines, the
// payment totals, the shop and the time of printing, on one page of roll
// paper 80 mm wide or, for a shop without a roll printer, at the top of an
// A4 sheet; the layout is the same on both.
class Receipt : public PrintedPages
{
public:
    struct Line
    {
        QString name;
        double quantity = 0, amount = 0; // as printed (negative on a return)
    };

    enum class Paper { Roll80, A4 };
    Paper paper = Paper::Roll80;
    // "A4" in Tamvo.ini [MiniPrn] Paper; anything else is the 80 mm roll.
    static Paper paperFromSetting(const QString &text);

    int sign = 1; // +1 sale, -1 return
    QString gono, customerName;
    double points = 0; // the customer's balance after the posting
    QList<Line> lines;
    double sumPay = 0, dcPay = 0, cashPay = 0, creditPay = 0, usePoint = 0, miPay = 0; // as printed
    QString shopName, shopNumber, owner, tel, address1, address2;
    QDateTime printed;
    QImage logo; // null: none

    // The transaction salesCode as posted, the customer's totals as they
    // are now, the shop's details and logo.bmp from programDir. A missing
    // or unreadable logo only leaves the logo out. Throws DbError.
    static std::optional<Receipt> load(Database &db, const QString &salesCode, int sign,
                                       const QString &programDir, const QDateTime &now);

    QString title() const override { return QStringLiteral("영수증"); }
    QPageLayout pageLayout() const override;
    int pageCount() const override { return 1; }
    void paintPage(QPainter &p, int page) const override;

    // Right edges of the quantity and amount columns, tenths of a millimetre.
    static constexpr int kQuantityRight = 515;
    static constexpr int kAmountRight = 720;
    static constexpr int kNameChars = 15;
    // The column heads, one line of fixed-width text at the left edge.
    static QString columnHeads();

private:
    int bottom() const; // below the last thing printed
};
