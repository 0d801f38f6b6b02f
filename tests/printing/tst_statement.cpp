// The customer statement "고객정보" rendered to PDF and read back: the
// customer block, every transaction once (a return with its minus sign),
// many rows across pages with the captions on each, none at all, the memo
// as plain text, and the page view's PDF.
#include "PdfText.h"
#include "common/Clock.h"
#include "customers/TFrmSales.h"
#include "printing/InstallPrinting.h"
#include "printing/TFrmPrnCustSales.h"
#include "printing/TFrmStatementSetup.h"
#include "sales/PostingService.h"
#include "sales/PostingTestUtil.h"
#include "support/ScriptedPrompt.h"
#include "support/ScreenShot.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace postingtest;

namespace {
// The fixed clock and every Statement both use this instant, so the print date is known:
// saleAndReturn expects "2004-03-07" among the words.
const QDateTime kNow(QDate(2004, 3, 7), QTime(9, 5, 0));
}

// QtTest runs init before and cleanup after each private slot, so every test gets a fresh TestEnv
// and shop. m_out lasts the whole run, and each render overwrites its statement.pdf.
class TstStatement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saleAndReturn();
    void manyRowsAcrossPages();
    void noTransactions();
    void pageViewSavesPdf();
    void longMemoIsWrappedWhole();
    void previewFitsTheScreenAndSetupIsKept();

private:
    QList<pdftest::Word> render(const QString &gono, int *pages = nullptr);
    std::unique_ptr<TestEnv> m_env;
    QTemporaryDir m_out;
};

void TstStatement::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(kNow);
    fillShop(m_env->db());
    // Customer 00001 gets an HTML memo and a phone number, so saleAndReturn can check that the
    // number and the memo's words are printed without the tags.
    m_env->db().exec(QStringLiteral("UPDATE \"Gomast\" SET \"Memo\" = ?, \"Tel1\" = ? WHERE \"Gono\" = '00001'"),
                     {QStringLiteral("<html><body><p><b>단골</b> 손님</p></body></html>"), QStringLiteral("02-555-1234")});
}

void TstStatement::cleanup()
{
    // Clears the clock that init fixed, so nothing after the test still sees kNow.
    Clock::clearFixed();
    m_env.reset();
}

QList<pdftest::Word> TstStatement::render(const QString &gono, int *pages)
{
    m_env->dm()->setCurrentGono(gono);
    const Statement s = Statement::of(m_env->dm()->currentCustomer(), *m_env->dm()->DbPay, kNow);
    const QString file = m_out.filePath(QStringLiteral("statement.pdf"));
    const Outcome o = s.writePdf(file);
    // A failed write only warns. The test then fails on the page count or the words read from the
    // path, which may hold an earlier render's file.
    if (!o.ok())
        qWarning() << o.message;
    if (pages)
        *pages = pdftest::pageCount(file);
    const QByteArray dir = qgetenv("TAMVO_SHOTS");
    // With TAMVO_SHOTS set to a directory, page 0 is also saved there as statement-<gono>.png.
    // Unset or empty, nothing is saved.
    if (!dir.isEmpty())
        s.renderPage(0, 100).save(QString::fromLocal8Bit(dir) + QStringLiteral("/statement-") + gono + QStringLiteral(".png"));
    return pdftest::words(file);
}

void TstStatement::saleAndReturn()
{
    PostingService service(m_env->db(), RateSettings::fromSetup(m_env->dm()->setup()));
    SaleInput sale;
    sale.gono = QStringLiteral("00001");
    sale.date = QStringLiteral("2004-03-02");
    // line(0, 2) is two of P001 at 10000, a 20000 sale paid in cash. The return below copies it
    // and takes one back, 10000.
    sale.lines = {line(0, 2)};
    sale.cash = 20000.0;
    QVERIFY(service.postSale(sale).ok());
    SaleInput ret = sale;
    ret.kind = SaleInput::Kind::Return;
    ret.date = QStringLiteral("2004-03-05");
    ret.lines = {line(0, 1)};
    ret.cash = 10000.0;
    QVERIFY(service.postSale(ret).ok());

    int pages = 0;
    const QList<pdftest::Word> ws = render(QStringLiteral("00001"), &pages);
    QCOMPARE(pages, 1);
    const QStringList t = pdftest::texts(ws);
    for (const QString &w : {QStringLiteral("고객정보"), QStringLiteral("김민호"), QStringLiteral("02-555-1234"),
                             QStringLiteral("단골"), QStringLiteral("손님"), QStringLiteral("매출금액"), QStringLiteral("2004-03-07")})
        QVERIFY2(t.contains(w), qPrintable(w));
    QVERIFY(!t.join(QString()).contains(QStringLiteral("<b>")));
    // lineOf gathers the words on the date's printed line, so mid(0, 4) checks that row's first
    // four columns in order.
    QCOMPARE(pdftest::texts(pdftest::lineOf(ws, QStringLiteral("2004-03-02"))).mid(0, 4),
             (QStringList{QStringLiteral("2004-03-02"), QStringLiteral("판매"), QStringLiteral("20,000"), QStringLiteral("0")}));
    const QStringList returned = pdftest::texts(pdftest::lineOf(ws, QStringLiteral("2004-03-05")));
    // The return's amount prints negative: one unit of 10000 gives -10,000.
    QCOMPARE(returned.mid(0, 3), (QStringList{QStringLiteral("2004-03-05"), QStringLiteral("반품"), QStringLiteral("-10,000")}));
    QVERIFY(returned.contains(QStringLiteral("-10,000")));
}

void TstStatement::manyRowsAcrossPages()
{
    {
        // 150 payments go straight into Pay in one transaction, enough for three or more pages.
        // Dates cycle by 1 + i % 28, so i = 27 gives 2004-02-28 and i = 28 gives 2004-02-01.
        Transaction tx(m_env->db());
        for (int i = 1; i <= 150; ++i)
            m_env->db().insert(QStringLiteral("Pay"), {{QStringLiteral("Gjong"), QStringLiteral("입금")},
                                                       {QStringLiteral("SalesCode"), QStringLiteral("2004020%1").arg(i, 6, 10, QLatin1Char('0'))},
                                                       {QStringLiteral("Gono"), QStringLiteral("00002")},
                                                       {QStringLiteral("GDate"), QStringLiteral("2004-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
                                                       {QStringLiteral("CashPay"), 1000.0 * i},
                                                       {QStringLiteral("Bigo"), QStringLiteral("거래%1").arg(i, 3, 10, QLatin1Char('0'))}});
        tx.commit();
    }
    int pages = 0;
    const QList<pdftest::Word> ws = render(QStringLiteral("00002"), &pages);
    QVERIFY(pages >= 3);
    QStringList bigo;
    QList<int> captionPages;
    for (const pdftest::Word &w : ws) {
        // Each Bigo is 거래 plus three digits, five characters in all. This keeps exactly the rows'
        // notes and drops the caption 거래일, which has three characters.
        if (w.text.startsWith(QStringLiteral("거래")) && w.text.size() == 5)
            bigo << w.text;
        if (w.text == QStringLiteral("매출금액"))
            captionPages << w.page;
    }
    // 150 matches with 150 distinct values means each row printed once, with none lost or repeated
    // at a page break.
    QCOMPARE(bigo.size(), 150);
    QCOMPARE(QSet<QString>(bigo.begin(), bigo.end()).size(), 150);
    QCOMPARE(captionPages.size(), pages); // once on every page
}

void TstStatement::noTransactions()
{
    int pages = 0;
    // Customer 00003 has no Pay rows. The statement still makes one page with the customer block
    // and the captions, but no transaction kind.
    const QList<pdftest::Word> ws = render(QStringLiteral("00003"), &pages);
    QCOMPARE(pages, 1);
    const QStringList t = pdftest::texts(ws);
    QVERIFY(t.contains(QStringLiteral("박지우")));
    QVERIFY(t.contains(QStringLiteral("거래일")));
    QVERIFY(!t.contains(QStringLiteral("판매")));
}

void TstStatement::pageViewSavesPdf()
{
    // InstallPrinting registers the Print handler on TFrmSales. The check confirms that hookup,
    // while the view itself is built directly.
    InstallPrinting();
    QVERIFY(TFrmSales::hasActionHandler(TFrmSales::Action::Print));
    m_env->dm()->setCurrentGono(QStringLiteral("00001"));
    TFrmPrnCustSales view(Statement::of(m_env->dm()->currentCustomer(), *m_env->dm()->DbPay, kNow));
    QCOMPARE(view.windowTitle(), QStringLiteral("인쇄 미리보기"));
    QVERIFY(view.button(QStringLiteral("설정"))->isEnabled());
    QVERIFY(!view.button(QStringLiteral("이전"))->isEnabled());
    if (qEnvironmentVariableIsSet("TAMVO_SCREENS_DIR")) {
        view.resize(760, 900);
        view.grab().save(qEnvironmentVariable("TAMVO_SCREENS_DIR") + QStringLiteral("/statement-preview.png"));
    }
    // The name has no extension. The check below reads file + ".pdf", so saving adds it.
    const QString file = m_out.filePath(QStringLiteral("고객"));
    // The scripted prompt fills the save dialog's fileNameEdit and accepts, instead of waiting for
    // a user.
    m_env->prompt()->onDialog([&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
        return int(QDialog::Accepted);
    });
    view.button(QStringLiteral("PDF 저장"))->click();
    QVERIFY(pdftest::texts(pdftest::words(file + QStringLiteral(".pdf"))).contains(QStringLiteral("김민호")));
    // The handler lives on TFrmSales itself, so this test clears it, since cleanup does not.
    TFrmSales::setActionHandler(TFrmSales::Action::Print, {});
}

// A memo far longer than 60 mm of the page: every word of it printed,
// none past the margins, the transactions after it.
void TstStatement::longMemoIsWrappedWhole()
{
    QStringList memo;
    // 260 five-character words, 메모001 to 메모260, are followed by a line break and 마지막줄. This shows
    // that the text after the wrapping and the newline survives.
    for (int i = 1; i <= 260; ++i)
        memo << QStringLiteral("메모%1").arg(i, 3, 10, QLatin1Char('0'));
    m_env->db().exec(QStringLiteral("UPDATE \"Gomast\" SET \"Memo\" = ? WHERE \"Gono\" = '00002'"),
                     {memo.join(QLatin1Char(' ')) + QStringLiteral("\n마지막줄")});
    m_env->db().insert(QStringLiteral("Pay"), {{QStringLiteral("Gjong"), QStringLiteral("입금")}, {QStringLiteral("Gono"), QStringLiteral("00002")},
                                               {QStringLiteral("SalesCode"), QStringLiteral("2004020999999")},
                                               {QStringLiteral("GDate"), QStringLiteral("2004-02-03")}, {QStringLiteral("CashPay"), 1000.0},
                                               {QStringLiteral("Bigo"), QStringLiteral("메모뒤거래")}});
    int pages = 0;
    const QList<pdftest::Word> ws = render(QStringLiteral("00002"), &pages);
    QSet<QString> seen;
    // 215.9 mm Letter width, less a 10 mm margin, plus 0.5 mm slack: no word may end past 206.4
    // mm.
    const double right = 215.9 - 10 + 0.5;
    for (const pdftest::Word &w : ws) {
        // Five characters, the 메모 prefix and a final digit pick only memo words. The row's note
        // 메모뒤거래 also has five characters and the prefix, but it ends in 래.
        if (w.text.size() == 5 && w.text.startsWith(QStringLiteral("메모")) && w.text.back().isDigit())
            seen.insert(w.text);
        QVERIFY2(pdftest::mm(w.xMax) <= right, qPrintable(w.text));
    }
    QCOMPARE(seen.size(), 260);
    const QStringList t = pdftest::texts(ws);
    QVERIFY(t.contains(QStringLiteral("마지막줄")));
    // Words come in page order, so the transaction's note must follow the memo's last line.
    QVERIFY(t.indexOf(QStringLiteral("메모뒤거래")) > t.indexOf(QStringLiteral("마지막줄")));
}

void TstStatement::previewFitsTheScreenAndSetupIsKept()
{
    // Sized to the screen: nearly its height, a whole sheet wide.
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    // On a 1366 by 728 screen the preview must take nearly all the height (650 to 728) but stay
    // narrower than the screen. A larger screen must give a larger size both ways.
    const QSize small = TFrmPreview::fittedSize(QSize(1366, 728), letter);
    QVERIFY2(small.height() <= 728 && small.height() >= 650, qPrintable(QString::number(small.height())));
    QVERIFY(small.width() < 1366);
    const QSize tall = TFrmPreview::fittedSize(QSize(1920, 1160), letter);
    QVERIFY(tall.height() > small.height() && tall.width() > small.width());

    m_env->dm()->setCurrentGono(QStringLiteral("00001"));
    TFrmPrnCustSales view(Statement::of(m_env->dm()->currentCustomer(), *m_env->dm()->DbPay, kNow));
    QVERIFY(view.windowState() & Qt::WindowMaximized);
    ScreenShot(&view, QStringLiteral("statement-preview.png"));
    // "설정": landscape, 20 mm left margin, larger type, another title.
    m_env->prompt()->onDialog([](QDialog *d) {
        auto *setup = qobject_cast<TFrmStatementSetup *>(d);
        // Any other dialog is rejected, so only the setup dialog gets scripted answers.
        if (!setup)
            return int(QDialog::Rejected);
        ScreenShot(setup, QStringLiteral("statement-setup.png"));
        // Index 1 is landscape and margin 2 is the left one, as the checks after the click
        // confirm.
        setup->orientation()->setCurrentIndex(1);
        setup->margin(2)->setValue(20);
        setup->textSize()->setValue(4);
        setup->title()->setText(QStringLiteral("거래 명세"));
        setup->accept();
        return int(QDialog::Accepted);
    });
    view.button(QStringLiteral("설정"))->click();
    QCOMPARE(view.statement().setup.landscape, true);
    QCOMPARE(view.statement().pageLayout().orientation(), QPageLayout::Landscape);
    const QString file = m_out.filePath(QStringLiteral("setup.pdf"));
    QVERIFY(view.statement().writePdf(file).ok());
    const QList<pdftest::Word> ws = pdftest::words(file);
    // The new title's first word, 거래, finds its line. Its leftmost word must start within 1.5 mm
    // of the 20 mm left margin.
    const auto title = pdftest::lineOf(ws, QStringLiteral("거래"));
    QVERIFY(!title.isEmpty());
    QVERIFY2(qAbs(pdftest::mm(title.first().xMin) - 20) < 1.5, qPrintable(QString::number(pdftest::mm(title.first().xMin))));
    // Kept for the next run.
    const Statement next = Statement::of(m_env->dm()->currentCustomer(), *m_env->dm()->DbPay, kNow);
    QCOMPARE(next.setup.landscape, true);
    QCOMPARE(next.setup.marginLeft, 20.0);
    QCOMPARE(next.setup.title, QStringLiteral("거래 명세 "));
    ScreenShot(&view, QStringLiteral("statement-preview-landscape.png"));
    Statement::Setup().save(); // the next test starts from the defaults
}

QTEST_MAIN(TstStatement)
#include "tst_statement.moc"
