#include "TFrmPrnCustSales.h"

TFrmPrnCustSales::TFrmPrnCustSales(Statement s, QWidget *parent)
    : detail::StatementPages(std::move(s)), TFrmPreview(detail::StatementPages::pages, parent)
{
}
