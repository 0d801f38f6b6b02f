#pragma once
#include "core/MoneyEvent.h"

#include <QList>

// The payment block of the sale dialog. Whatever field changes, the whole
// split is worked out again, so cash, card, points used and the unpaid
// amount always add up to the sale total less the discount.
struct PaymentSplit
{
    double saleTotal = 0;     // "판매합계": sum of the lines' gross amounts
    double discountTotal = 0; // "할인합계"
    double costTotal = 0;     // sum of cost price x quantity
    double card = 0;          // "카드입금"
    double pointsUsed = 0;    // "적립사용"
    double cash = 0;          // "현금입금"
    double unpaid = 0;        // "미수금액"
    // Cash above what is left to pay: handed back ("거스름돈") unless it is
    // kept as a credit, which makes the unpaid amount negative.
    bool keepCredit = false;

    double due() const { return saleTotal - discountTotal; }
    // Cash received above what card and points leave to pay (0 when none).
    double excess() const;
    double change() const { return keepCredit ? 0 : excess(); } // "거스름돈"
    double cashStored() const { return cash - change(); }      // what the sale keeps in cash

    enum class Changed {
        Lines,         // a line was added, changed or removed: totals from the lines
        Discount,      // the discount total was typed
        DiscountEnter, // Enter in the discount total: the card amount starts again at 0
        Card,
        PointsUsed,
        Cash,          // the cash typed stays; what is left is unpaid
    };

    // The split after `changed`: with Lines, the totals come from `lines`
    // (the discount total from the lines' discounts). Cash takes up what
    // card and points leave, except when cash itself was typed.
    static PaymentSplit recompute(const PaymentSplit &current, Changed changed, const QList<SaleLine> &lines = {});
};
