// The three cash book reports from one book: their lines in order, their
// totals (the grand totals agree), and the pages rendered to PDF and read
// back.
#include "AccountTestUtil.h"
#include "accounts/CashBook.h"
#include "accounts/TFrmAccountReport.h"
#include "common/Clock.h"
#include "printing/PdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace accounttest;
using Kind = BandedReport::Kind;

namespace {
// Fixed clock time for every test here: init() sets it, and it is the print time that
// reportsReadBackFromPdf expects to see as "출력일시 : 2004-04-05 14:05".
const QDateTime kNow(QDate(2004, 4, 5), QTime(14, 5));
// The March 2004 period. fillBook's 2004-02-28 and 2004-04-01 entries fall outside it, so they
// only show up in the balance carried in.
const QString kFrom = QStringLiteral("2004-03-01"), kTo = QStringLiteral("2004-03-31");

// A book of March with a code that left the register (0009) and a
// carried-forward entry (0000), and entries either side of the month.
void fillBook(Database &db)
{
    // Only 0001 (income) and 0002 and 0003 (expense) are registered. 0000 and 0009 appear only on
    // entries, and the LedgerByAccount test depends on that gap.
    addCode(db, "0001", "매출", "수입");
    addCode(db, "0002", "소모품", "지출");
    addCode(db, "0003", "교통비", "지출");
    // Added before the two 2004-03-01 entries, so the ledger has to sort by date and not by
    // insertion to list 현금 매출 and 카드 매출 first.
    addEntry(db, "2004-03-02", "0002", 0, 300, "복사지", "소모품");
    addEntry(db, "2004-03-01", "0001", 1000, 0, "현금 매출", "매출");
    addEntry(db, "2004-03-01", "0001", 2000, 0, "카드 매출", "매출");
    addEntry(db, "2004-03-03", "0009", 0, 150, "옛 계정 지출", "옛 계정");
    // The carried-forward entry holds 10,000 in and 4,000 out together, which gives 6,000 net in
    // the totals report.
    addEntry(db, "2004-03-04", "0000", 10000, 4000, "2004-01-01~2004-01-31", "자료삭제");
    addEntry(db, "2004-02-28", "0001", 999, 0, "2월", "매출");
    addEntry(db, "2004-04-01", "0003", 0, 77, "4월", "교통비");
    // Builds the running balances the ledger checks below. QVERIFY inside this void helper only
    // returns from fillBook, but Qt records the failure against the test.
    QVERIFY(CashBook(db).recalc().ok());
}

// Keeps the bands of one kind in the report's own order, so indexes such as sum[0] or lines[4]
// follow the printed sequence.
QList<BandedReport::Band> bandsOf(const BandedReport &r, Kind kind)
{
    QList<BandedReport::Band> out;
    for (const auto &b : r.bands())
        if (b.kind == kind)
            out << b;
    return out;
}

// Takes one column from each band. value() yields an empty string when a band has fewer cells, so
// a short band fails the comparison instead of crashing.
QStringList cellsAt(const QList<BandedReport::Band> &bands, int column)
{
    QStringList r;
    for (const auto &b : bands)
        r << b.cells.value(column);
    return r;
}

// Writes the report to a PDF and returns its text as pdftotext lays it out. A failed write only
// logs a warning, and the containment checks on the empty or partial text then fail.
QString pdfText(BandedReport &r, const QString &file)
{
    const PreviewSource::Result w = r.writePdf(file);
    if (!w.ok)
        qWarning() << w.message;
    // For a look at the pages by hand.
    const QString keep = qEnvironmentVariable("TAMVO_KEEP_PDF");
    // When the variable names a folder, a copy of each PDF lands there under the same file name,
    // beside the one kept in the temporary directory.
    if (!keep.isEmpty())
        QFile::copy(file, keep + QLatin1Char('/') + QFileInfo(file).fileName());
    // Lines as laid out on the paper, blanks dropped: the gaps between
    // columns are the layout's business, the order of the words is not.
    QString text = pdftest::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Spaces and tabs are removed but newlines are kept, so every expectation is matched with its
    // own spaces removed too, for example "기간 : 2026-12-17" becomes "기간:2026-12-17".
    text.remove(QRegularExpression(QStringLiteral("[ \\t]")));
    return text;
}
} // namespace

// Each test builds its own TestEnv and data. m_out is a single temporary directory shared by all
// tests for the PDFs they write, and it is removed with the test object.
class TstReports : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every test function, so each one starts with the clock pinned
    // and leaves it free afterwards.
    void init() { Clock::setFixed(kNow); }
    void cleanup() { Clock::clearFixed(); }
    void ledgerLinesInBookOrder();
    void totalsPerAccount();
    void ledgerPerAccountLeavesOutUnregisteredCodes();
    void balancesAndPeriodOnEveryReport();
    void grandTotalsAgree();
    void emptyPeriodShowsZeroTotals();
    void reportsReadBackFromPdf();
    void longReportRepeatsHeadsOnEveryPage();

private:
    QTemporaryDir m_out;
};

void TstReports::ledgerLinesInBookOrder()
{
    TestEnv env;
    fillBook(env.db());
    auto r = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::Ledger, kFrom, kTo, kNow);
    const auto lines = bandsOf(*r, Kind::Detail);
    // One day's entries in the order they were added; the balance is the
    // whole book's, carried in from February.
    QCOMPARE(cellsAt(lines, 3), (QStringList{"현금 매출", "카드 매출", "복사지", "옛 계정 지출", "2004-01-01~2004-01-31"}));
    // Running balances start from February's 999: 999+1000=1,999, +2000=3,999, −300=3,699,
    // −150=3,549, +10000−4000=9,549.
    QCOMPARE(cellsAt(lines, 6), (QStringList{"1,999", "3,999", "3,699", "3,549", "9,549"}));
    // The carried-forward row keeps its own date, code and name, even though code 0000 is not in
    // the register.
    QCOMPARE(lines[4].cells.mid(0, 3), (QStringList{"2004-03-04", "0000", "자료삭제"}));
    const auto sum = bandsOf(*r, Kind::Summary);
    QCOMPARE(sum.size(), 3); // the totals, then what came in and where the book ends
    // Five March entries. In: 1,000+2,000+10,000=13,000. Out: 300+150+4,000=4,450. Difference:
    // 8,550. February and April stay out of the totals.
    QCOMPARE(sum[0].cells, (QStringList{"총 5 건", "", "", "합계", "13,000", "4,450", "8,550"}));
    QCOMPARE(r->title(), QStringLiteral("현 금   출 납 부"));
}

void TstReports::totalsPerAccount()
{
    TestEnv env;
    fillBook(env.db());
    auto r = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::TotalsByAccount, kFrom, kTo, kNow);
    const auto lines = bandsOf(*r, Kind::Detail);
    // Four accounts have March entries: 0000, 0001, 0002 and 0009. 0003 has only its April entry,
    // so it gets no line. Lines are sorted by code.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0].cells, (QStringList{"0000", "자료삭제", "10,000", "4,000", "6,000"}));
    QCOMPARE(lines[1].cells, (QStringList{"0001", "매출", "3,000", "0", "3,000"}));
    QCOMPARE(lines[2].cells, (QStringList{"0002", "소모품", "0", "300", "-300"}));
    QCOMPARE(lines[3].cells, (QStringList{"0009", "옛 계정", "0", "150", "-150"}));
    // 총 4 건 counts accounts, not entries, while the money totals match the ledger's.
    QCOMPARE(bandsOf(*r, Kind::Summary)[0].cells, (QStringList{"총 4 건", "", "13,000", "4,450", "8,550"}));
}

void TstReports::ledgerPerAccountLeavesOutUnregisteredCodes()
{
    TestEnv env;
    fillBook(env.db());
    auto r = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::LedgerByAccount, kFrom, kTo, kNow);
    // The carried-forward "0000" and the code that left the register have
    // no account to be listed under; the two other reports keep them.
    QCOMPARE(cellsAt(bandsOf(*r, Kind::GroupHeader), 0),
             (QStringList{"계정코드: 0001    계정명: 매출", "계정코드: 0002    계정명: 소모품"}));
    const auto lines = bandsOf(*r, Kind::Detail);
    // The number column restarts in each group: 1 and 2 under 0001, then 1 under 0002.
    QCOMPARE(cellsAt(lines, 0), (QStringList{"1", "2", "1"}));
    QCOMPARE(cellsAt(lines, 2), (QStringList{"현금 매출", "카드 매출", "복사지"}));
    const auto footers = bandsOf(*r, Kind::GroupFooter);
    QCOMPARE(cellsAt(footers, 1), (QStringList{" 소계 2 건 ", " 소계 1 건 "}));
    // Income subtotals per group, 3,000 for 0001 and 0 for 0002. The next line holds the matching
    // expense subtotals, 0 and 300.
    QCOMPARE(cellsAt(footers, 3), (QStringList{"3,000", "0"}));
    QCOMPARE(cellsAt(footers, 4), (QStringList{"0", "300"}));
    QCOMPARE(bandsOf(*r, Kind::Summary)[0].cells.value(1), QStringLiteral("총계  총 3 건 "));
    // Once "0000" is registered, its entries have an account.
    addCode(env.db(), "0000", "자료삭제", "수입");
    r = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::LedgerByAccount, kFrom, kTo, kNow);
    QCOMPARE(bandsOf(*r, Kind::GroupHeader).size(), 3);
    QCOMPARE(bandsOf(*r, Kind::Summary)[0].cells.value(1), QStringLiteral("총계  총 4 건 "));
}

void TstReports::grandTotalsAgree()
{
    TestEnv env;
    fillBook(env.db());
    QStringList ins, outs;
    for (auto kind : {TFrmAccountReport::Kind::Ledger, TFrmAccountReport::Kind::TotalsByAccount,
                      TFrmAccountReport::Kind::LedgerByAccount}) {
        auto r = TFrmAccountReport::build(env.db(), kind, kFrom, kTo, kNow);
        const QStringList s = bandsOf(*r, Kind::Summary)[0].cells;
        // In the ledger and the totals report, the summary row ends with in, out and difference,
        // so "in" is third from the end. In the ledger per account it ends with in and out, so
        // "in" is second from the end. For the ledger's 7 cells that is index 4, "13,000".
        ins << s[s.size() - (kind == TFrmAccountReport::Kind::LedgerByAccount ? 2 : 3)];
        outs << s[s.size() - (kind == TFrmAccountReport::Kind::LedgerByAccount ? 1 : 2)];
    }
    // The ledger per account lacks the "0000" (10,000 / 4,000) and "0009" (0 / 150) entries.
    QCOMPARE(ins, (QStringList{"13,000", "13,000", "3,000"}));
    QCOMPARE(outs, (QStringList{"4,450", "4,450", "300"}));
}

// The shop's example: 12-03 +120,000, 12-05 -30,000, then on 12-17 +50,000
// and -4,000. For 12-17 the period's difference is 46,000; 90,000 came in
// from before, and the book ends at 136,000, the last running balance.
void TstReports::balancesAndPeriodOnEveryReport()
{
    TestEnv env;
    addCode(env.db(), "0001", "매출", "수입");
    addCode(env.db(), "0002", "소모품", "지출");
    addEntry(env.db(), "2026-12-03", "0001", 120000, 0, "주간 매출", "매출");
    addEntry(env.db(), "2026-12-05", "0002", 0, 30000, "청소용품", "소모품");
    addEntry(env.db(), "2026-12-17", "0001", 50000, 0, "현금 매출", "매출");
    addEntry(env.db(), "2026-12-17", "0002", 0, 4000, "봉투", "소모품");
    QVERIFY(CashBook(env.db()).recalc().ok());
    // A one-day period, so the 12-03 and 12-05 entries count only in the opening balance: 120,000
    // − 30,000 = 90,000.
    const QString day = QStringLiteral("2026-12-17");
    // The opening and closing rows follow each report's column layout, 7 cells for the ledger and
    // 5 for the totals. The ledger per account is checked separately because its last summary band
    // puts both balances in one row.
    const struct
    {
        TFrmAccountReport::Kind kind;
        QStringList opening, closing;
    } cases[] = {
        {TFrmAccountReport::Kind::Ledger, {"", "", "", "전기 이월", "", "", "90,000"}, {"", "", "", "기말 잔액", "", "", "136,000"}},
        {TFrmAccountReport::Kind::TotalsByAccount, {"", "전기 이월", "", "", "90,000"}, {"", "기말 잔액", "", "", "136,000"}},
    };
    for (const auto &c : cases) {
        auto r = TFrmAccountReport::build(env.db(), c.kind, day, day, kNow);
        const auto sum = bandsOf(*r, Kind::Summary);
        QCOMPARE(sum.size(), 3);
        QCOMPARE(sum[0].cells.last(), QStringLiteral("46,000")); // the period's 잔액 as before
        QCOMPARE(sum[1].cells, c.opening);
        QCOMPARE(sum[2].cells, c.closing);
        QCOMPARE(r->periodText(), QStringLiteral("기간 : 2026-12-17 ~ 2026-12-17"));
        // The file name carries the enum's integer, so the two reports in this loop write separate
        // PDFs in the shared directory.
        const QString text = pdfText(*r, m_out.filePath(QStringLiteral("balance%1.pdf").arg(int(c.kind))));
        QVERIFY2(text.contains(QStringLiteral("기간:2026-12-17~2026-12-17")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("기말잔액136,000")), qPrintable(text));
    }
    // The ledger's last running balance is the closing balance.
    auto ledger = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::Ledger, day, day, kNow);
    // The last running balance, 90,000 + 50,000 − 4,000 = 136,000, matches the closing cell above.
    QCOMPARE(bandsOf(*ledger, Kind::Detail).last().cells.last(), QStringLiteral("136,000"));
    auto byAccount = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::LedgerByAccount, day, day, kNow);
    QCOMPARE(bandsOf(*byAccount, Kind::Summary).last().cells,
             (QStringList{"", "", "전기 이월 / 기말 잔액", "90,000", "136,000"}));
}

void TstReports::emptyPeriodShowsZeroTotals()
{
    TestEnv env;
    fillBook(env.db());
    for (auto kind : {TFrmAccountReport::Kind::Ledger, TFrmAccountReport::Kind::TotalsByAccount,
                      TFrmAccountReport::Kind::LedgerByAccount}) {
        // 2005 has no entries at all, so each report is built from nothing but its headings and
        // summary.
        auto r = TFrmAccountReport::build(env.db(), kind, QStringLiteral("2005-01-01"), QStringLiteral("2005-12-31"), kNow);
        QCOMPARE(bandsOf(*r, Kind::Detail).size(), 0);
        QCOMPARE(bandsOf(*r, Kind::GroupFooter).size(), 0);
        const QString sum = bandsOf(*r, Kind::Summary)[0].cells.join(QLatin1Char('|'));
        // Cells are joined with '|' so that "|0|0" matches two adjacent zero cells in the in and
        // out totals, wherever they sit in each report's layout.
        QVERIFY2(sum.contains(QStringLiteral("총 0 건")) && sum.contains(QStringLiteral("|0|0")), qPrintable(sum));
        // A report with no lines still produces one page, the one that carries its heads and zero
        // totals.
        QCOMPARE(r->pageCount(), 1);
    }
}

void TstReports::reportsReadBackFromPdf()
{
    TestEnv env;
    fillBook(env.db());
    const struct
    {
        TFrmAccountReport::Kind kind;
        QStringList expected;
    } cases[] = {
        {TFrmAccountReport::Kind::Ledger,
         {"현 금 출 납 부", "담당 과장 부장 사장", "출력일시 : 2004-04-05 14:05", "년월일 계정코드 계정명 내용 수입 지출 잔금",
          "2004-03-01 0001 매출 현금 매출 1,000 0 1,999", "총 5 건 합계 13,000 4,450 8,550", "1 / 1"}},
        {TFrmAccountReport::Kind::TotalsByAccount,
         {"계정별 합계", "계정코드 계정명 수입금액 지출금액 잔여금액", "0009 옛 계정 0 150 -150", "총 4 건 13,000 4,450 8,550"}},
        {TFrmAccountReport::Kind::LedgerByAccount,
         {"계정별 원장", "계정코드: 0001 계정명: 매출", "1 2004-03-01 현금 매출 1,000 0", "2 2004-03-01 카드 매출 2,000 0",
          "소계 2 건 수입소계 / 지출소계 3,000 0", "소계 1 건", "총계 총 3 건 수입합계 / 지출합계 3,000 300"}},
    };
    for (const auto &c : cases) {
        auto r = TFrmAccountReport::build(env.db(), c.kind, kFrom, kTo, kNow);
        const QString text = pdfText(*r, m_out.filePath(QStringLiteral("report%1.pdf").arg(int(c.kind))));
        // e is taken by value, so remove() changes only this copy and not the case table. The
        // failure message names the report and dumps the whole extracted text.
        for (QString e : c.expected)
            QVERIFY2(text.contains(e.remove(QLatin1Char(' '))), qPrintable(r->title() + QStringLiteral(": no \"") + e + QStringLiteral("\" in: ") + text));
    }
}

void TstReports::longReportRepeatsHeadsOnEveryPage()
{
    TestEnv env;
    addCode(env.db(), "0001", "매출", "수입");
    // 130 entries of 100 each, spread over 2004-03-01 to 2004-03-28 by i % 28 + 1 and padded to
    // two digits. For example, i=29 gives "2004-03-02".
    for (int i = 0; i < 130; ++i)
        addEntry(env.db(), QStringLiteral("2004-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), "0001", 100, 0,
                 QStringLiteral("줄%1").arg(i), QStringLiteral("매출"));
    auto r = TFrmAccountReport::build(env.db(), TFrmAccountReport::Kind::Ledger, kFrom, kTo, kNow);
    const int pages = r->pageCount();
    QVERIFY(pages >= 3);
    const QString file = m_out.filePath(QStringLiteral("long.pdf"));
    const QString text = pdfText(*r, file);
    // The PDF's real page count must agree with what the report computed before rendering.
    QCOMPARE(pdftest::pageCount(file), pages);
    // The column heading appears once for each page, which shows it repeats after every page
    // break.
    QCOMPARE(int(text.count(QStringLiteral("년월일계정코드"))), pages);
    // The last page's footer, for example "3 / 3" when there are three pages, with spaces removed
    // like the text.
    QVERIFY(text.contains(BandedReport::pageText(pages, pages).remove(QLatin1Char(' '))));
    // Every line once, and the closing line after the last.
    QCOMPARE(int(text.count(QStringLiteral("0001매출줄"))), 130);
    // 130 × 100 = 13,000. Comparing the last positions shows the grand-total line is printed after
    // the final detail line.
    QVERIFY(text.lastIndexOf(QStringLiteral("총130건합계13,000")) > text.lastIndexOf(QStringLiteral("0001매출줄")));
}

QTEST_MAIN(TstReports)
#include "tst_reports.moc"
