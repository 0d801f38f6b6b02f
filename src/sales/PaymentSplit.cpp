#include "PaymentSplit.h"

#include <algorithm>

double PaymentSplit::excess() const
{
    const double left = std::max(0.0, due() - card - pointsUsed);
    return std::clamp(cash - left, 0.0, std::max(0.0, cash));
}

PaymentSplit PaymentSplit::recompute(const PaymentSplit &current, Changed changed, const QList<SaleLine> &lines)
{
    PaymentSplit s = current;
    switch (changed) {
    case Changed::Lines:
        s.saleTotal = s.discountTotal = s.costTotal = 0;
        for (const SaleLine &l : lines) {
            s.saleTotal += l.amount();
            s.discountTotal += l.dcPay;
            s.costTotal += l.inPay * l.su;
        }
        s.cash = s.due() - s.card - s.pointsUsed;
        break;
    case Changed::DiscountEnter:
        s.card = 0;
        s.cash = s.due() - s.pointsUsed;
        break;
    case Changed::Discount:
    case Changed::Card:
    case Changed::PointsUsed:
        s.cash = s.due() - s.card - s.pointsUsed;
        break;
    case Changed::Cash:
        break;
    }
    s.unpaid = s.due() - s.card - s.pointsUsed - s.cashStored();
    return s;
}
