// CSV exports that open safely: text cells a spreadsheet would take for a
// formula are neutralised (OWASP "CSV Injection": a leading apostrophe
// inside the quoted cell) while numbers stay numbers. The round trip
// through LibreOffice is slow, so it runs from
// scripts/test-office-roundtrip.sh (TAMVO_OFFICE_ROUNDTRIP=1).
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "widgets/GridExport.h"
#include "widgets/GridOutput.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Cell
{
    QString text;
    bool number = false;
};

// Rows of (name, code, memo, amount): text columns and one numeric column.
GridTable tableOf(const QList<QList<Cell>> &rows)
{
    GridTable t;
    t.columns = {{QStringLiteral("성명"), false}, {QStringLiteral("코드"), false}, {QStringLiteral("메모"), false},
                 {QStringLiteral("금액"), true}};
    t.rows = int(rows.size());
    t.text = [rows](int r, int c) { return rows[r][c].text; };
    t.number = [rows](int r, int c) {
        const Cell &cell = rows[r][c];
        return cell.number ? QVariant(cell.text.toDouble()) : QVariant();
    };
    return t;
}

// RFC 4180 fields of a CSV text (quotes doubled inside quoted fields).
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = wasQuoted = true;
        } else if (ch == ',') {
            row << field;
            field.clear();
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

QList<QList<Cell>> hostileRows()
{
    return {
        {{"=1+2"}, {"00123"}, {"@SUM(1+1)*cmd|' /C calc'!A0"}, {"-5", true}},
        {{"+1"}, {"-x"}, {"=HYPERLINK(\"http://example.com\",\"클릭\")"}, {"-1234.5", true}},
        {{"\t=1+2"}, {"\r=1+2"}, {"-5"}, {"1234", true}},
        {{"홍길동"}, {"a=b"}, {"-"}, {"0", true}},
    };
}

QString python()
{
    // Debian's interpreter, which has python3-openpyxl.
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Every cell of every sheet of an .xlsx as openpyxl reads it: coordinate,
// value and data type ("f" for a formula, "n" number, "s" text).
QJsonArray cellsOf(const QString &xlsx)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "out = []\n"
        "for ws in wb:\n"
        "    for row in ws.iter_rows():\n"
        "        for c in row:\n"
        "            if c.value is not None:\n"
        "                out.append({'at': c.coordinate, 'value': c.value, 'type': c.data_type})\n"
        "print(json.dumps(out))\n");
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), script, xlsx});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning("openpyxl failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QJsonObject cellAt(const QJsonArray &cells, const QString &at)
{
    for (const QJsonValue &v : cells)
        if (v.toObject().value(QStringLiteral("at")).toString() == at)
            return v.toObject();
    return {};
}

} // namespace

class TstCsvGuard : public QObject
{
    Q_OBJECT

private slots:
    void cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain text") << "홍길동" << false << "홍길동";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("equals") << "=1+2" << false << "\"'=1+2\"";
        QTest::newRow("plus") << "+1" << false << "\"'+1\"";
        QTest::newRow("minus before text") << "-x" << false << "\"'-x\"";
        QTest::newRow("a lone minus") << "-" << false << "\"'-\"";
        QTest::newRow("minus, not one number") << "-5-3" << false << "\"'-5-3\"";
        QTest::newRow("at") << "@SUM(A1)" << false << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << "\t=1" << false << "\"'\t=1\"";
        QTest::newRow("carriage return") << "\r=1" << false << "\"'\r=1\"";
        QTest::newRow("quotes inside a formula") << "=HYPERLINK(\"http://x\",\"y\")" << false
                                                 << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
        QTest::newRow("command through DDE") << "=cmd|' /C calc'!A0" << false << "\"'=cmd|' /C calc'!A0\"";
        QTest::newRow("equals later") << "a=b" << false << "a=b";
        QTest::newRow("space before equals") << " =1" << false << " =1";
        QTest::newRow("comma in text") << "서울, 강남" << false << "\"서울, 강남\"";
        QTest::newRow("negative number") << "-5" << true << "-5";
        QTest::newRow("negative with separators") << "-1,234.5" << true << "\"-1,234.5\"";
        QTest::newRow("negative number in a text column") << "-5" << false << "-5";
        QTest::newRow("negative amount shown in a text column") << "-1,234" << false << "\"-1,234\"";
        QTest::newRow("number with separators") << "1,234" << true << "\"1,234\"";
        QTest::newRow("a code with leading zeros") << "00123" << false << "00123";
    }
    void cells()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(QString, written);
        QCOMPARE(GridExport::csvCell(text, number), written);
    }

    // The whole export: every hostile text cell comes back guarded, every
    // number as it was, the header as it was.
    void exportGuardsEveryTextCell()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("고객.csv"));
        const QList<QList<Cell>> rows = hostileRows();
        const GridExport::Result r = GridExport::write(tableOf(rows), file, GridExport::Format::Csv);
        QVERIFY2(r.ok, qPrintable(r.message));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> back = parseCsv(QString::fromUtf8(bytes.mid(3)));
        QCOMPARE(back.size(), rows.size() + 1);
        QCOMPARE(back[0], (QStringList{"성명", "코드", "메모", "금액"}));
        for (int i = 0; i < rows.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                const Cell &cell = rows[i][c];
                const bool risky = !cell.text.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.text[0])
                                   && !cell.number && cell.text != "-5";
                QCOMPARE(back[i + 1][c], risky ? "'" + cell.text : cell.text);
            }
        }
    }

    // The save dialog says beside the CSV choice that codes lose their
    // leading zeros there, and names the .xlsx export; not for the others.
    void saveDialogNotesWhatCsvLoses()
    {
        TestEnv env;
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QStringLiteral("00123")));
        QTableView view;
        view.setModel(&model);
        QTemporaryDir dir;
        bool shownForCsv = false, shownForXlsx = true;
        QString note;
        env.prompt()->onDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd)
                return int(QDialog::Rejected);
            auto *label = fd->findChild<QLabel *>(QStringLiteral("lblCsvNote"));
            if (!label)
                return int(QDialog::Rejected);
            note = label->text();
            const QString csv = GridExport::filters().at(int(GridExport::Format::Csv));
            const QString xlsx = GridExport::filters().at(int(GridExport::Format::Xlsx));
            fd->selectNameFilter(xlsx);
            emit fd->filterSelected(xlsx);
            shownForXlsx = label->isVisible();
            fd->selectNameFilter(csv);
            emit fd->filterSelected(csv);
            shownForCsv = label->isVisible();
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(QStringLiteral("목록")));
            return int(QDialog::Accepted);
        });
        const QString saved = GridOutput::ExportList(nullptr, &view, QStringLiteral("목록"));
        QVERIFY(note.contains(QStringLiteral("00123")));
        QVERIFY(note.contains(QStringLiteral(".xlsx")));
        QVERIFY(shownForCsv);
        QVERIFY(!shownForXlsx);
        QVERIFY2(saved.endsWith(QStringLiteral(".csv")), qPrintable(saved));
    }

    // Our own .xlsx keeps a code as text and a formula-like name as text,
    // read back with openpyxl.
    void xlsxKeepsCodesAndTextAsText()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("고객.xlsx"));
        QVERIFY(GridExport::write(tableOf(hostileRows()), file, GridExport::Format::Xlsx).ok);
        const QJsonArray cells = cellsOf(file);
        QVERIFY(!cells.isEmpty());
        for (const QJsonValue &v : cells)
            QVERIFY2(v.toObject().value("type").toString() != "f", qPrintable(v.toObject().value("at").toString()));
        QCOMPARE(cellAt(cells, "A2").value("value").toString(), QString("=1+2"));
        QCOMPARE(cellAt(cells, "B2").value("value").toString(), QString("00123"));
        QCOMPARE(cellAt(cells, "B2").value("type").toString(), QString("s"));
        QCOMPARE(cellAt(cells, "D2").value("value").toDouble(), -5.0);
        QCOMPARE(cellAt(cells, "D2").value("type").toString(), QString("n"));
    }

    // The export opened by LibreOffice (converted to .xlsx headless with a
    // private profile) and read back with openpyxl: no cell is a formula,
    // guarded texts keep their text, numbers are numbers.
    void officeRoundTrip()
    {
        if (qEnvironmentVariable("TAMVO_OFFICE_ROUNDTRIP") != QLatin1String("1"))
            QSKIP("slow: run scripts/test-office-roundtrip.sh");
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("customers.csv"));
        QVERIFY(GridExport::write(tableOf(hostileRows()), csv, GridExport::Format::Csv).ok);
        QProcess office;
        office.setProcessChannelMode(QProcess::MergedChannels);
        // Field separator 44 (,), text delimiter 34 ("), character set 76 (UTF-8).
        office.start(QStringLiteral("soffice"),
                     {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                      QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                      QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
                      dir.filePath(QStringLiteral("out")), csv});
        QVERIFY2(office.waitForFinished(300000), "LibreOffice did not finish");
        const QString xlsx = dir.filePath(QStringLiteral("out/customers.xlsx"));
        QVERIFY2(QFile::exists(xlsx), office.readAll().constData());
        const QJsonArray cells = cellsOf(xlsx);
        QVERIFY(cells.size() >= 16);
        for (const QJsonValue &v : cells)
            QVERIFY2(v.toObject().value("type").toString() != "f",
                     qPrintable(v.toObject().value("at").toString() + " " + v.toObject().value("value").toString()));
        QCOMPARE(cellAt(cells, "A1").value("value").toString(), QString("성명"));
        for (const char *at : {"A2", "A3", "C2", "C3", "B3", "A4", "B4"}) {
            const QJsonObject c = cellAt(cells, QString::fromLatin1(at));
            QCOMPARE(c.value("type").toString(), QString("s"));
            QVERIFY2(c.value("value").toString().startsWith('\''), at);
        }
        QCOMPARE(cellAt(cells, "A3").value("value").toString(), QString("'+1"));
        QCOMPARE(cellAt(cells, "A2").value("value").toString(), QString("'=1+2"));
        // Numbers stay numbers.
        QCOMPARE(cellAt(cells, "D2").value("type").toString(), QString("n"));
        QCOMPARE(cellAt(cells, "D2").value("value").toDouble(), -5.0);
        QCOMPARE(cellAt(cells, "C4").value("value").toDouble(), -5.0);
        QCOMPARE(cellAt(cells, "D3").value("value").toDouble(), -1234.5);
        // What the save dialog warns of: CSV cannot keep 00123 as text.
        QCOMPARE(cellAt(cells, "B2").value("type").toString(), QString("n"));
        QCOMPARE(cellAt(cells, "B2").value("value").toDouble(), 123.0);
    }
};

QTEST_MAIN(TstCsvGuard)
#include "tst_csvguard.moc"
