#pragma once

// The customer screen's sale ("판매"), gift ("사은"), payment ("입금") and
// delete ("삭제") actions, installed as TFrmSales handlers when the program
// registers its screens. Tests may install their own instead.
//
// Delete acts on the list that has the focus, after its question:
//   customers     - the current customer with all its transactions, lines
//                   and consultations (stock stays as it is);
//   transactions  - the current row of the list, undone on stock and on the
//                   customer's totals;
//   consultations - the current row of the list.
// Each goes in one database transaction; a refusal or a storage error is
// shown and nothing changes.
void InstallMoneyActions();
