#pragma once
#include "widgets/BandedReport.h"

#include <QDateTime>
#include <QString>
#include <memory>

class Database;

// The three printed reports of the cash book over a period (date texts,
// bounds included): "현금출납부" (TFrmAccountReport1), "계정별 합계"
// (TFrmAccountReport2) and "계정별 원장" (TFrmAccountReport3). The first two
// list every entry of the period; the ledger per account only those booked
// to a registered code. Each names its period under the title and closes
// with the balance carried in ("전기 이월") and the book's balance at the
// end of the period ("기말 잔액").
namespace TFrmAccountReport {

enum class Kind { Ledger = 1, TotalsByAccount = 2, LedgerByAccount = 3 };

std::unique_ptr<BandedReport> build(Database &db, Kind kind, const QString &from, const QString &to,
                                    const QDateTime &printedAt);

} // namespace TFrmAccountReport
