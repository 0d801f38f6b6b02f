#pragma once
#include "GridTable.h"

#include <QString>
#include <functional>

// Writes a list whole to a file: tab-separated text, CSV (UTF-8 with a
// byte-order mark, so Korean Excel reads it), HTML, RTF or an Excel
// workbook (.xlsx: numbers as numbers in the list's display format, a bold
// header, widths that fit Hangul, more rows than a sheet holds continued on
// further sheets). The file appears only when it is complete: a failure or
// a cancel leaves no half-written file, and an existing file of that name
// stays as it was.
class GridExport
{
public:
    enum class Format { Text, Csv, Html, Rtf, Xlsx };

    // Called every few hundred rows with the rows written; false cancels.
    using Progress = std::function<bool(int done, int total)>;

    struct Result
    {
        bool ok = false;
        bool cancelled = false;
        QString message; // Korean, when not ok and not cancelled
        QString fileName;
    };

    static Result write(const GridTable &table, const QString &fileName, Format format, const Progress &progress = {});

    // The file dialog's filters, in Format order, and the format of one.
    static QStringList filters();
    static Format formatOfFilter(const QString &filter);
    // The format a typed name asks for: its extension when it is one of
    // ours (거래현황.xlsx is a workbook whatever filter is chosen), else the
    // chosen one.
    static Format formatForName(const QString &fileName, Format chosen);
    static QString extensionOf(Format format); // "txt", "csv", "htm", "rtf", "xlsx"
    // The name as typed when it already ends in the format's extension (any
    // letter case; ".html" and ".xls" count for HTML and Excel), otherwise
    // with "." and the extension added.
    static QString withExtension(const QString &fileName, Format format);

    // Data rows on one Excel sheet (below the header row); lower only in tests.
    static void setRowsPerSheet(int rows);
    static int rowsPerSheet();

    // One CSV cell. A text that a spreadsheet would take for a formula (it
    // starts with = + - @, a tab or a carriage return) gets a leading
    // apostrophe inside quotes; numbers stay numbers (isNumber: a number of
    // a numeric column; a plain "-5" also stays as it is).
    static QString csvCell(const QString &text, bool isNumber);

    // Excel column width for a text: Hangul and other wide characters count two.
    static double excelWidthOf(const QString &text);
};
