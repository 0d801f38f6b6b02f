#pragma once
#include "Outcome.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include <cmath>

// What the sale, payment and gift dialogs hand to PostingService, and what
// a posting gives back: the new transaction number, the rows as written
// (for the receipt) and the pending card update.

// A line's amount or discount worked out from a quantity or a rate, in
// whole won: half a won and more goes away from zero.
inline double WholeWon(double v)
{
    return std::round(v);
}

// One line of a sale or a return, as the line editor holds it.
struct SaleLine
{
    QString sangCode, barcode, sangName;
    double inPay = 0;  // cost price per unit
    double danga = 0;  // unit price
    double su = 0;     // quantity: a whole number, 1 or more, to be posted
    double dcRate = 0; // percent
    double dcPay = 0;  // discount of the whole line
    bool prnstatus = false;
    // "판매금액" typed by hand (a price agreed at the counter); empty: the
    // quantity times the unit price. Either way the amount before discount.
    std::optional<double> typedAmount;

    double amount() const { return typedAmount ? WholeWon(*typedAmount) : WholeWon(su * danga); } // gross line amount, before discount
};

struct SaleInput
{
    enum class Kind { Sale, Return };
    Kind kind = Kind::Sale;
    QString gono;
    QString date; // the transaction date, "YYYY-MM-DD"
    QList<SaleLine> lines;
    // The payment fields as the dialog holds them: a number, empty (0) or the
    // text typed when it is not a number (refused with the field's name).
    QVariant discountTotal; // empty: the sum of the lines' discounts
    QVariant card, cash, pointsUsed;
    QString cardCompany; // empty while none is chosen
    // Cash above what card and points leave to pay: handed back as change
    // (cash stored = what was due), or else kept as a credit, a negative
    // unpaid amount.
    bool giveChange = false;
};

struct PaymentInput
{
    QString gono;
    QString date;
    QVariant cash, card;
    QString remark;
    QString cardCompany;
};

// A balance carried over from before the program (an import).
struct OpeningInput
{
    QString gono;
    QString date;
    double unpaid = 0; // below 0: money the customer has in credit
    double points = 0;
    QString remark;    // empty: "이월 잔액"
};

// A gift as chosen from the catalogue (Saunpum).
struct GiftChoice
{
    QString code, name;
    double points = 0;
};

struct GiftInput
{
    QString gono;
    QString date;
    QList<GiftChoice> gifts; // the same gift may be chosen more than once
};

// The last money event, to be written on a rewritable membership card.
struct CardUpdate
{
    QString kind;       // " 판매", " 반품", " 입금", " 사은"
    double amount = 0;  // sale total (positive on a return), or cash + card
    double points = 0;  // the stored BonusPoint minus the stored UsePoint
    // Whose transaction and its date ("YYYY-MM-DD"), so a card is written
    // only for the customer the posting was for, with the posting's date.
    QString gono;
    QString date;
};

struct PostingResult
{
    Outcome outcome;
    QString salesCode;
    qint64 payNum = 0;
    QVariantMap pay;          // the Pay row as written
    QList<QVariantMap> lines; // the Sales rows as written, in order
    QString gono, customerName;
    double pointsBalance = 0; // the customer's BonusJanPay after the posting
    CardUpdate card;

    bool ok() const { return outcome.ok(); }
    QString message() const { return outcome.message; }
};
