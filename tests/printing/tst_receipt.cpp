// The receipt of a posted transaction rendered to PDF and read back: its
// words, the amounts right-aligned on one edge whatever their width, a
// back-dated sale printed by its own number with the customer's balance as
// it is now, a return's signs, the logo, and the sale dialog's hand-off
// without a printer.
#include "PdfText.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "printing/InstallPrinting.h"
#include "printing/Receipt.h"
#include "sales/PostingService.h"
#include "sales/TFrmSalesInPut.h"
#include "sales/PostingTestUtil.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace postingtest;
using pdftest::Word;

namespace {

const QDateTime kNow(QDate(2004, 3, 7), QTime(14, 25, 31));

void shoot(const PrintedPages &pages, const QString &name)
{
    const QByteArray dir = qgetenv("TAMVO_SHOTS");
    if (!dir.isEmpty())
        pages.renderPage(0, 200).save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TstReceipt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backDatedSalePrintedByItsNumber();
    void returnPrintsSignedLinesAndPositiveTotals();
    void logoBesideTheProgram();
    void unknownNumberGivesNoReceipt();
    void saleDialogWithoutPrinterOffersPdf();
    void columnHeadsOnRollAndA4_data();
    void columnHeadsOnRollAndA4();

private:
    PostingResult post(SaleInput::Kind kind, const QString &date, const QList<SaleLine> &lines);
    QList<Word> render(const Receipt &r);

    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_out;
};

void TstReceipt::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(kNow);
    fillShop(m_env->db());
    m_env->db().update(QStringLiteral("User"), {{QStringLiteral("Sangho"), QStringLiteral("한빛상회")},
                                                {QStringLiteral("SaNo"), QStringLiteral("123-45-67890")},
                                                {QStringLiteral("Name"), QStringLiteral("홍길동")},
                                                {QStringLiteral("Tel"), QStringLiteral("02-123-4567")},
                                                {QStringLiteral("Juso1"), QStringLiteral("서울시 중구")},
                                                {QStringLiteral("Juso2"), QStringLiteral("명동 1가")}},
                       QStringLiteral("1 = 1")); // the one shop row, made with the tables
}

void TstReceipt::cleanup()
{
    TFrmSalesInPut::setReceiptPrinter(nullptr);
    Clock::clearFixed();
    m_env.reset();
}

PostingResult TstReceipt::post(SaleInput::Kind kind, const QString &date, const QList<SaleLine> &lines)
{
    SaleInput in;
    in.kind = kind;
    in.gono = QStringLiteral("00001");
    in.date = date;
    in.lines = lines;
    double total = 0;
    for (const SaleLine &l : lines)
        total += l.amount();
    in.cash = total - 1000; // 1,000 left unpaid
    PostingResult r = PostingService(m_env->db(), RateSettings::fromSetup(m_env->dm()->setup())).postSale(in);
    if (!r.ok())
        qWarning() << r.message();
    return r;
}

QList<Word> TstReceipt::render(const Receipt &r)
{
    const QString file = m_out.filePath(QStringLiteral("receipt.pdf"));
    const Outcome o = r.writePdf(file);
    if (!o.ok())
        qWarning() << o.message;
    return pdftest::words(file);
}

void TstReceipt::backDatedSalePrintedByItsNumber()
{
    SaleLine longName = line(3, 1);
    longName.sangName = QStringLiteral("가나다라마바사아자차카타파하거너더러머버"); // 20 syllables
    const PostingResult first = post(SaleInput::Kind::Sale, QStringLiteral("2004-03-01"),
                                     {line(0, 1), line(1, 2), line(2, 3), longName});
    QVERIFY(first.ok());
    // A later sale of the same customer: newest in its list, not printed.
    QVERIFY(post(SaleInput::Kind::Sale, QStringLiteral("2004-03-07"), {line(2, 1)}).ok());
    const double balanceNow = m_env->db()
                                  .scalar(QStringLiteral("SELECT \"BonusJanPay\" FROM \"Gomast\" WHERE \"Gono\" = '00001'"))
                                  .toDouble();

    const std::optional<Receipt> r = Receipt::load(m_env->db(), first.salesCode, 1, AppPaths::programDir(), kNow);
    QVERIFY(r);
    shoot(*r, QStringLiteral("receipt-sale"));
    const QList<Word> ws = render(*r);
    const QStringList t = pdftest::texts(ws);
    for (const QString &w : {QStringLiteral("회원번호:"), QStringLiteral("00001"), QStringLiteral("김민호"),
                             QStringLiteral("판매합계:"), QStringLiteral("한빛상회"), QStringLiteral("TEL:02-123-4567"),
                             QStringLiteral("서울시"), QStringLiteral("2004-03-07"), QStringLiteral("14:25:31")})
        QVERIFY2(t.contains(w), qPrintable(w + QStringLiteral(" in ") + t.join(QLatin1Char(' '))));
    QCOMPARE(pdftest::lineOf(ws, QStringLiteral("적립금액:")).value(1).text, FormatMoney(balanceNow));
    QVERIFY(t.contains(QStringLiteral("가나다라마바사아자차카타파하거")));
    QVERIFY(!t.join(QString()).contains(QStringLiteral("너더러")));
    QVERIFY(!t.contains(QStringLiteral("2,000"))); // the later sale's line

    // Every amount and total ends on one edge, every quantity on another,
    // from 1 to 6 characters wide.
    struct Row
    {
        QString first, quantity, amount;
    };
    const QList<Row> rows = {{QStringLiteral("샴푸"), QStringLiteral("1"), QStringLiteral("10,000")},
                             {QStringLiteral("린스"), QStringLiteral("2"), QStringLiteral("10,000")},
                             {QStringLiteral("비누"), QStringLiteral("3"), QStringLiteral("6,000")},
                             {QStringLiteral("가나다라마바사아자차카타파하거"), QStringLiteral("1"), QStringLiteral("4,000")},
                             {QStringLiteral("판매합계:"), QString(), QStringLiteral("30,000")},
                             {QStringLiteral("할인합계:"), QString(), QStringLiteral("0")},
                             {QStringLiteral("현금합계:"), QString(), QStringLiteral("29,000")},
                             {QStringLiteral("미수금액:"), QString(), QStringLiteral("1,000")}};
    for (const Row &row : rows) {
        const QList<Word> l = pdftest::lineOf(ws, row.first);
        QVERIFY2(!l.isEmpty() && l.last().text == row.amount, qPrintable(row.first));
        QVERIFY2(qAbs(pdftest::mm(l.last().xMax) - Receipt::kAmountRight / 10.0) < 0.3,
                 qPrintable(QStringLiteral("%1 ends at %2 mm").arg(row.amount).arg(pdftest::mm(l.last().xMax))));
        if (!row.quantity.isEmpty()) {
            QCOMPARE(l.size(), 3);
            QCOMPARE(l[1].text, row.quantity);
            QVERIFY(qAbs(pdftest::mm(l[1].xMax) - Receipt::kQuantityRight / 10.0) < 0.3);
        }
    }
    // The totals start 40 units (4 mm) a line below the first item.
    const double firstItem = pdftest::lineOf(ws, QStringLiteral("샴푸")).first().yMin;
    const double sumLine = pdftest::lineOf(ws, QStringLiteral("판매합계:")).first().yMin;
    QVERIFY(qAbs(pdftest::mm(sumLine - firstItem) - 16.0) < 0.3);
}

void TstReceipt::returnPrintsSignedLinesAndPositiveTotals()
{
    const PostingResult ret = post(SaleInput::Kind::Return, QStringLiteral("2004-03-07"), {line(1, 2)});
    QVERIFY(ret.ok());
    const std::optional<Receipt> r = Receipt::load(m_env->db(), ret.salesCode, -1, AppPaths::programDir(), kNow);
    QVERIFY(r);
    const QList<Word> ws = render(*r);
    const QList<Word> item = pdftest::lineOf(ws, QStringLiteral("린스"));
    QCOMPARE(pdftest::texts(item), (QStringList{QStringLiteral("린스"), QStringLiteral("-2"), QStringLiteral("-10,000")}));
    QVERIFY(qAbs(pdftest::mm(item[2].xMax) - Receipt::kAmountRight / 10.0) < 0.3);
    QCOMPARE(pdftest::texts(pdftest::lineOf(ws, QStringLiteral("반품합계:"))),
             (QStringList{QStringLiteral("반품합계:"), QStringLiteral("10,000")}));
    QVERIFY(!pdftest::texts(ws).contains(QStringLiteral("판매합계:")));
    shoot(*r, QStringLiteral("receipt-return"));
}

void TstReceipt::logoBesideTheProgram()
{
    const PostingResult sale = post(SaleInput::Kind::Sale, QStringLiteral("2004-03-07"), {line(0, 1)});
    QVERIFY(sale.ok());
    auto images = [&] {
        const std::optional<Receipt> r = Receipt::load(m_env->db(), sale.salesCode, 1, AppPaths::programDir(), kNow);
        const QString file = m_out.filePath(QStringLiteral("logo.pdf"));
        r->writePdf(file);
        return pdftest::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).count(QLatin1Char('\n')) - 2;
    };
    QCOMPARE(images(), 0);
    QImage logo(300, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(QDir(AppPaths::programDir()).filePath(QStringLiteral("logo.bmp")), "BMP"));
    QCOMPARE(images(), 1);
    // A file that is no picture leaves the logo out.
    QFile bad(QDir(AppPaths::programDir()).filePath(QStringLiteral("logo.bmp")));
    QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a picture");
    bad.close();
    QCOMPARE(images(), 0);
}

void TstReceipt::unknownNumberGivesNoReceipt()
{
    QVERIFY(!Receipt::load(m_env->db(), QStringLiteral("2004030799999"), 1, AppPaths::programDir(), kNow));
}

void TstReceipt::saleDialogWithoutPrinterOffersPdf()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    InstallPrinting();
    const QString file = m_out.filePath(QStringLiteral("영수증"));
    m_env->prompt()->yes().onDialog([&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
        return int(QDialog::Accepted);
    });
    TFrmSalesInPut d(QStringLiteral("00002"));
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.chkReceipt->setChecked(true);
    d.edBarCode->setFocus();
    QTest::keyClicks(d.edBarCode, QStringLiteral("8800000000028"));
    QTest::keyClick(d.edBarCode, Qt::Key_Return);
    QTest::keyClick(d.edBarCode, Qt::Key_F9);
    QVERIFY(!d.isVisible());
    QVERIFY(m_env->prompt()->sawText(QStringLiteral("설치된 프린터가 없어 인쇄할 수 없습니다.\r\rPDF 파일로 저장할까요?")));
    QCOMPARE(m_env->prompt()->unusedAnswers(), 0);
    const QStringList t = pdftest::texts(pdftest::words(file + QStringLiteral(".pdf")));
    QVERIFY2(t.contains(QStringLiteral("이서연")) && t.contains(QStringLiteral("린스")), qPrintable(t.join(QLatin1Char(' '))));
    // Declining the PDF is said once, the sale stays posted.
    m_env->prompt()->no();
    TFrmSalesInPut d2(QStringLiteral("00002"));
    d2.show();
    QVERIFY(QTest::qWaitForWindowActive(&d2));
    d2.chkReceipt->setChecked(true);
    d2.edBarCode->setFocus();
    QTest::keyClicks(d2.edBarCode, QStringLiteral("8800000000028"));
    QTest::keyClick(d2.edBarCode, Qt::Key_Return);
    QTest::keyClick(d2.edBarCode, Qt::Key_F9);
    QVERIFY(!d2.isVisible());
    QVERIFY(m_env->prompt()->lastText().contains(QStringLiteral("영수증을 출력하지 못했습니다.")));
    QCOMPARE(m_env->db().scalar(QStringLiteral("SELECT count(*) FROM \"Pay\"")).toInt(), 2);
}

// The heads are one line of fixed-width text from x 10: one space, "상품명",
// 24 spaces, "수량", 6 spaces, "금액" (a syllable two columns of 1.5 mm),
// at the same place on the roll and on an A4 sheet.
void TstReceipt::columnHeadsOnRollAndA4_data()
{
    QTest::addColumn<QString>("setting"); // Tamvo.ini [MiniPrn] Paper
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm"); // 0: as long as the receipt
    QTest::newRow("80 mm roll") << QString() << 80.0 << 0.0;
    QTest::newRow("A4") << QStringLiteral("a4") << 210.0 << 297.0;
}

void TstReceipt::columnHeadsOnRollAndA4()
{
    QFETCH(QString, setting);
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);
    const PostingResult sale = post(SaleInput::Kind::Sale, QStringLiteral("2004-03-07"), {line(0, 1), line(1, 2)});
    QVERIFY(sale.ok());
    std::optional<Receipt> r = Receipt::load(m_env->db(), sale.salesCode, 1, AppPaths::programDir(), kNow);
    QVERIFY(r);
    r->paper = Receipt::paperFromSetting(setting);
    const QString file = m_out.filePath(QStringLiteral("heads.pdf"));
    QVERIFY(r->writePdf(file).ok());
    const QString info = pdftest::run(QStringLiteral("pdfinfo"), {file});
    static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const auto m = size.match(info);
    QVERIFY2(m.hasMatch(), qPrintable(info));
    QVERIFY(qAbs(pdftest::mm(m.captured(1).toDouble()) - widthMm) < 0.5);
    if (heightMm > 0)
        QVERIFY(qAbs(pdftest::mm(m.captured(2).toDouble()) - heightMm) < 0.5);
    const QList<Word> ws = pdftest::words(file);
    const QList<Word> heads = pdftest::lineOf(ws, QStringLiteral("상품명"));
    QCOMPARE(pdftest::texts(heads), (QStringList{QStringLiteral("상품명"), QStringLiteral("수량"), QStringLiteral("금액")}));
    // x 10 (1 mm) plus 1, 31 and 41 columns of 1.5 mm.
    const double starts[] = {2.5, 47.5, 62.5};
    for (int i = 0; i < 3; ++i)
        QVERIFY2(qAbs(pdftest::mm(heads[i].xMin) - starts[i]) < 0.4,
                 qPrintable(QStringLiteral("%1 at %2 mm").arg(heads[i].text).arg(pdftest::mm(heads[i].xMin))));
    QVERIFY(qAbs(pdftest::mm(heads[0].yMin) - 13.0) < 1.0);
    shoot(*r, QStringLiteral("receipt-heads-") + (setting.isEmpty() ? QStringLiteral("roll") : QStringLiteral("a4")));
}

QTEST_MAIN(TstReceipt)
#include "tst_receipt.moc"
