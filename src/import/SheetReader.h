#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The first sheet of a file a shop brings along, as text: an Excel workbook
// (.xlsx, or .xls from older Excel) or a CSV file in UTF-8 (with or without
// a byte-order mark) or CP949. Dates come out as YYYY-MM-DD wherever the
// file marks a cell as a date; whole numbers without a decimal point.
struct SheetRow
{
    int line = 0; // row number in the file (1 = the first row)
    QStringList cells;
};

struct Sheet
{
    QStringList header;    // the first non-empty row
    QList<SheetRow> rows;  // the rows below it that hold anything
    QString encoding;      // CSV only: "UTF-8", "UTF-8 (BOM)" or "CP949"
    QString error;         // Korean, when the file could not be read
    bool ok() const { return error.isEmpty(); }
};

class SheetReader
{
public:
    // By the file's extension (.xlsx, .xls, .csv, .txt); the contents decide
    // between a workbook and text when the extension says nothing.
    static Sheet read(const QString &path);

    static Sheet readXlsx(const QString &path);
    static Sheet readXls(const QString &path);
    static Sheet readCsv(const QByteArray &bytes);

    // An Excel serial day number (1900 date system, or 1904) as YYYY-MM-DD;
    // empty when it is no day a shop would mean.
    static QString serialDate(double serial, bool date1904 = false);
    // Whether a cell number format shows a date: built-in formats 14-22 and
    // the Korean built-in date formats, or a custom code with y, d, or m
    // without hours.
    static bool isDateFormat(int numFmtId, const QString &formatCode);
    // A number as a cell shows it plainly: 1234, 12.5.
    static QString numberText(double v);
    // The apostrophe the program's own CSV export puts before a cell a
    // spreadsheet would take for a formula, taken off again.
    static QString unguarded(const QString &cell);
};
