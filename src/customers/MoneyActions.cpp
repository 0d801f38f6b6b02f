#include "MoneyActions.h"
#include "CustomerListModel.h"
#include "TFrmInPay.h"
#include "TFrmSales.h"
#include "TFrmSaun.h"
#include "data/CustomerQueries.h"
#include "data/Dm.h"
#include "sales/PostingService.h"
#include "sales/ReportOutcome.h"
#include "sales/TFrmSalesInPut.h"
#include "widgets/Prompt.h"

#include <QTableView>

namespace {
using Action = TFrmSales::Action;

// The row a list acts on: its current row, or the first when none is set
// (the list shows the first row as current then).
int actingRow(const QTableView *list)
{
    const QModelIndex cur = list->currentIndex();
    return cur.isValid() ? cur.row() : 0;
}

// Deletions earn and spend no points, so no rates are needed.
PostingService postingService()
{
    return PostingService(Dm->db(), RateSettings());
}

void deleteCustomer(TFrmSales &s)
{
    const QSqlRecord customer = Dm->currentCustomer();
    if (s.customerModel()->rowCount() == 0 || customer.isEmpty())
        return;
    if (!Prompt::confirm(&s, QStringLiteral("선택된 고객을 삭제합니다.\r\r삭제 할까요?")))
        return;
    ReportOutcome(&s, postingService().deleteCustomer(customer.value(QStringLiteral("Num")).toLongLong()));
}

void deleteTransaction(TFrmSales &s)
{
    QueryModel *pay = Dm->DbPay;
    if (Dm->currentGono().isEmpty() || pay->rowCount() == 0)
        return;
    const qint64 num = pay->value(actingRow(s.DBGrid2), QStringLiteral("Num")).toLongLong();
    if (!Prompt::confirm(&s, QStringLiteral("선택한 판매 내역을 삭제합니다.\r\r삭제 할까요?")))
        return;
    ReportOutcome(&s, postingService().deleteTransaction(num));
}

void deleteConsultation(TFrmSales &s)
{
    QueryModel *yeyak = Dm->DbYeyak;
    if (Dm->currentGono().isEmpty() || yeyak->rowCount() == 0)
        return;
    const qint64 num = yeyak->value(actingRow(s.DBGrid3), QStringLiteral("Num")).toLongLong();
    if (!Prompt::confirm(&s, QStringLiteral("선택한 상담 내역을 삭제합니다.\r\r삭제 할까요?")))
        return;
    try {
        if (!CustomerQueries(Dm->db()).removeConsultation(num))
            Prompt::info(&s, QStringLiteral("삭제할 상담 내역이 없습니다.\r\r이미 삭제된 상담입니다. 목록을 다시 확인하세요."));
    } catch (const DbError &e) {
        Prompt::error(&s, e.message());
    }
}

void deleteFocused(TFrmSales &s)
{
    const QTableView *list = s.focusedList();
    if (list == s.DBGrid)
        deleteCustomer(s);
    else if (list == s.DBGrid2)
        deleteTransaction(s);
    else if (list == s.DBGrid3)
        deleteConsultation(s);
}
} // namespace

void InstallMoneyActions()
{
    // The dialogs post through PostingService, which leaves the pending card
    // update; the screen re-reads the customer and runs the write-back.
    TFrmSales::setActionHandler(Action::Sale, [](TFrmSales &s) {
        TFrmSalesInPut dlg(Dm->currentGono(), &s);
        Prompt::execDialog(&dlg);
    });
    TFrmSales::setActionHandler(Action::Saun, [](TFrmSales &s) {
        TFrmSaun dlg(Dm->currentGono(), &s);
        Prompt::execDialog(&dlg);
    });
    TFrmSales::setActionHandler(Action::Inpay, [](TFrmSales &s) {
        TFrmInPay dlg(Dm->currentGono(), &s);
        Prompt::execDialog(&dlg);
    });
    TFrmSales::setActionHandler(Action::Delete, deleteFocused);
}
