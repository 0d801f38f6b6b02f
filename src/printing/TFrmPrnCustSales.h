#pragma once
#include "PagesPreview.h"
#include "Statement.h"
#include "widgets/TFrmPreview.h"

namespace detail {
// Holds the statement before the preview that shows it is built.
struct StatementPages
{
    explicit StatementPages(Statement s) : statement(std::move(s)), pages(statement) {}
    Statement statement;
    PagesPreview pages;
};
} // namespace detail

// The customer statement "고객정보" in the print preview: paged through,
// printed or saved as a PDF.
class TFrmPrnCustSales : private detail::StatementPages, public TFrmPreview
{
public:
    explicit TFrmPrnCustSales(Statement statement, QWidget *parent = nullptr);

    const Statement &statement() const { return detail::StatementPages::statement; }
};
