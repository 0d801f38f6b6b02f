#pragma once
#include "core/MoneyEvent.h"

#include <QList>

class Database;

// The scratch table SalesTmp, where the sale, stock and gift dialogs gather
// their lines. Lines left by a run that ended without closing its dialog
// would otherwise turn up in the next customer's sale, so it is emptied
// when a dialog opens and at start-up. Throws DbError.
//
// On a shared server every counter sees the same table: a dialog there
// keeps its lines in memory and hands them to PostingService as values.
namespace SalesScratch {
// Whether dialogs gather their lines here: not on a shared server.
bool inUse(const Database &db);
void clear(Database &db);
// The lines of an open sale, in the order added.
QList<SaleLine> saleLines(Database &db);
void addSaleLine(Database &db, const SaleLine &line);
// Makes these the lines of the table, in one transaction.
void setSaleLines(Database &db, const QList<SaleLine> &lines);
// The gifts chosen in the gift dialog (SangCode the gift code, SumPay its points).
QList<GiftChoice> giftChoices(Database &db);
void addGift(Database &db, const GiftChoice &gift);
} // namespace SalesScratch
