#pragma once
#include "core/Outcome.h"

class PrintedPages;
class QWidget;

// Prints pages: on the default printer, or on the one the user picks.
// Without a printer the user is told so and may save the pages as a PDF;
// a printer that fails is reported, never taken for printed.
enum class PrinterChoice { Default, Ask };
Outcome PrintPages(QWidget *parent, const PrintedPages &pages, PrinterChoice choice);

// Asks for a file name and writes the pages as a PDF there.
Outcome SavePagesAsPdf(QWidget *parent, const PrintedPages &pages);
