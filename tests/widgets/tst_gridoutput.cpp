// A list printed and exported as the user gets it: the .xlsx and .csv read
// back, the printed pages rendered to PDF and read with pdftotext, the
// preview paged through and the print command without a printer.
#include "data/QueryModel.h"
#include "data/StockQueries.h"
#include "support/ScriptedPrompt.h"
#include "support/ScreenShot.h"
#include "support/TestEnv.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/GridOutput.h"
#include "widgets/GridPrint.h"
#include "widgets/TFrmPreview.h"

#include "common/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSet>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString unzipped(const QString &zip, const QString &entry)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
}

// Movements with Hangul names, a price with a thousands separator and
// every row's name different.
struct List
{
    TestEnv env;
    QueryModel model{env.db()};
    DataGrid grid;
    explicit List(int rows)
    {
        Transaction tx(env.db());
        for (int i = 0; i < rows; ++i)
            env.db().insert(QStringLiteral("SangInOut"), {{QStringLiteral("GJong"), i % 3 ? QStringLiteral("매입") : QStringLiteral("반품")},
                                                          {QStringLiteral("ComCode"), QStringLiteral("0001")},
                                                          {QStringLiteral("GDate"), QStringLiteral("2004-03-07")},
                                                          {QStringLiteral("GWeek"), QStringLiteral("일")},
                                                          {QStringLiteral("GTime"), QStringLiteral("10:30")},
                                                          {QStringLiteral("SangCode"), QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))},
                                                          {QStringLiteral("Barcode"), QStringLiteral("88%1").arg(i, 11, 10, QLatin1Char('0'))},
                                                          {QStringLiteral("SangName"), QStringLiteral("샴푸%1호").arg(i + 1)},
                                                          {QStringLiteral("Danga"), 1234.0 + i},
                                                          {QStringLiteral("Su"), double(i % 7 + 1)},
                                                          {QStringLiteral("OutPay"), (1234.0 + i) * (i % 7 + 1)}});
        tx.commit();
        StockQueries(env.db()).openList(model, QString(), QStringLiteral("2004-03-01"), QStringLiteral("2004-03-31"), QString());
        grid.setSource(&model, {{QStringLiteral("Num"), QStringLiteral("일련번호")},
                                {QStringLiteral("GJong"), QStringLiteral("구분")},
                                {QStringLiteral("SangName"), QStringLiteral("상품명")},
                                {QStringLiteral("Danga"), QStringLiteral("단가"), QStringLiteral(",0;-,0")},
                                {QStringLiteral("Su"), QStringLiteral("수량"), QStringLiteral(",0;-,0")},
                                {QStringLiteral("OutPay"), QStringLiteral("금액"), QStringLiteral(",0.0")}});
    }
};

// Cell values of one sheet row, by column letter (inline strings as text).
QHash<QString, QString> sheetRow(const QString &xml, int row)
{
    QHash<QString, QString> cells;
    const QRegularExpression rowRe(QStringLiteral("<row r=\"%1\"[^>]*>(.*?)</row>").arg(row));
    const QString body = rowRe.match(xml).captured(1);
    const QRegularExpression cellRe(QStringLiteral("<c r=\"([A-Z]+)%1\"([^>]*)>(.*?)</c>").arg(row));
    for (auto it = cellRe.globalMatch(body); it.hasNext();) {
        const auto m = it.next();
        QString v = m.captured(3);
        v.remove(QRegularExpression(QStringLiteral("<[^>]+>")));
        cells.insert(m.captured(1), (m.captured(2).contains(QStringLiteral("inlineStr")) ? QStringLiteral("s:") : QStringLiteral("n:")) + v);
    }
    return cells;
}

} // namespace

class TstGridOutput : public QObject
{
    Q_OBJECT

private slots:
    void xlsxReadBack();
    void xlsxSplitsSheets();
    void csvReadBack();
    void otherFormats();
    void readingReportsAndStops();
    void cancelLeavesNoFile();
    void extensionKept_data();
    void extensionKept();
    void typedExtensionDecidesFormat_data();
    void typedExtensionDecidesFormat();
    void printedPagesInPdf();
    void previewPagesAndNoPrinter();
    void printSetupCoversThePageAndIsKept();
    void columnLayoutKept();
};

void TstGridOutput::xlsxReadBack()
{
    List list(5);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("목록.xlsx"));
    const GridExport::Result r = GridExport::write(*GridTable::fromView(&list.grid), file, GridExport::Format::Xlsx);
    QVERIFY2(r.ok, qPrintable(r.message));
    const QString sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const auto header = sheetRow(sheet, 1);
    QCOMPARE(header.value(QStringLiteral("A")), QStringLiteral("s:일련번호"));
    QCOMPARE(header.value(QStringLiteral("C")), QStringLiteral("s:상품명"));
    QCOMPARE(header.value(QStringLiteral("F")), QStringLiteral("s:금액"));
    const auto first = sheetRow(sheet, 2);
    QCOMPARE(first.value(QStringLiteral("B")), QStringLiteral("s:반품"));
    QCOMPARE(first.value(QStringLiteral("C")), QStringLiteral("s:샴푸1호"));
    QCOMPARE(first.value(QStringLiteral("D")), QStringLiteral("n:1234")); // a number, not "1,234"
    QCOMPARE(sheetRow(sheet, 6).value(QStringLiteral("F")), QStringLiteral("n:6190")); // 1238 × 5
    QVERIFY(sheetRow(sheet, 7).isEmpty());

    // The header bold, the numbers in the list's format; the name column
    // wide enough for its Hangul.
    const QString styles = unzipped(file, QStringLiteral("xl/styles.xml"));
    QVERIFY(styles.contains(QStringLiteral("<b/>")));
    QVERIFY2(styles.contains(QStringLiteral("formatCode=\"#,##0;-#,##0\"")), qPrintable(styles));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.0;-#,##0.0\"")));
    const QRegularExpression nameCol(QStringLiteral("<col min=\"3\" max=\"3\" width=\"([0-9.]+)\""));
    const auto m = nameCol.match(sheet);
    QVERIFY2(m.hasMatch(), qPrintable(sheet.left(600)));
    QVERIFY(m.captured(1).toDouble() >= GridExport::excelWidthOf(QStringLiteral("샴푸1호")));
}

void TstGridOutput::xlsxSplitsSheets()
{
    List list(7);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("split.xlsx"));
    GridExport::setRowsPerSheet(3);
    const GridExport::Result r = GridExport::write(*GridTable::fromView(&list.grid), file, GridExport::Format::Xlsx);
    GridExport::setRowsPerSheet(0);
    QVERIFY(r.ok);
    QCOMPARE(GridExport::rowsPerSheet(), 1048575);
    for (int s = 1; s <= 3; ++s) {
        const QString sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s));
        QCOMPARE(sheetRow(sheet, 1).value(QStringLiteral("C")), QStringLiteral("s:상품명")); // header on every sheet
        QCOMPARE(sheetRow(sheet, 2).value(QStringLiteral("C")), QStringLiteral("s:샴푸%1호").arg((s - 1) * 3 + 1));
    }
    QVERIFY(sheetRow(unzipped(file, QStringLiteral("xl/worksheets/sheet3.xml")), 3).isEmpty());
}

void TstGridOutput::csvReadBack()
{
    List list(4);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.csv"));
    QVERIFY(GridExport::write(*GridTable::fromView(&list.grid), file, GridExport::Format::Csv).ok);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("일련번호,구분,상품명,단가,수량,금액"));
    QCOMPARE(lines[2], QStringLiteral("2,매입,샴푸2호,\"1,235\",2,\"2,470.0\""));
}

void TstGridOutput::readingReportsAndStops()
{
    // On SQLite rows come in parts as they are asked for; the PostgreSQL
    // driver brings the whole result at once, leaving nothing to read.
    List list(600); // more rows than one fetch brings
    const bool inParts = list.grid.model()->canFetchMore(QModelIndex());
    QCOMPARE(inParts, !list.env.db().isServer());
    QList<int> heard;
    const std::optional<GridTable> all = GridTable::fromView(&list.grid, [&](int rows) {
        heard << rows;
        return true;
    });
    QVERIFY(all);
    QCOMPARE(all->rows, 600);
    QCOMPARE(heard.isEmpty(), !inParts);
    if (inParts) {
        QCOMPARE(heard.last(), 600);
        QVERIFY(std::is_sorted(heard.begin(), heard.end()));
    }

    List again(600);
    QCOMPARE(GridTable::fromView(&again.grid, [](int) { return false; }).has_value(), !inParts);
}

void TstGridOutput::otherFormats()
{
    List list(2);
    QTemporaryDir dir;
    const GridTable t = *GridTable::fromView(&list.grid);
    const struct
    {
        GridExport::Format format;
        const char *expect;
    } cases[] = {{GridExport::Format::Text, "1\t반품\t샴푸1호\t1,234\t1\t1,234.0"},
                 {GridExport::Format::Html, "<td>샴푸2호</td><td align=\"right\">1,235</td>"},
                 {GridExport::Format::Rtf, "\\u-16140?\\u-11144?1\\u-10696?"}};
    for (const auto &c : cases) {
        const QString file = dir.filePath(QStringLiteral("out.") + GridExport::extensionOf(c.format));
        QVERIFY(GridExport::write(t, file, c.format).ok);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY2(text.contains(QString::fromUtf8(c.expect)), qPrintable(text.left(400)));
    }
}

void TstGridOutput::cancelLeavesNoFile()
{
    List list(1200);
    QTemporaryDir dir;
    for (GridExport::Format format : {GridExport::Format::Csv, GridExport::Format::Xlsx}) {
        const QString file = dir.filePath(QStringLiteral("old.") + GridExport::extensionOf(format));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        int calls = 0;
        const GridExport::Result r = GridExport::write(*GridTable::fromView(&list.grid), file, format,
                                                       [&](int, int) { return ++calls < 2; });
        QVERIFY(r.cancelled);
        QVERIFY(!r.ok);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        old.close();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

void TstGridOutput::extensionKept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("none") << "file1" << int(GridExport::Format::Xlsx) << "file1.xlsx";
    QTest::newRow("xlsx typed") << "목록.XLSX" << int(GridExport::Format::Xlsx) << "목록.XLSX";
    QTest::newRow("xls typed") << "a.xls" << int(GridExport::Format::Xlsx) << "a.xls";
    QTest::newRow("html typed") << "a.html" << int(GridExport::Format::Html) << "a.html";
    QTest::newRow("csv upper") << "a.CSV" << int(GridExport::Format::Csv) << "a.CSV";
    QTest::newRow("dotted name") << "재고.2004.03" << int(GridExport::Format::Text) << "재고.2004.03.txt";
    QTest::newRow("other format's") << "a.txt" << int(GridExport::Format::Rtf) << "a.txt.rtf";
}

void TstGridOutput::extensionKept()
{
    QFETCH(QString, typed);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(GridExport::withExtension(typed, GridExport::Format(format)), written);
}

void TstGridOutput::typedExtensionDecidesFormat_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("xlsx typed, text filter") << "텍스트 파일 (*.txt)" << "거래현황.xlsx" << "거래현황.xlsx" << QByteArray("PK");
    QTest::newRow("csv typed, excel filter") << "엑셀 파일 (*.xlsx)" << "목록.csv" << "목록.csv" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("txt typed, csv filter") << "CSV 파일 (*.csv)" << "목록.TXT" << "목록.TXT" << QByteArray("일련번호\t");
    QTest::newRow("bare name, excel filter") << "엑셀 파일 (*.xlsx)" << "목록" << "목록.xlsx" << QByteArray("PK");
    QTest::newRow("other extension, csv filter") << "CSV 파일 (*.csv)" << "목록.2004" << "목록.2004.csv" << QByteArray("\xEF\xBB\xBF");
}

void TstGridOutput::typedExtensionDecidesFormat()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, starts);
    QCOMPARE(GridExport::filters().mid(0, 2), (QStringList{"텍스트 파일 (*.txt)", "CSV 파일 (*.csv)"}));
    QCOMPARE(GridExport::filters().last(), QStringLiteral("엑셀 파일 (*.xlsx)"));
    List list(3);
    QTemporaryDir dir;
    list.env.prompt()->onDialog([&](QDialog *d) {
        auto *f = qobject_cast<QFileDialog *>(d);
        f->selectNameFilter(filter);
        f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(typed));
        return int(QDialog::Accepted);
    });
    QCOMPARE(GridOutput::ExportList(nullptr, &list.grid), dir.filePath(written));
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.readAll().startsWith(starts), qPrintable(written));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TstGridOutput::printedPagesInPdf()
{
    List list(150);
    QTemporaryDir dir;
    const QString title = QStringLiteral("한빛상사[2004-03-01~2004-03-31]");
    GridPrint print(*GridTable::fromView(&list.grid), title, QDate(2004, 3, 7));
    const int pages = print.pageCount();
    QVERIFY(pages >= 3);
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    const GridPrint::Result r = print.writePdf(file);
    QVERIFY2(r.ok, qPrintable(r.message));
    if (!qEnvironmentVariableIsEmpty("TAMVO_SHOTS"))
        QFile::copy(file, qEnvironmentVariable("TAMVO_SHOTS") + QStringLiteral("/list.pdf"));

    QStringList pageTexts;
    for (int p = 1; p <= pages; ++p)
        pageTexts << run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                                                       QStringLiteral("-layout"), file, QStringLiteral("-")});
    QSet<int> seen;
    for (int p = 0; p < pages; ++p) {
        const QString &t = pageTexts[p];
        QVERIFY2(t.contains(title), qPrintable(t.left(300)));
        QVERIFY2(t.contains(QStringLiteral("출력일 : 2004-03-07")), qPrintable(t.left(400)));
        QVERIFY2(t.contains(QStringLiteral("Page. %1").arg(p + 1)), qPrintable(t.right(200)));
        QVERIFY(t.contains(QStringLiteral("상품명"))); // the header on every page
        const QRegularExpression name(QStringLiteral("샴푸(\\d+)호"));
        for (auto it = name.globalMatch(t); it.hasNext();)
            seen.insert(it.next().captured(1).toInt());
    }
    for (int i = 1; i <= 150; ++i)
        QVERIFY2(seen.contains(i), qPrintable(QStringLiteral("row %1 on no page").arg(i)));
    // One page more than there are is not printed.
    QVERIFY(run(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
}

void TstGridOutput::previewPagesAndNoPrinter()
{
    List list(150);
    GridPrint print(*GridTable::fromView(&list.grid), QStringLiteral("상품 입고 반품"), QDate(2004, 3, 7));
    TFrmPreview preview(print);
    QCOMPARE(preview.windowTitle(), QStringLiteral("인쇄 미리보기"));
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("Page : 1"));
    preview.btnPrevClick();
    QCOMPARE(preview.page(), 1);
    for (int i = 0; i < 10; ++i)
        preview.btnNextClick();
    QCOMPARE(preview.page(), print.pageCount());
    QCOMPARE(preview.pageLabel()->text(), QStringLiteral("Page : %1").arg(print.pageCount()));
    preview.btnPrevClick();
    QCOMPARE(preview.page(), print.pageCount() - 1);
    preview.show();
    if (!qEnvironmentVariableIsEmpty("TAMVO_SHOTS"))
        preview.grab().save(qEnvironmentVariable("TAMVO_SHOTS") + QStringLiteral("/preview.png"));

    // Landscape holds fewer rows a page.
    const int portrait = print.pageCount();
    list.env.prompt()->onDialog([](QDialog *d) {
        d->findChildren<QComboBox *>().at(1)->setCurrentIndex(1);
        d->accept();
        return int(QDialog::Accepted);
    });
    preview.btnSetupClick();
    QVERIFY(print.pageCount() > portrait);

    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    // No printer: said in Korean, and the PDF offered and written.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("미리보기"));
    list.env.prompt()->yes().onDialog([&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
        return int(QDialog::Accepted);
    });
    preview.btnPrintClick();
    QVERIFY(list.env.prompt()->sawText(QStringLiteral("설치된 프린터가 없어 인쇄할 수 없습니다.\r\rPDF 파일로 저장할까요?")));
    QVERIFY2(QFile::exists(file + QStringLiteral(".pdf")), qPrintable(list.env.prompt()->texts().join(QStringLiteral(" | "))));
    QCOMPARE(list.env.prompt()->unusedAnswers(), 0);
}

// "설정": paper, orientation and margins in mm, fonts, title, date and time,
// page numbers, borders and spacing, with its own preview; "확인" applies
// them to the pages and keeps them for the next list.
void TstGridOutput::printSetupCoversThePageAndIsKept()
{
    List list(60);
    GridPrint print(*GridTable::fromView(&list.grid), QStringLiteral("상품 입고 반품"), QDate(2004, 3, 7));
    TFrmPreview preview(print);
    print.pageCount();
    const int portraitRows = print.firstRowOf(1); // the rows of the first sheet, portrait
    QStringList groups;
    bool followed = false;
    list.env.prompt()->onDialog([&](QDialog *d) {
        auto *setup = qobject_cast<TFrmPrintSetup *>(d);
        if (!setup)
            return int(QDialog::Rejected);
        for (QGroupBox *g : d->findChildren<QGroupBox *>())
            groups << g->title();
        ScreenShot(d, QStringLiteral("print-setup.png"));
        const QImage first = setup->previewLabel()->pixmap().toImage();
        d->findChildren<QComboBox *>().at(1)->setCurrentIndex(1); // 가로
        followed = setup->previewLabel()->pixmap().toImage() != first; // the preview follows
        for (QCheckBox *c : d->findChildren<QCheckBox *>()) {
            if (c->text() == QStringLiteral("출력일 인쇄"))
                c->setChecked(false);
            if (c->text() == QStringLiteral("칸 테두리"))
                c->setChecked(false);
        }
        for (QLineEdit *e : d->findChildren<QLineEdit *>())
            if (e->placeholderText() == QStringLiteral("상품 입고 반품"))
                e->setText(QStringLiteral("3월 입고 목록"));
        d->findChild<QSpinBox *>()->setValue(5); // the first page's number
        setup->accept();
        return int(QDialog::Accepted);
    });
    preview.btnSetupClick();
    ScreenShot(&preview, QStringLiteral("print-preview-after-setup.png"));
    QCOMPARE(groups, (QStringList{"용지와 여백", "글꼴과 간격", "제목, 날짜, 쪽", "테두리"}));
    QVERIFY(followed);
    QCOMPARE(print.orientation(), QPageLayout::Landscape);
    QVERIFY(!print.setup().autoOrientation);
    QVERIFY2(print.firstRowOf(1) < portraitRows, qPrintable(QStringLiteral("%1 < %2").arg(print.firstRowOf(1)).arg(portraitRows)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.pdf"));
    QVERIFY(print.writePdf(file).ok);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("3월 입고 목록")), qPrintable(text.left(300)));
    QVERIFY(!text.contains(QStringLiteral("출력일")));
    QVERIFY(text.contains(QStringLiteral("Page. 5")));
    // The next list starts from the same page settings, under its own
    // title and from page 1.
    GridPrint next(*GridTable::fromView(&list.grid), QStringLiteral("다른 목록"), QDate(2004, 3, 7));
    QCOMPARE(next.setup().titleText, QString());
    QCOMPARE(next.setup().showDate, false);
    QCOMPARE(next.setup().borders, false);
    QCOMPARE(next.setup().firstPage, 1);
    QCOMPARE(next.orientation(), QPageLayout::Landscape);
    GridPrint::Setup().save();
}

void TstGridOutput::columnLayoutKept()
{
    List list(3);
    const int name = list.model.columnOf(QStringLiteral("SangName"));
    list.grid.setColumnWidth(name, 321);
    list.grid.horizontalHeader()->moveSection(list.grid.horizontalHeader()->visualIndex(name), 0);
    GridOutput::SaveColumnLayout(&list.grid, QStringLiteral("SangInOut"));
    QVERIFY(TamvoIni(list.env.programDir()).readString(QStringLiteral("GridLayout"), QStringLiteral("SangInOut")).size() > 10);

    DataGrid again;
    again.setSource(&list.model, list.grid.columns());
    GridOutput::RestoreColumnLayout(&again, QStringLiteral("SangInOut"));
    QCOMPARE(again.columnWidth(name), 321);
    QCOMPARE(again.horizontalHeader()->logicalIndex(0), name);
    QCOMPARE(GridTable::fromView(&again)->columns.first().caption, QStringLiteral("상품명")); // export follows the order shown
}

QTEST_MAIN(TstGridOutput)
#include "tst_gridoutput.moc"
