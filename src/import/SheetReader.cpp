/*
 * Reads the first worksheet of an .xlsx/.xlsm, .xls or delimited text file into a Sheet of header
 * and numbered rows, or an error text. `read` picks a reader by extension, then by the file's
 * first bytes, and otherwise treats the bytes as CSV. The xlsx path opens the archive with libzip,
 * finds the first sheet through workbook.xml and its relationships, loads shared strings and date
 * styles, then streams the cells; xls goes through FreeXL; CSV decodes UTF-8 or CP949 and splits
 * by comma or tab. Every reader passes rows through `addRow`, where the first non-empty row
 * becomes the header.
 */
#include "SheetReader.h"
#include "common/Cp949.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace {

// A workbook part larger than this is no shop's list: refused rather than
// read into memory (a small archive may unpack to gigabytes).
constexpr zip_uint64_t kMaxPart = 512ull * 1024 * 1024;

QString cannotRead(const QString &path, const QString &why)
{
    // Shows only the file name, not the full path, with '\r' as the line breaks.
    return QStringLiteral("파일을 읽을 수 없습니다.\r\r%1\r%2").arg(QFileInfo(path).fileName(), why);
}

// Drops empty trailing cells and empty rows, and takes the first row with
// anything in it as the header.
void addRow(Sheet &s, int line, QStringList cells)
{
    // Whitespace-only trailing cells are dropped, but blanks between filled cells keep their
    // places.
    while (!cells.isEmpty() && cells.last().trimmed().isEmpty())
        cells.removeLast();
    if (cells.isEmpty())
        return;
    // The header is set once, while neither header nor rows exist; only header cells are trimmed,
    // and data cells keep their blanks.
    if (s.header.isEmpty() && s.rows.isEmpty()) {
        for (QString &c : cells)
            c = c.trimmed();
        s.header = cells;
        return;
    }
    // The row keeps its source line number alongside its cells.
    s.rows.append({line, cells});
}

struct ZipCloser
{
    // Closes the archive without writing anything back, on every return path of `readXlsx`.
    void operator()(zip_t *z) const { zip_discard(z); }
};

bool readPart(zip_t *z, const QString &name, QByteArray *out)
{
    zip_stat_t st;
    zip_stat_init(&st);
    const QByteArray n = name.toUtf8();
    // The lookup ignores case. A missing part, an unknown size, or a size over `kMaxPart` fails
    // before any byte is read.
    if (zip_stat(z, n.constData(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPart)
        return false;
    zip_file_t *f = zip_fopen(z, n.constData(), ZIP_FL_NOCASE);
    if (!f)
        return false;
    // Sized to the declared length and filled by repeated reads; a short or failed read makes the
    // result false.
    out->resize(qsizetype(st.size));
    zip_int64_t got = 0;
    while (got < zip_int64_t(st.size)) {
        const zip_int64_t r = zip_fread(f, out->data() + got, st.size - zip_uint64_t(got));
        if (r <= 0)
            break;
        got += r;
    }
    zip_fclose(f);
    return got == zip_int64_t(st.size);
}

// "AB12" -> 27 (0-based column); -1 when the reference has no letters.
int columnOf(QStringView ref)
{
    // Letters count in base 26 from 1: "AB" gives 1·26+2 = 28, minus 1 = 27. Counting stops at the
    // first non-letter, and more than three letters give -1.
    int col = 0, letters = 0;
    for (const QChar ch : ref) {
        const char16_t u = ch.unicode();
        if (u >= 'A' && u <= 'Z')
            col = col * 26 + (u - 'A' + 1);
        else if (u >= 'a' && u <= 'z')
            col = col * 26 + (u - 'a' + 1);
        else
            break;
        ++letters;
        if (letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// The text of an <si> or <is> element: its <t> pieces, phonetic runs left out.
QString richText(QXmlStreamReader &x)
{
    // Must be called on the start element; it reads until that element's end tag. `phonetic`
    // counts nested rPh so that text inside them is skipped.
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic)
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

} // namespace

QString SheetReader::serialDate(double serial, bool date1904)
{
    // Non-finite values and values outside 1..2958465 give an empty string; the fraction (a time
    // of day) is dropped by the floor.
    if (!std::isfinite(serial) || serial < 1 || serial > 2958465)
        return QString();
    const qint64 days = qint64(std::floor(serial));
    // The 1900 system counts a 29 February 1900 that never was, so from
    // serial 61 on, day 0 is 30 December 1899.
    QDate d;
    // In the 1900 system, serial 1 gives 1900-01-01, serial 59 gives 1900-02-28 and serial 61
    // gives 1900-03-01, while 60 gives nothing. In the 1904 system, serial 1 gives 1904-01-02.
    if (date1904)
        d = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        d = QDate(1899, 12, 30).addDays(days);
    else if (days == 60)
        return QString();
    else
        d = QDate(1899, 12, 31).addDays(days);
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

bool SheetReader::isDateFormat(int id, const QString &code)
{
    // These built-in ids count as dates whatever the code says.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    // A built-in id outside those ranges, with no custom code given, is not a date.
    if (id < 164 && code.isEmpty())
        return false;
    // Quoted text, escaped characters and [colour]/[$-412] sections say nothing.
    static const QRegularExpression noise(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\]|_.|\*.)"));
    QString c = code;
    c.remove(noise);
    c = c.toLower().remove(QStringLiteral("general"));
    // Digit placeholders mean a number format: "#,##0" is not a date but "yyyy-mm-dd" is.
    if (c.contains(QLatin1Char('0')) || c.contains(QLatin1Char('#')) || c.contains(QLatin1Char('?')))
        return false;
    if (c.contains(QLatin1Char('y')) || c.contains(QLatin1Char('d')))
        return true;
    // m alone is a month; beside h or s it is minutes.
    return c.contains(QLatin1Char('m')) && !c.contains(QLatin1Char('h')) && !c.contains(QLatin1Char('s'));
}

QString SheetReader::numberText(double v)
{
    // Whole finite values below 1e15 are written without a decimal point (46000 gives "46000");
    // others use 15 significant digits (1.5 gives "1.5").
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString SheetReader::unguarded(const QString &cell)
{
    static const QString kFormulaStart = QStringLiteral("=+-@\t\r");
    // Removes the apostrophe only when a formula character follows: "'=SUM" gives "=SUM", while
    // "'abc" and a lone "'" stay as they are.
    if (cell.size() >= 2 && cell.at(0) == QLatin1Char('\'') && kFormulaStart.contains(cell.at(1)))
        return cell.mid(1);
    return cell;
}

Sheet SheetReader::read(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm"))
        return readXlsx(path);
    if (ext == QLatin1String("xls"))
        return readXls(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Sheet s;
        s.error = cannotRead(path, f.errorString());
        return s;
    }
    // `peek` does not consume bytes, so `readAll` below still gets the whole file. The two
    // prefixes are the zip and compound-file signatures.
    const QByteArray head = f.peek(8);
    if (head.startsWith("PK\x03\x04")) {
        f.close();
        return readXlsx(path);
    }
    if (head.startsWith("\xD0\xCF\x11\xE0")) {
        f.close();
        return readXls(path);
    }
    return readCsv(f.readAll());
}

Sheet SheetReader::readXlsx(const QString &path)
{
    Sheet s;
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
    if (!z) {
        s.error = cannotRead(path, QStringLiteral("엑셀 통합 문서(.xlsx)가 아니거나 손상된 파일입니다."));
        return s;
    }
    // The first sheet as the workbook lists it.
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    bool date1904 = false;
    QByteArray data;
    if (readPart(z.get(), QStringLiteral("xl/workbook.xml"), &data)) {
        QString rid;
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString();
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
            }
        }
        QByteArray rels;
        if (!rid.isEmpty() && readPart(z.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), &rels)) {
            QXmlStreamReader r(rels);
            while (!r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == QLatin1String("Relationship")
                    && r.attributes().value(QLatin1String("Id")) == rid) {
                    QString target = r.attributes().value(QLatin1String("Target")).toString();
                    // An absolute target is taken from the archive root; a relative one is taken
                    // under xl/.
                    sheetPart = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                }
            }
        }
    }

    QStringList shared;
    // List position equals the index a cell of type "s" gives.
    if (readPart(z.get(), QStringLiteral("xl/sharedStrings.xml"), &data)) {
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << richText(x);
        }
    }

    // Which cell styles show dates.
    QList<bool> styleIsDate;
    // Collects numFmt codes as they appear, so custom formats must come before cellXfs in the
    // part; the nth xf of cellXfs answers for style n.
    if (readPart(z.get(), QStringLiteral("xl/styles.xml"), &data)) {
        QHash<int, QString> codes;
        QXmlStreamReader x(data);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 x.attributes().value(QLatin1String("formatCode")).toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    styleIsDate << isDateFormat(id, codes.value(id));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    if (!readPart(z.get(), sheetPart, &data)) {
        s.error = cannotRead(path, QStringLiteral("통합 문서에서 첫 번째 시트를 찾지 못했습니다."));
        return s;
    }
    QXmlStreamReader x(data);
    int line = 0;
    QStringList cells;
    int nextCol = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            // Uses the row's r attribute, or the previous line plus one when r is missing or not
            // positive.
            line = r > 0 ? r : line + 1;
            cells.clear();
            nextCol = 0;
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            addRow(s, line, cells);
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            int col = columnOf(a.value(QLatin1String("r")));
            // A cell without a readable reference takes the column after the previous cell.
            if (col < 0)
                col = nextCol;
            nextCol = col + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            bool hasInline = false;
            // Reads the cell's v and inline text up to its end tag, whatever else is nested in it.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    inlineText = richText(x);
                    hasInline = true;
                } else if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                // A shared index that is not a number or is out of range gives empty text.
                if (ok && i >= 0 && i < shared.size())
                    text = shared[i];
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                // Error cells become empty, and a "str" formula cell keeps its cached text.
                text = type == QLatin1String("e") ? QString() : value;
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (type == QLatin1String("d")) {
                // An ISO date cell keeps only its first 10 characters, the date part.
                text = value.left(10);
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok)
                    text = value;
                else if (style >= 0 && style < styleIsDate.size() && styleIsDate[style]) {
                    text = serialDate(d, date1904);
                    if (text.isEmpty())
                        text = numberText(d);
                } else
                    text = numberText(d);
            }
            // Columns past 16383 are dropped after their content has been consumed.
            if (col > 16383)
                continue;
            // Pads gaps with empty strings so that each text lands at its own column index.
            while (cells.size() <= col)
                cells << QString();
            cells[col] = text;
        }
    }
    // A truncated document keeps its rows without an error; any other XML error sets the error,
    // but rows read so far remain in `s`.
    if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        s.error = cannotRead(path, QStringLiteral("시트 내용이 손상되었습니다. (%1)").arg(x.errorString()));
    return s;
}

Sheet SheetReader::readXls(const QString &path)
{
    Sheet s;
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        // A handle the library returned despite the failure is still closed.
        if (h)
            freexl_close(h);
        s.error = cannotRead(path, QStringLiteral("엑셀 97-2003 통합 문서(.xls)가 아니거나 손상된 파일입니다."));
        return s;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK || freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
        freexl_close(h);
        s.error = cannotRead(path, QStringLiteral("첫 번째 시트를 읽지 못했습니다."));
        return s;
    }
    // Every cell within the reported dimensions is read; a cell that cannot be read adds empty
    // text, and line numbers start at 1.
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            QString text;
            if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                switch (v.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = numberText(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    text = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    // Date and date-time cells keep their first 10 characters, while time-only
                    // cells keep their whole text.
                    text = QString::fromUtf8(v.value.text_value).left(10);
                    break;
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
            cells << text;
        }
        addRow(s, int(r) + 1, cells);
    }
    freexl_close(h);
    return s;
}

Sheet SheetReader::readCsv(const QByteArray &bytes)
{
    Sheet s;
    QString text;
    // A UTF-8 byte order mark is stripped and trusted.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
        s.encoding = QStringLiteral("UTF-8 (BOM)");
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        // One invalid UTF-8 sequence anywhere makes the whole buffer decode as CP949.
        if (utf8.hasError()) {
            text = FromCp949(bytes);
            s.encoding = QStringLiteral("CP949");
        } else {
            s.encoding = QStringLiteral("UTF-8");
        }
    }
    // Comma-separated, or tab-separated when the first line has tabs and no commas.
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(firstEnd < 0 ? text.size() : firstEnd);
    const QChar sep = first.contains(QLatin1Char('\t')) && !first.contains(QLatin1Char(',')) ? QLatin1Char('\t')
                                                                                          : QLatin1Char(',');
    QStringList cells;
    QString cell;
    bool quoted = false;
    int line = 1, rowLine = 1;
    // Every cell passes through `unguarded` before it joins the row.
    auto endCell = [&] {
        cells << unguarded(cell);
        cell.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote is a literal quote, while a newline stays in the cell
            // and still advances the line count.
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else
                    quoted = false;
            } else {
                if (ch == QLatin1Char('\n'))
                    ++line;
                cell += ch;
            }
        } else if (ch == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
        } else if (ch == sep) {
            endCell();
        } else if (ch == QLatin1Char('\r')) {
            // Outside quotes, carriage returns are dropped, so CRLF and LF lines end alike.
            continue;
        } else if (ch == QLatin1Char('\n')) {
            endCell();
            addRow(s, rowLine, cells);
            cells.clear();
            // The next row starts on the following line: if row 1 holds a quoted newline, `line`
            // reaches 2 inside it and the next row is numbered 3.
            rowLine = ++line;
        } else {
            cell += ch;
        }
    }
    // Flushes a last line that has no newline; a file ending in a newline leaves nothing pending
    // here.
    if (!cell.isEmpty() || !cells.isEmpty()) {
        endCell();
        addRow(s, rowLine, cells);
    }
    return s;
}
