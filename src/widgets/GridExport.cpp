/*
 * Writes a GridTable to a file in one of five formats. write refuses a blank name, sends Excel to
 * writeXlsx and sends every other format to writeStream. Both writers report progress every 500
 * data rows through an optional callback that can cancel, and both return a Result that is ok,
 * cancelled, or carries a Korean message. The text formats stream through a QSaveFile; the
 * workbook is built with libxlsxwriter in a temporary folder and then renamed onto the name. The
 * remaining functions map between formats, dialog filters and extensions, size Excel columns, and
 * build CSV cells; one file-wide value sets the rows per Excel sheet.
 */
#include "GridExport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTextStream>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

// An Excel sheet holds 1,048,576 rows; one is the header.
const int kSheetRows = 1048575;
// Rows per sheet, shared by all exports; setRowsPerSheet changes it and writeXlsx reads it once
// per write.
int g_rowsPerSheet = kSheetRows;

// Progress is reported after the 500th, 1000th, 1500th data row and so on.
const int kProgressEvery = 500;

bool report(const GridExport::Progress &p, int done, int total)
{
    // With no callback set, the export always goes on.
    return !p || p(done, total);
}

QString csvQuoted(const QString &s)
{
    QString q = s;
    // A quote inside the cell is doubled, so a"b becomes "a""b".
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A plain negative number as a list shows it ("-5", "-1,234.5"): a number
// to every spreadsheet, never a formula.
bool isPlainNegativeNumber(const QString &s)
{
    // Matches "-5", "-1234" and "-1,234.5". "-12,34" fails because every group after a comma must
    // have three digits, and "-5 days" fails on the text after the number.
    static const QRegularExpression re(QStringLiteral("^-(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?$"));
    return re.match(s).hasMatch();
}

QString textField(QString s)
{
    // Tabs and line breaks inside a cell would break the row apart.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString rtfText(const QString &s)
{
    QString out;
    for (const QChar ch : s) {
        // Each QChar is one 16-bit unit, so a character outside the basic plane is written as its
        // two halves.
        const ushort u = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
            out += QLatin1Char('\\') + ch;
        else if (u == '\n' || u == '\r')
            out += QLatin1String("\\line ");
        else if (u < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(short(u)); // RTF takes signed 16-bit code units
    }
    return out;
}

GridExport::Result failed(const QString &message)
{
    GridExport::Result r;
    r.message = message;
    return r;
}

GridExport::Result cancelled()
{
    GridExport::Result r;
    r.cancelled = true;
    return r;
}

QString cantWrite(const QString &fileName, const QString &why)
{
    return QStringLiteral("파일을 저장할 수 없습니다.\r\r%1\r%2").arg(QDir::toNativeSeparators(fileName), why);
}

// Text, CSV, HTML and RTF: streamed into a QSaveFile, which replaces the
// target only on commit.
GridExport::Result writeStream(const GridTable &t, const QString &fileName, GridExport::Format f,
                               const GridExport::Progress &progress)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(cantWrite(fileName, file.errorString()));
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const int cols = int(t.columns.size());
    // Row -1 stands for the header, so the loop below writes the captions first, with the same
    // code as the data.
    auto rowOf = [&](int r, int c) { return r < 0 ? t.columns[c].caption : t.text(r, c); };

    switch (f) {
    case GridExport::Format::Csv:
        // Set before anything is written, so the mark is the first bytes of the file.
        out.setGenerateByteOrderMark(true);
        break;
    case GridExport::Format::Html:
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title></head><body>\n"
               "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n";
        break;
    case GridExport::Format::Rtf:
        // The font table gives font 0 the Hangul character set (129); \fs18 is 9-point text.
        out << "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\\f0\\fs18\n";
        break;
    default:
        break;
    }
    for (int r = -1; r < t.rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << rowOf(r, c);
        switch (f) {
        case GridExport::Format::Text: {
            for (QString &s : cells)
                s = textField(s);
            out << cells.join(QLatin1Char('\t')) << "\r\n";
            break;
        }
        case GridExport::Format::Csv: {
            for (int c = 0; c < cols; ++c)
                cells[c] = GridExport::csvCell(cells[c], r >= 0 && t.columns[c].numeric && t.number
                                                             && t.number(r, c).isValid());
            out << cells.join(QLatin1Char(',')) << "\r\n";
            break;
        }
        case GridExport::Format::Html: {
            out << "<tr>";
            for (int c = 0; c < cols; ++c) {
                // Header cells are th, data cells are td, and numeric data cells are
                // right-aligned.
                const QString tag = r < 0 ? QStringLiteral("th") : QStringLiteral("td");
                out << '<' << tag << (r >= 0 && t.columns[c].numeric ? " align=\"right\"" : "") << '>'
                    << cells[c].toHtmlEscaped() << "</" << tag << '>';
            }
            out << "</tr>\n";
            break;
        }
        case GridExport::Format::Rtf: {
            out << "\\trowd\\trgaph60";
            for (int c = 0; c < cols; ++c)
                out << "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" << (c + 1) * 1700;
            out << '\n';
            for (int c = 0; c < cols; ++c)
                out << "\\pard\\intbl" << (r >= 0 && t.columns[c].numeric ? "\\qr" : "") << (r < 0 ? "\\b " : " ")
                    << rtfText(cells[c]) << (r < 0 ? "\\b0" : "") << "\\cell ";
            out << "\\row\n";
            break;
        }
        case GridExport::Format::Xlsx:
            break;
        }
        // Checked after each row is written; the header (r = -1) is never counted.
        if (r >= 0 && (r + 1) % kProgressEvery == 0 && !report(progress, r + 1, t.rows)) {
            // cancelWriting makes the QSaveFile drop what it wrote, so the target is left
            // untouched.
            file.cancelWriting();
            return cancelled();
        }
    }
    if (f == GridExport::Format::Html)
        out << "</table>\n</body></html>\n";
    else if (f == GridExport::Format::Rtf)
        out << "}\n";
    out.flush();
    // A stream error and a failed commit both return a failure; commit is the step that puts the
    // file in place.
    if (out.status() != QTextStream::Ok || !file.commit())
        return failed(cantWrite(fileName, file.errorString()));
    // The final call reports all rows done; its answer is ignored, since nothing is left to
    // cancel.
    report(progress, t.rows, t.rows);
    GridExport::Result ok;
    ok.ok = true;
    ok.fileName = fileName;
    return ok;
}

QString excelFormat(int decimals)
{
    QString f = QStringLiteral("#,##0");
    if (decimals > 0)
        f += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    // Two decimals give "#,##0.00;-#,##0.00" and zero decimals give "#,##0;-#,##0": thousands
    // separators, with a minus sign for negatives.
    return f + QLatin1Char(';') + QLatin1Char('-') + f;
}

// The workbook is written beside the target under a temporary name and
// renamed over it when complete.
GridExport::Result writeXlsx(const GridTable &t, const QString &fileName, const GridExport::Progress &progress)
{
    const QFileInfo target(fileName);
    if (!QDir(target.absolutePath()).exists())
        return failed(cantWrite(fileName, QStringLiteral("저장할 폴더가 없습니다.")));
    // QTemporaryDir removes the folder and everything still in it when work goes out of scope.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.export-XXXXXX"));
    if (!work.isValid())
        return failed(cantWrite(fileName, QStringLiteral("저장할 폴더에 쓸 수 없습니다.")));
    const QByteArray tmpFile = QFile::encodeName(work.filePath(QStringLiteral("book.xlsx")));
    // Kept in a variable of its own because options.tmpdir points into its data.
    QByteArray tmpDir = QFile::encodeName(work.path());

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    options.tmpdir = tmpDir.data();
    // zip64 lets the package grow past the 4 GB limit of plain zip.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(tmpFile.constData(), &options);
    if (!wb)
        return failed(cantWrite(fileName, QStringLiteral("엑셀 파일을 만들 수 없습니다.")));

    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    QHash<int, lxw_format *> numberFormats;
    auto numberFormat = [&](int decimals) {
        // One format per number of decimals, made on first use and reused afterwards.
        lxw_format *&f = numberFormats[decimals];
        if (!f) {
            f = workbook_add_format(wb);
            format_set_num_format(f, excelFormat(decimals).toUtf8().constData());
        }
        return f;
    };

    // Widths from the header and the first rows, in Excel's character units.
    const int cols = int(t.columns.size());
    QList<double> widths(cols, 0);
    // Only the header and the first 2000 rows are measured; wider values further down do not widen
    // the column.
    const int sample = std::min(t.rows, 2000);
    for (int c = 0; c < cols; ++c) {
        widths[c] = GridExport::excelWidthOf(t.columns[c].caption);
        for (int r = 0; r < sample; ++r)
            widths[c] = std::max(widths[c], GridExport::excelWidthOf(t.text(r, c)));
        // Two characters of padding are added, then the width is held between 6 and 80. For
        // example, a caption of three Hangul syllables measures 6.6 and gets 8.6.
        widths[c] = std::clamp(widths[c] + 2, 6.0, 80.0);
    }

    const int perSheet = g_rowsPerSheet;
    // Ceiling division with a minimum of one, so an empty list still gets a sheet with its header.
    // At the full 1,048,575 rows per sheet, 2,500,000 rows need three sheets.
    const int sheets = std::max(1, (t.rows + perSheet - 1) / perSheet);
    bool stopped = false;
    for (int s = 0; s < sheets && !stopped; ++s) {
        const QByteArray name = (sheets == 1 ? QStringLiteral("Sheet1") : QStringLiteral("Sheet%1").arg(s + 1)).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        for (int c = 0; c < cols; ++c) {
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
            worksheet_write_string(ws, 0, lxw_col_t(c), t.columns[c].caption.toUtf8().constData(), bold);
        }
        // Freezes the header row so it stays in view while scrolling.
        worksheet_freeze_panes(ws, 1, 0);
        const int first = s * perSheet;
        const int last = std::min(t.rows, first + perSheet);
        for (int r = first; r < last; ++r) {
            // Row 0 holds the header, so the sheet's first data row lands on row 1.
            const lxw_row_t row = lxw_row_t(r - first + 1);
            for (int c = 0; c < cols; ++c) {
                if (t.columns[c].numeric) {
                    const QVariant n = t.number(r, c);
                    // A cell without a valid, finite number, such as an empty or non-numeric cell
                    // of a numeric column, falls through and is written as text.
                    if (n.isValid()) {
                        const double d = n.toDouble();
                        if (std::isfinite(d)) {
                            // The number of decimals shown in the list's text picks the number
                            // format, so the cell looks as it did in the list.
                            worksheet_write_number(ws, row, lxw_col_t(c), d, numberFormat(GridTable::decimalsOf(t.text(r, c))));
                            continue;
                        }
                    }
                }
                const QString text = t.text(r, c);
                // Empty text writes nothing and leaves the cell blank.
                if (!text.isEmpty())
                    worksheet_write_string(ws, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            }
            // Uses the row's index over the whole table, so progress keeps counting across sheets.
            if ((r + 1) % kProgressEvery == 0 && !report(progress, r + 1, t.rows)) {
                stopped = true;
                break;
            }
        }
    }
    // The workbook is closed even after a cancel, which releases it; in that case its result is
    // not used.
    const lxw_error err = workbook_close(wb);
    if (stopped)
        return cancelled();
    if (err != LXW_NO_ERROR)
        return failed(cantWrite(fileName, QString::fromUtf8(lxw_strerror(err))));
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QFile::remove(fileName);
    if (!QFile::rename(QFile::decodeName(tmpFile), fileName))
        return failed(cantWrite(fileName, QStringLiteral("같은 이름의 파일이 사용 중인지 확인하세요.")));
    report(progress, t.rows, t.rows);
    GridExport::Result ok;
    ok.ok = true;
    ok.fileName = fileName;
    return ok;
}

} // namespace

GridExport::Result GridExport::write(const GridTable &table, const QString &fileName, Format format, const Progress &progress)
{
    // A name of only spaces is refused as well.
    if (fileName.trimmed().isEmpty())
        return failed(QStringLiteral("저장할 파일 이름이 없습니다."));
    if (format == Format::Xlsx)
        return writeXlsx(table, fileName, progress);
    return writeStream(table, fileName, format, progress);
}

QStringList GridExport::filters()
{
    return {QStringLiteral("텍스트 파일 (*.txt)"), QStringLiteral("CSV 파일 (*.csv)"), QStringLiteral("HTML 파일 (*.htm)"),
            QStringLiteral("RTF 문서 (*.rtf)"), QStringLiteral("엑셀 파일 (*.xlsx)")};
}

GridExport::Format GridExport::formatForName(const QString &fileName, Format chosen)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("txt"))
        return Format::Text;
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return Format::Html;
    if (suffix == QLatin1String("rtf"))
        return Format::Rtf;
    // A ".xls" name is also written as an xlsx workbook.
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return Format::Xlsx;
    return chosen;
}

GridExport::Format GridExport::formatOfFilter(const QString &filter)
{
    const qsizetype i = filters().indexOf(filter);
    // filters() is in Format order, so the index is the enum value; an unknown filter gives Text.
    return i < 0 ? Format::Text : Format(i);
}

QString GridExport::extensionOf(Format format)
{
    static const char *ext[] = {"txt", "csv", "htm", "rtf", "xlsx"};
    // The array follows Format order and is indexed by the enum's value.
    return QString::fromLatin1(ext[int(format)]);
}

QString GridExport::withExtension(const QString &fileName, Format format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QStringList accepted{extensionOf(format)};
    if (format == Format::Html)
        accepted << QStringLiteral("html");
    if (format == Format::Xlsx)
        accepted << QStringLiteral("xls");
    if (accepted.contains(suffix))
        return fileName;
    // "report.HTML" for HTML stays as it is, while "report.csv" for Excel becomes
    // "report.csv.xlsx".
    return fileName + QLatin1Char('.') + extensionOf(format);
}

void GridExport::setRowsPerSheet(int rows)
{
    // Zero, a negative count or more than a sheet holds resets the value to the full 1,048,575.
    g_rowsPerSheet = rows < 1 || rows > kSheetRows ? kSheetRows : rows;
}

int GridExport::rowsPerSheet()
{
    return g_rowsPerSheet;
}

double GridExport::excelWidthOf(const QString &text)
{
    double w = 0;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Hangul, CJK and full-width forms take two character widths.
        const bool wide = (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                          || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60);
        // For example, "가A" measures 2.2 + 1.1 = 3.3.
        w += wide ? 2.2 : 1.1;
    }
    return w;
}

QString GridExport::csvCell(const QString &text, bool isNumber)
{
    // Spreadsheets take a cell starting with one of these for a formula
    // (OWASP, "CSV Injection"): a text cell gets a leading apostrophe inside
    // its quotes, which shows the text as it is.
    static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
    // =SUM(A1) comes out as "'=SUM(A1)". "-5" is a plain negative number and stays -5, while "-5
    // days" gets the apostrophe.
    if (!text.isEmpty() && kFormulaStart.contains(text.at(0)) && !isNumber && !isPlainNegativeNumber(text))
        return csvQuoted(QLatin1Char('\'') + text);
    // Commas, quotes and line breaks need quotes to keep the cell one field; anything else is
    // written bare.
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        return csvQuoted(text);
    return text;
}
