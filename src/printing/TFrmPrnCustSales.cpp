#include "TFrmPrnCustSales.h"
#include "TFrmStatementSetup.h"
#include "widgets/Prompt.h"

TFrmPrnCustSales::TFrmPrnCustSales(Statement s, QWidget *parent)
    : detail::StatementPages(std::move(s)), TFrmPreview(detail::StatementPages::pages, parent)
{
    // Opens maximised, the page in full view.
    setWindowState(windowState() | Qt::WindowMaximized);
    setSetupAction([this](QWidget *owner) {
        TFrmStatementSetup d(detail::StatementPages::statement.setup, owner);
        return Prompt::execDialog(&d) == QDialog::Accepted;
    });
}
