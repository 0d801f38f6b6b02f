// Reading a shop's files: workbooks from several writers, .xls from older
// Excel, CSV in the encodings Korean Windows and the program itself write.
#include "ImportTestUtil.h"

#include "common/Cp949.h"
#include "import/SheetReader.h"
#include "widgets/GridExport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Header row expected from every reader that is fed sampleCsv, whether it reads the CSV directly
// or a LibreOffice conversion of it.
const QStringList kHeader{QStringLiteral("성명"), QStringLiteral("휴대폰"), QStringLiteral("생일"), QStringLiteral("메모")};

// The same list as a shop would type it: Hangul, a comma and a quote
// inside cells, a line break in a memo.
QString sampleCsv()
{
    // Rows end in CRLF. The second memo holds a bare LF inside quotes and a doubled quote pair, so
    // the reader must not split a record at that LF and must turn each doubled quote into one. The
    // phone comes without dashes and the date with dots, so the raw text must survive unchanged.
    return QStringLiteral("성명,휴대폰,생일,메모\r\n"
                          "김하나,010-1234-5678,2026-12-17,\"단골, 오전 방문\"\r\n"
                          "이둘,01098765432,1980.03.07,\"두 줄\n메모 \"\"따옴표\"\"\"\r\n");
}

// Returns an empty list for a missing row, so a short result fails the QCOMPARE with a readable
// diff instead of indexing past the end.
QStringList row(const Sheet &s, int i)
{
    return i < s.rows.size() ? s.rows[i].cells : QStringList();
}

} // namespace

class TstReaders : public QObject
{
    Q_OBJECT
private slots:
    void csvEncodings_data()
    {
        // Each row pairs raw file bytes with the encoding name readCsv is expected to report for
        // them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        const QString text = sampleCsv();
        QTest::newRow("utf-8") << text.toUtf8() << "UTF-8";
        // The UTF-8 byte order mark must be recognised, stripped from the first header cell, and
        // reported as a separate encoding name.
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8 (BOM)";
        // CP949 bytes carry no marker, so readCsv must tell them from UTF-8 by their content
        // alone.
        QTest::newRow("cp949") << ToCp949(text) << "CP949";
    }

    void csvEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const Sheet s = SheetReader::readCsv(bytes);
        // ok() must hold before any field is compared; a failed read would otherwise show up only
        // as mismatched cells.
        QVERIFY(s.ok());
        QCOMPARE(s.encoding, encoding);
        QCOMPARE(s.header, kHeader);
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(row(s, 0), (QStringList{"김하나", "010-1234-5678", "2026-12-17", "단골, 오전 방문"}));
        QCOMPARE(row(s, 1), (QStringList{"이둘", "01098765432", "1980.03.07", "두 줄\n메모 \"따옴표\""}));
        // Line numbers of the file, for the refusal list: the second row
        // starts on line 3 and its memo runs into line 4.
        QCOMPARE(s.rows[0].line, 2);
        // A record spanning two physical lines is numbered by the line it starts on.
        QCOMPARE(s.rows[1].line, 3);
    }

    // What the program's own CSV export writes comes back as it was: the
    // guard apostrophe before a formula-like text is taken off, an
    // apostrophe that guards nothing stays.
    void csvGuardComesOff_data()
    {
        QTest::addColumn<QString>("text");
        // Each text also serves as its row tag. The first four start with characters a spreadsheet
        // takes as a formula; the fifth already begins with an apostrophe that csvCell must keep
        // through the round trip.
        for (const char *t : {"=SUM(A1:A3)", "+82 10 1234", "-고객", "@메모", "'그냥 따옴표", "평범한 글"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }

    void csvGuardComesOff()
    {
        QFETCH(QString, text);
        // The second column is written raw as -5, not through csvCell, so the reader must leave an
        // unguarded leading minus alone while removing the guard from the first column.
        const QByteArray csv = ("메모,금액\r\n" + GridExport::csvCell(text, false) + ",-5\r\n").toUtf8();
        const Sheet s = SheetReader::readCsv(csv);
        QCOMPARE(row(s, 0), (QStringList{text, "-5"}));
    }

    void csvTabsAndBlankRows()
    {
        const Sheet s = SheetReader::readCsv(QByteArray("a\tb\n\n1\t2\n\t\n3\t\n"));
        QCOMPARE(s.header, (QStringList{"a", "b"}));
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(row(s, 1), QStringList{"3"});
        QCOMPARE(s.rows[1].line, 5);
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("date");
        // Serial 46373 in the 1900 system is the date that serialDate must render as 2026-12-17.
        QTest::newRow("today") << 46373.0 << false << "2026-12-17";
        // The fraction .75 is a time of day; only the whole days decide the date.
        QTest::newRow("time of day ignored") << 46373.75 << false << "2026-12-17";
        QTest::newRow("1 March 1900") << 61.0 << false << "1900-03-01";
        // Serial 60 is 29 February 1900 in the 1900 system, a day the calendar never had, so no
        // date is given. That is why serial 61 maps to 1 March and not to 2 March.
        QTest::newRow("the day that never was") << 60.0 << false << "";
        QTest::newRow("1 January 1900") << 1.0 << false << "1900-01-01";
        // The 1904 system counts 1462 fewer days: 44911 + 1462 = 46373, the same 2026-12-17 as the
        // first row.
        QTest::newRow("1904 system") << 44911.0 << true << "2026-12-17";
        // Zero and anything below day 1 give an empty string rather than a date.
        QTest::newRow("not a day") << 0.0 << false << "";
    }

    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, date);
        QCOMPARE(SheetReader::serialDate(serial, date1904), date);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        // Ids below 164 are built-in formats with no code string. The expected results here mark
        // 14 and 22 as dates, 20 (a time), 0 and 3 as not, and 31 as a Korean built-in date.
        QTest::newRow("built-in 14") << 14 << "" << true;
        QTest::newRow("built-in 22 date and time") << 22 << "" << true;
        QTest::newRow("built-in time 20") << 20 << "" << false;
        QTest::newRow("general") << 0 << "" << false;
        QTest::newRow("money") << 3 << "" << false;
        QTest::newRow("korean built-in") << 31 << "" << true;
        // Custom formats are judged by their code. Escaped characters and quoted text such as 년
        // must be skipped before looking for date parts.
        QTest::newRow("custom iso") << 164 << "yyyy\\-mm\\-dd" << true;
        QTest::newRow("custom korean") << 165 << "yyyy\"년\" m\"월\" d\"일\"" << true;
        // A code of month letters alone still counts as a date.
        QTest::newRow("custom month only") << 166 << "mmm" << true;
        // Here mm follows h, so it means minutes and does not make the format a date.
        QTest::newRow("custom minutes") << 167 << "h:mm" << false;
        // The d inside the quoted "day" is literal text and must not count as a day part.
        QTest::newRow("custom number with text") << 168 << "#,##0\"day\"" << false;
        // A bracketed locale prefix is ignored, leaving General, which is not a date.
        QTest::newRow("custom locale general") << 169 << "[$-412]General" << false;
    }

    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(SheetReader::isDateFormat(id, code), isDate);
    }

    // A workbook as a writer may make it: inline strings, a phonetic run
    // inside a shared string, cells without a reference, a column left
    // empty, the 1904 date system, and the first sheet not named sheet1.
    void xlsxByHand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
        // The sheet is found through workbook.xml and its relationship rId7, not by the file name
        // sheet1.xml. date1904 switches every serial in the workbook to the 1904 system.
        const QByteArray workbook =
            "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<workbookPr date1904=\"1\"/><sheets><sheet name=\"고객\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>";
        const QByteArray rels =
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId7\" Type=\"worksheet\" Target=\"worksheets/list.xml\"/></Relationships>";
        // Shared string 1 is split into two runs that must be joined. The rPh phonetic text must
        // be dropped, leaving 김하나.
        const QByteArray shared =
            "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>성명</t></si><si><r><t>김</t></r><r><t>하나</t></r><rPh sb=\"0\" eb=\"1\"><t>キム</t></rPh></si></sst>";
        // cellXfs are numbered from 0, so a cell with s="1" uses numFmtId 170, the custom Korean
        // date format.
        const QByteArray styles =
            "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"yyyy&quot;년&quot; m&quot;월&quot; d&quot;일&quot;\"/></numFmts>"
            "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/><xf numFmtId=\"49\"/></cellXfs></styleSheet>";
        // The first two cells of row 1 carry no r attribute and take columns A and B by position.
        // D1 is explicit, so column C stays an empty header cell. Row 2 is missing, and the data
        // row is row 3.
        const QByteArray sheet =
            "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>생일</t></is></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t>휴대폰</t></is></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" s=\"1\"><v>44911</v></c>"
            "<c r=\"D3\"><v>1012345678</v></c></row></sheetData></worksheet>";
        QVERIFY(imp::writeZip(path, {{"xl/workbook.xml", workbook},
                                     {"xl/_rels/workbook.xml.rels", rels},
                                     {"xl/sharedStrings.xml", shared},
                                     {"xl/styles.xml", styles},
                                     {"xl/worksheets/list.xml", sheet}}));
        const Sheet s = SheetReader::read(path);
        QVERIFY2(s.ok(), qPrintable(s.error));
        // The gap at C keeps its place as an empty string, so later columns stay aligned with
        // their headers.
        QCOMPARE(s.header, (QStringList{"성명", "생일", "", "휴대폰"}));
        QCOMPARE(s.rows.size(), 1);
        QCOMPARE(s.rows[0].line, 3);
        // B3 is serial 44911 under the 1904 system with a date style, hence 2026-12-17. D3 has no
        // date style and stays the plain number text.
        QCOMPARE(row(s, 0), (QStringList{"김하나", "2026-12-17", "", "1012345678"}));
    }

    void brokenFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The reader is picked by file extension, so each row is refused by the reader it claims
        // to need.
        QTest::newRow("xlsx that is no zip") << "a.xlsx" << QByteArray("not a workbook");
        QTest::newRow("xls that is no workbook") << "a.xls" << QByteArray("\xD0\xCF\x11\xE0 broken");
        // An empty byte array marks the case where a real zip is written that holds no workbook
        // parts at all.
        QTest::newRow("zip without a sheet") << "a.xlsx" << QByteArray();
    }

    void brokenFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (bytes.isEmpty())
            QVERIFY(imp::writeZip(path, {{"hello.txt", "hi"}}));
        else
            imp::writeFile(path, bytes);
        const Sheet s = SheetReader::read(path);
        QVERIFY(!s.ok());
        // Every kind of failure starts with the same user-facing sentence, so the import screen
        // can show it as it is.
        QVERIFY2(s.error.startsWith(QStringLiteral("파일을 읽을 수 없습니다.")), qPrintable(s.error));
    }

    // A workbook made with openpyxl: shared strings, a date cell with a
    // built-in and one with a custom Korean format, a date-time, numbers.
    void xlsxFromOpenpyxl()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("py.xlsx"));
        // The script receives the target path as its first argument. B2 is given a plain ISO date
        // format and C2 a custom Korean one; D2 keeps openpyxl's default date-time format.
        const QString script = QStringLiteral(
            "import sys, datetime, openpyxl\n"
            "wb = openpyxl.Workbook(); ws = wb.active; ws.title = '고객'\n"
            "ws.append(['고객성명', '생일', '기념일', '최초등록', '휴대폰', '적립금액'])\n"
            "ws.append(['박셋', datetime.date(1975, 2, 28), datetime.date(2001, 10, 3), datetime.datetime(2026, 12, 17, 9, 30), 1099998888, 1234.5])\n"
            "ws['B2'].number_format = 'yyyy-mm-dd'\n"
            "ws['C2'].number_format = 'yyyy\"년\" m\"월\" d\"일\"'\n"
            "ws.append(['최넷', None, None, None, '010-2222-3333', 0])\n"
            "wb.save(sys.argv[1])\n");
        QByteArray out;
        // On failure the captured Python output becomes the test message.
        QVERIFY2(imp::runPython(script, {path}, &out), out.constData());
        const Sheet s = SheetReader::read(path);
        QVERIFY2(s.ok(), qPrintable(s.error));
        QCOMPARE(s.header, (QStringList{"고객성명", "생일", "기념일", "최초등록", "휴대폰", "적립금액"}));
        // The 9:30 time part of D2 is dropped, leaving only the date. Numbers are rendered without
        // a trailing .0 or exponent: 1099998888 and 1234.5 stay as written.
        QCOMPARE(row(s, 0), (QStringList{"박셋", "1975-02-28", "2001-10-03", "2026-12-17", "1099998888", "1234.5"}));
        // None cells come back as empty strings; the number 0 comes back as "0".
        QCOMPARE(row(s, 1), (QStringList{"최넷", "", "", "", "010-2222-3333", "0"}));
    }

    // The same list saved by LibreOffice as .xlsx and as .xls: the dates it
    // recognised come back as dates, texts as they were.
    void officeWorkbooks_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }

    void officeWorkbooks()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("list.csv"));
        imp::writeFile(csv, sampleCsv().toUtf8());
        QByteArray log;
        QElapsedTimer t;
        t.start();
        // An empty path means the conversion could not run, which the test treats as LibreOffice
        // being absent.
        const QString path = imp::officeConvert(csv, format, dir.path(), &log);
        if (path.isEmpty())
            QSKIP("soffice is not installed");
        qInfo("LibreOffice took %lld ms", qlonglong(t.elapsed()));
        const Sheet s = SheetReader::read(path);
        // The conversion log is appended to the failure message so a bad conversion can be told
        // apart from a bad read.
        QVERIFY2(s.ok(), qPrintable(s.error + QString::fromUtf8(log)));
        QCOMPARE(s.header, kHeader);
        QCOMPARE(s.rows.size(), 2);
        QCOMPARE(row(s, 0), (QStringList{"김하나", "010-1234-5678", "2026-12-17", "단골, 오전 방문"}));
        // LibreOffice keeps 01098765432 as the number 1098765432: the
        // phone rules give it its 0 back.
        QCOMPARE(row(s, 1).value(0), QStringLiteral("이둘"));
        // The reader returns the number as LibreOffice stored it, without the leading 0; restoring
        // the 0 happens later, in the import's phone rules, not here.
        QCOMPARE(row(s, 1).value(1), QStringLiteral("1098765432"));
        QCOMPARE(row(s, 1).value(3), QStringLiteral("두 줄\n메모 \"따옴표\""));
    }
};

// These tests create no widgets, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TstReaders)
#include "tst_readers.moc"
