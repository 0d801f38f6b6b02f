// Label sheets rendered to PDF and read back: pages for 65 and 66 labels,
// every EAN-13 on a page decoded from a 300 dpi rendering, blank positions,
// which lines give labels, a code that is no EAN-13 refused and named, and
// the dialog's blank count, the label buffer table and the preview first.
#include "PdfText.h"
#include "printing/LabelSheets.h"
#include "printing/TFrmBarPrint.h"
#include "printing/TFrmLabelPrint.h"
#include "data/QueryModel.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "widgets/TFrmPreview.h"

#include <QSqlRecord>
#include <QDir>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A valid EAN-13 code from 12 digits.
QString ean13(qint64 body)
{
    const QString d = QStringLiteral("%1").arg(body, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += d.at(i).digitValue() * (i % 2 ? 3 : 1);
    return d + QString::number((10 - sum % 10) % 10);
}

SaleLine labelLine(const QString &barcode, const QString &name, double su, bool flag = true, double danga = 12000)
{
    SaleLine l;
    l.barcode = barcode;
    l.sangName = name;
    l.su = su;
    l.prnstatus = flag;
    l.danga = danga;
    return l;
}

// One label each for n different codes.
QList<SaleLine> distinctLines(int n)
{
    QList<SaleLine> r;
    for (int i = 0; i < n; ++i)
        r << labelLine(ean13(880123400000 + i * 7), QStringLiteral("상품%1").arg(i + 1), 1);
    return r;
}

void shoot(const PrintedPages &pages, const QString &name)
{
    const QByteArray dir = qgetenv("TAMVO_SHOTS");
    if (!dir.isEmpty())
        pages.renderPage(0, 100).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TstLabels : public QObject
{
    Q_OBJECT

private slots:
    void linesGiveLabels();
    void pagesFor65And66();
    void everyBarcodeOnAPageDecodes();
    void blankPositionsPrintNothing();
    void addressSheet();
    void dialogBlankCountBufferAndPreview();
    void mailingLabelsFromTheMailingList();

private:
    QTemporaryDir m_out;
};

void TstLabels::linesGiveLabels()
{
    const QString a = ean13(880000000001), b = ean13(880000000002), c = ean13(880000000003);
    QString wrongCheck = c;
    wrongCheck[12] = QChar(u'0' + (c.at(12).digitValue() + 1) % 10);
    QStringList invalid;
    const BarcodeSheet s = BarcodeSheet::fromLines({labelLine(a, QStringLiteral("가"), 2),
                                                    labelLine(b, QStringLiteral("나"), 0, false),
                                                    labelLine(c, QStringLiteral("다"), 4.6),
                                                    labelLine(b, QStringLiteral("표시 없음"), 3, false),
                                                    labelLine(QString(), QStringLiteral("바코드 없음"), 2),
                                                    labelLine(QStringLiteral("12345"), QStringLiteral("짧은 코드"), 1),
                                                    labelLine(wrongCheck, QStringLiteral("검사 숫자"), 1),
                                                    labelLine(QStringLiteral("ABC1234567890"), QStringLiteral("문자"), 1)},
                                                   3, &invalid);
    QCOMPARE(s.labels.size(), 3 + 2 + 5);
    QCOMPARE(s.printedCount(), 7);
    for (int i = 0; i < 3; ++i)
        QVERIFY(s.labels[i].blank());
    QCOMPARE(s.labels[3].barcode, a);
    QCOMPARE(s.labels[5].barcode, c);
    QCOMPARE(invalid, (QStringList{QStringLiteral("짧은 코드 (12345)"), QStringLiteral("검사 숫자 (%1)").arg(wrongCheck),
                                   QStringLiteral("문자 (ABC1234567890)")}));
    QVERIFY(IsEan13(a));
    QVERIFY(!IsEan13(wrongCheck));
    QVERIFY(!IsEan13(QStringLiteral("880000000001"))); // 12 digits
}

void TstLabels::pagesFor65And66()
{
    struct Case
    {
        int labels, blanks, pages;
    } cases[] = {{65, 0, 1}, {66, 0, 2}, {62, 3, 1}, {63, 3, 2}, {1, 0, 1}};
    for (const Case &c : cases) {
        BarcodeSheet s = BarcodeSheet::fromLines({labelLine(ean13(880000000010), QStringLiteral("샴푸"), c.labels)}, c.blanks);
        const QString file = m_out.filePath(QStringLiteral("pages.pdf"));
        QVERIFY(s.writePdf(file).ok());
        QCOMPARE(pdftest::pageCount(file), c.pages);
        if (c.labels == 66) {
            // The second sheet holds the one label left, at the first position.
            const QList<pdftest::Word> ws = pdftest::words(file);
            int onSecond = 0;
            for (const pdftest::Word &w : ws)
                onSecond += w.page == 2 && w.text == QStringLiteral("샴푸");
            QCOMPARE(onSecond, 1);
        }
    }
}

void TstLabels::everyBarcodeOnAPageDecodes()
{
    const BarcodeSheet s = BarcodeSheet::fromLines(distinctLines(BarcodeSheet::kPerSheet), 0);
    const QString file = m_out.filePath(QStringLiteral("codes.pdf"));
    QVERIFY(s.writePdf(file).ok());
    shoot(s, QStringLiteral("barcode-labels"));
    const QString png = m_out.filePath(QStringLiteral("codes"));
    pdftest::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), file, png});
    QVERIFY(QFile::exists(png + QStringLiteral(".png")));
    const QStringList found = pdftest::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                                                      QStringLiteral("-Sean13.enable"), png + QStringLiteral(".png")})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QSet<QString> expected;
    for (const BarcodeLabel &l : s.labels)
        expected << l.barcode;
    QCOMPARE(found.size(), BarcodeSheet::kPerSheet);
    QCOMPARE(QSet<QString>(found.begin(), found.end()), expected);
    // Each label names its product and price.
    const QStringList t = pdftest::texts(pdftest::words(file));
    QCOMPARE(t.count(QStringLiteral("12,000")), BarcodeSheet::kPerSheet);
    QVERIFY(t.contains(QStringLiteral("상품65")));
}

void TstLabels::blankPositionsPrintNothing()
{
    const BarcodeSheet s = BarcodeSheet::fromLines({labelLine(ean13(880000000020), QStringLiteral("비누"), 1)}, 7);
    const QString file = m_out.filePath(QStringLiteral("blank.pdf"));
    QVERIFY(s.writePdf(file).ok());
    const QList<pdftest::Word> ws = pdftest::words(file);
    // Position 7 (row by row): second row, third column.
    const QList<pdftest::Word> name = pdftest::lineOf(ws, QStringLiteral("비누"));
    QCOMPARE(name.size(), 1);
    QVERIFY(qAbs(pdftest::mm(name[0].xMin) - (5 + 2 * 40.6 + 1.41)) < 0.8);
    QVERIFY(qAbs(pdftest::mm(name[0].yMin) - (12 + 21.2 + 10.3)) < 1.0);
    QCOMPARE(pdftest::texts(ws).count(QStringLiteral("가격")), 1);
}

void TstLabels::addressSheet()
{
    AddressSheet s;
    s.labels << AddressLabel{} << AddressLabel{};
    for (int i = 0; i < 15; ++i)
        s.labels << AddressLabel{QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), QStringLiteral("서울시 중구 명동"),
                                 QStringLiteral("%1번지").arg(i + 1), QStringLiteral("김민호"), QStringLiteral("100-011")};
    const QString file = m_out.filePath(QStringLiteral("dm.pdf"));
    QVERIFY(s.writePdf(file).ok());
    shoot(s, QStringLiteral("address-labels"));
    QCOMPARE(pdftest::pageCount(file), 2);
    const QList<pdftest::Word> ws = pdftest::words(file);
    const QList<pdftest::Word> first = pdftest::lineOf(ws, QStringLiteral("00001"));
    QVERIFY(!first.isEmpty());
    // The third position: the first column of the second row.
    QVERIFY(qAbs(pdftest::mm(first[0].xMin) - (5 + 10.09)) < 0.8);
    QVERIFY(qAbs(pdftest::mm(first[0].yMin) - (16 + 33.9 + 17.21)) < 1.0);
    QCOMPARE(pdftest::texts(ws).count(QStringLiteral("귀하")), 15);
}

void TstLabels::dialogBlankCountBufferAndPreview()
{
    TestEnv env;
    TFrmBarPrint d({labelLine(ean13(880000000030), QStringLiteral("린스"), 66)});
    QCOMPARE(d.windowTitle(), QStringLiteral("바코드 출력"));
    QCOMPARE(d.edBlank->text(), QStringLiteral("0"));
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("1.5"), QStringLiteral("65")}) {
        d.edBlank->setText(bad);
        d.btnPrint->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("라벨 공란수는 0부터 64까지의 숫자로 입력하세요."));
    }
    QCOMPARE(env.prompt()->shown.size(), 4); // nothing else asked, nothing printed

    // The labels go to the print preview first; saved from there as a PDF.
    const QString file = m_out.filePath(QStringLiteral("라벨"));
    QString previewTitle;
    env.prompt()->onDialog([&](QDialog *dlg) {
        auto *preview = qobject_cast<TFrmPreview *>(dlg);
        if (!preview)
            return int(QDialog::Rejected);
        previewTitle = preview->windowTitle();
        env.prompt()->onDialog([&](QDialog *save) {
            save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
            return int(QDialog::Accepted);
        });
        preview->btnPdfClick();
        return int(QDialog::Rejected);
    });
    d.edBlank->setText(QStringLiteral("2"));
    d.btnPrint->click();
    QCOMPARE(previewTitle, QStringLiteral("인쇄 미리보기"));
    QCOMPARE(env.prompt()->unusedAnswers(), 0);
    QCOMPARE(pdftest::pageCount(file + QStringLiteral(".pdf")), 2);
    // The label buffer holds the run: two blank positions ("0"), then one
    // row per label with the price as whole-won text.
    const QList<QSqlRecord> buffer =
        env.db().records(QStringLiteral("SELECT * FROM \"Barcode\" ORDER BY \"Num\""));
    QCOMPARE(buffer.size(), 2 + 66);
    QCOMPARE(buffer[0].value(QStringLiteral("Barcode")).toString(), QStringLiteral("0"));
    QCOMPARE(buffer[1].value(QStringLiteral("Barcode")).toString(), QStringLiteral("0"));
    QCOMPARE(buffer[2].value(QStringLiteral("Barcode")).toString(), ean13(880000000030));
    QCOMPARE(buffer[2].value(QStringLiteral("SangpumName")).toString(), QStringLiteral("린스"));
    QCOMPARE(buffer[2].value(QStringLiteral("Danga")).toString(), QStringLiteral("12000"));
    // The next run empties it first.
    TFrmBarPrint again({labelLine(ean13(880000000047), QStringLiteral("비누"), 1, true, 2500.4)});
    env.prompt()->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    again.btnPrint->click();
    const QList<QSqlRecord> second = env.db().records(QStringLiteral("SELECT * FROM \"Barcode\""));
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].value(QStringLiteral("Danga")).toString(), QStringLiteral("2500"));

    // A code that is no EAN-13 is named and nothing is printed for it.
    TFrmBarPrint bad({labelLine(QStringLiteral("2012345"), QStringLiteral("수입품"), 2)});
    bad.btnPrint->click();
    QVERIFY(env.prompt()->sawText(QStringLiteral("EAN-13 바코드가 아니어서 라벨을 출력하지 않는 상품입니다.\r\r수입품 (2012345)")));
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("출력할 바코드 라벨이 없습니다.\r\r라벨 출력이 표시된 상품의 수량을 확인하세요."));
}

void TstLabels::mailingLabelsFromTheMailingList()
{
    TestEnv env;
    struct Customer
    {
        const char *gono, *name, *dmto;
    } customers[] = {{"00001", "김민호", "직장"}, {"00002", "이서연", "자택"}, {"00003", "박지우", ""}};
    for (const Customer &c : customers)
        env.addCustomer({{QStringLiteral("Gono"), QString::fromUtf8(c.gono)},
                         {QStringLiteral("gName"), QString::fromUtf8(c.name)},
                         {QStringLiteral("Dmto"), QString::fromUtf8(c.dmto)},
                         {QStringLiteral("Post1"), QStringLiteral("100-011")},
                         {QStringLiteral("Juso11"), QStringLiteral("자택주소%1").arg(QString::fromUtf8(c.gono))},
                         {QStringLiteral("Juso12"), QStringLiteral("자택상세")},
                         {QStringLiteral("Post2"), QStringLiteral("200-022")},
                         {QStringLiteral("Juso21"), QStringLiteral("직장주소%1").arg(QString::fromUtf8(c.gono))},
                         {QStringLiteral("Juso22"), QStringLiteral("직장상세")}});
    QueryModel &list = *env.dm()->DmQuery;
    list.open(QStringLiteral("SELECT * FROM \"Gomast\" ORDER BY \"Gono\""));
    QCOMPARE(list.rowCount(), 3);
    const AddressLabel work = TFrmLabelPrint::labelOf(list, 0), home = TFrmLabelPrint::labelOf(list, 1),
                       none = TFrmLabelPrint::labelOf(list, 2);
    QCOMPARE(work.juso1, QStringLiteral("직장주소00001"));
    QCOMPARE(work.juso2, QStringLiteral("직장상세"));
    QCOMPARE(work.zipcode, QStringLiteral("200-022"));
    QCOMPARE(home.juso1, QStringLiteral("자택주소00002"));
    QCOMPARE(home.zipcode, QStringLiteral("100-011"));
    QCOMPARE(none.juso1, QStringLiteral("자택주소00003"));
    QCOMPARE(none.gname, QStringLiteral("박지우"));

    {
        TFrmLabelPrint d(list);
        QCOMPARE(d.windowTitle(), QStringLiteral("DM 라벨 출력"));
        QCOMPARE(d.edBlank->value(), 0);
        {
            // Through the print preview, saved as a PDF from there.
            const QString file = m_out.filePath(QStringLiteral("dm-dialog"));
            env.prompt()->onDialog([&](QDialog *dlg) {
                auto *preview = qobject_cast<TFrmPreview *>(dlg);
                if (!preview)
                    return int(QDialog::Rejected);
                env.prompt()->onDialog([&](QDialog *save) {
                    save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
                    return int(QDialog::Accepted);
                });
                preview->btnPdfClick();
                return int(QDialog::Rejected);
            });
            d.edBlank->setValue(3);
            d.btnPrint->click();
            QCOMPARE(env.prompt()->unusedAnswers(), 0);
            const QList<pdftest::Word> ws = pdftest::words(file + QStringLiteral(".pdf"));
            // The fourth position: second row, second column.
            const QList<pdftest::Word> first = pdftest::lineOf(ws, QStringLiteral("직장주소00001"));
            QCOMPARE(first.size(), 1);
            QVERIFY(qAbs(pdftest::mm(first[0].xMin) - (5 + 101.5 + 10.03)) < 0.8);
            QVERIFY(qAbs(pdftest::mm(first[0].yMin) - (16 + 33.9 + 3.35)) < 1.0);
            QCOMPARE(pdftest::texts(ws).count(QStringLiteral("귀하")), 3);
        }
    }
    QVERIFY(!list.isActive()); // closed with the dialog
}

QTEST_MAIN(TstLabels)
#include "tst_labels.moc"
