// The cash book's rules: running balances after every change, the period
// deletion with its carried-forward entry (whole or not at all), and the
// account codes.
#include "AccountTestUtil.h"
#include "accounts/AccountCodes.h"
#include "accounts/CashBook.h"
#include "common/Clock.h"
#include "data/AccountQueries.h"
#include "data/RowEditor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace accounttest;

namespace {
RowEditor newEntry(const QString &date, const QString &code, double in, double out)
{
    return RowEditor::forInsert(QStringLiteral("Account"), {{QStringLiteral("GDate"), date},
                                                            {QStringLiteral("GaejungCode"), code},
                                                            {QStringLiteral("GaejungName"), QStringLiteral("계정") + code},
                                                            {QStringLiteral("Inpay"), in},
                                                            {QStringLiteral("Outpay"), out}});
}

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

class TstCashBook : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2004, 8, 1), QTime(10, 0))); }
    void cleanup() { Clock::clearFixed(); }

    void balancesFollowBookOrder();
    void recalcRewritesStaleBalances();
    void everyChangeLeavesBalancesRight();
    void entryRefusedWithoutDateOrCode_data();
    void entryRefusedWithoutDateOrCode();
    void entryWithoutCodeIsKept();
    void removingAGoneEntryIsRefused();
    void periodDeletionCarriesTheSumsForward();
    void periodRefused_data();
    void periodRefused();
    void failedPeriodDeletionLeavesTheBook_data();
    void failedPeriodDeletionLeavesTheBook();
    void failedPostLeavesTheBook();

    void nextCode_data();
    void nextCode();
    void codeSaveRefusals_data();
    void codeSaveRefusals();
    void deletedCodeEntriesKeepTheirName();
};

void TstCashBook::balancesFollowBookOrder()
{
    // Added out of date order: the 02-28 income comes first in the book.
    TestEnv env;
    CashBook book(env.db());
    for (RowEditor e : {newEntry("2004-03-01", "0001", 1000, 0), newEntry("2004-03-01", "0002", 0, 300),
                        newEntry("2004-02-28", "0001", 500, 0)})
        QVERIFY(book.post(e).ok());
    QCOMPARE(balances(env.db()), (QList<double>{1500, 1200, 500}));
}

void TstCashBook::recalcRewritesStaleBalances()
{
    // Rows written around the rules (an old book, a restore): 고침 puts them right.
    TestEnv env;
    addEntry(env.db(), "2004-03-01", "0001", 1000, 0);
    addEntry(env.db(), "2004-03-01", "0002", 0, 300);
    addEntry(env.db(), "2004-02-28", "0001", 500, 0);
    env.db().exec(QStringLiteral("UPDATE \"Account\" SET \"Janpay\" = 99"));
    int steps = 0;
    QVERIFY(CashBook(env.db()).recalc([&](int done, int total) {
        QCOMPARE(total, 3);
        steps = done;
    }).ok());
    QCOMPARE(steps, 3);
    QCOMPARE(balances(env.db()), (QList<double>{1500, 1200, 500}));
    // An empty book: nothing to do, no failure.
    TestEnv empty;
    QVERIFY(CashBook(empty.db()).recalc().ok());
}

void TstCashBook::everyChangeLeavesBalancesRight()
{
    TestEnv env;
    CashBook book(env.db());
    QList<qint64> nums;
    const struct
    {
        const char *date;
        double in, out;
    } rows[] = {{"2004-05-02", 5000, 0}, {"2004-05-01", 0, 700}, {"2004-05-03", 250, 0}, {"2004-05-01", 1200, 0},
                {"2004-04-30", 0, 100}};
    for (const auto &r : rows) {
        RowEditor e = newEntry(QString::fromLatin1(r.date), "0001", r.in, r.out);
        QVERIFY(book.post(e).ok());
        nums << e.key();
        QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    }
    // An amount changed, and an entry moved to an earlier date.
    RowEditor edit = RowEditor::load(env.db(), QStringLiteral("Account"), nums[2]);
    edit.setValue(QStringLiteral("Outpay"), 4000.0);
    QVERIFY(book.post(edit).ok());
    QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    edit.setValue(QStringLiteral("GDate"), QStringLiteral("2004-04-01"));
    QVERIFY(book.post(edit).ok());
    QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    QCOMPARE(balances(env.db()).value(2), 250.0 - 4000.0);
    // ... and to a later one: the entries it left behind move too.
    edit.setValue(QStringLiteral("GDate"), QStringLiteral("2004-06-01"));
    QVERIFY(book.post(edit).ok());
    QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    // One entry deleted.
    QVERIFY(book.remove(nums[0]).ok());
    QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    QCOMPARE(AccountQueries(env.db()).entryCount(), 4);
}

void TstCashBook::entryRefusedWithoutDateOrCode_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no date") << "" << "0001" << "월일을 바르게 입력하세요.";
    QTest::newRow("half a date") << "2004-03-  " << "0001" << "월일을 바르게 입력하세요.";
    QTest::newRow("no such day") << "2004-02-30" << "0001" << "월일을 바르게 입력하세요.";
}

void TstCashBook::entryRefusedWithoutDateOrCode()
{
    QFETCH(QString, date);
    QFETCH(QString, code);
    QFETCH(QString, message);
    TestEnv env;
    addEntry(env.db(), "2004-03-01", "0001", 100, 0);
    const QStringList before = dump(env.db());
    RowEditor e = newEntry(date, code, 10, 0);
    const Outcome o = CashBook(env.db()).post(e);
    QCOMPARE(int(o.kind), int(Outcome::Kind::Refused));
    QCOMPARE(o.message, message);
    QVERIFY(e.isInserting());
    QCOMPARE(dump(env.db()), before);
}

void TstCashBook::entryWithoutCodeIsKept()
{
    // Nothing forbids an entry without an account code: it is stored and
    // counts in the balances.
    TestEnv env;
    addEntry(env.db(), "2004-03-01", "0001", 100, 0);
    RowEditor e = newEntry(QStringLiteral("2004-03-02"), QStringLiteral("    "), 0, 40);
    const Outcome o = CashBook(env.db()).post(e);
    QVERIFY2(o.ok(), qPrintable(o.message));
    QCOMPARE(AccountQueries(env.db()).entryCount(), 2);
    QCOMPARE(balances(env.db()).last(), 60.0);
}

void TstCashBook::removingAGoneEntryIsRefused()
{
    TestEnv env;
    const qint64 num = addEntry(env.db(), "2004-03-01", "0001", 100, 0);
    CashBook book(env.db());
    QVERIFY(book.remove(num).ok());
    const Outcome o = book.remove(num);
    QCOMPARE(int(o.kind), int(Outcome::Kind::Refused));
    QCOMPARE(o.message, QStringLiteral("찾을 수 없습니다."));
}

void TstCashBook::periodDeletionCarriesTheSumsForward()
{
    TestEnv env;
    CashBook book(env.db());
    addEntry(env.db(), "2003-12-31", "0001", 300, 0);
    addEntry(env.db(), "2004-01-01", "0001", 6000, 0);
    addEntry(env.db(), "2004-01-15", "0002", 0, 4000);
    addEntry(env.db(), "2004-01-31", "0001", 4000, 0);
    addEntry(env.db(), "2004-02-01", "0002", 0, 50);
    addEntry(env.db(), "2004-09-01", "0001", 70, 0); // after today
    QVERIFY(book.recalc().ok());
    const double lastBefore = balances(env.db()).last();
    const double finalBefore = 300 + 6000 - 4000 + 4000 - 50 + 70;

    AccountQueries::Totals gone;
    QVERIFY(book.deletePeriod(QStringLiteral("2004-01-01"), QStringLiteral("2004-01-31"), QStringLiteral("2004-08-01"), &gone).ok());
    QCOMPARE(gone.in, 10000.0);
    QCOMPARE(gone.out, 4000.0);
    QCOMPARE(AccountQueries(env.db()).entryCount(), 4);
    const QList<QSqlRecord> carried = env.db().records(QStringLiteral("SELECT * FROM \"Account\" WHERE \"GaejungCode\" = '0000'"));
    QCOMPARE(carried.size(), 1);
    QCOMPARE(carried[0].value("GDate").toString(), QStringLiteral("2004-08-01"));
    QCOMPARE(carried[0].value("GaejungName").toString(), QStringLiteral("자료삭제"));
    QCOMPARE(carried[0].value("InOutText").toString(), QStringLiteral("2004-01-01~2004-01-31"));
    QCOMPARE(carried[0].value("Inpay").toDouble(), 10000.0);
    QCOMPARE(carried[0].value("Outpay").toDouble(), 4000.0);
    // Every balance is right, and the book still ends where it did.
    QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    const QList<QSqlRecord> last = env.db().records(QStringLiteral("SELECT \"Janpay\" FROM \"Account\" ORDER BY \"GDate\" DESC, \"Num\" DESC"));
    QCOMPARE(last.first().value(0).toDouble(), finalBefore);
    QCOMPARE(lastBefore, finalBefore);
    // An empty period leaves a carried-forward entry of zeros.
    QVERIFY(book.deletePeriod(QStringLiteral("2001-01-01"), QStringLiteral("2001-12-31"), QStringLiteral("2004-08-01")).ok());
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Account\" WHERE \"GaejungCode\" = '0000' AND \"Inpay\" = 0 AND \"Outpay\" = 0")).toInt(), 1);
}

void TstCashBook::periodRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty start") << "" << "2004-01-31" << "기간을 정확히 선택하세요";
    QTest::newRow("empty end") << "2004-01-01" << "    -  -  " << "기간을 정확히 선택하세요";
    QTest::newRow("half a date") << "2004-01-0 " << "2004-01-31" << "기간을 정확히 선택하세요";
    QTest::newRow("start after end") << "2004-02-01" << "2004-01-31" << CashBook::startAfterEnd();
}

void TstCashBook::periodRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    TestEnv env;
    addEntry(env.db(), "2004-01-10", "0001", 100, 0);
    const QStringList before = dump(env.db());
    const Outcome o = CashBook(env.db()).deletePeriod(from, to, QStringLiteral("2004-08-01"));
    QCOMPARE(int(o.kind), int(Outcome::Kind::Refused));
    QCOMPARE(o.message, message);
    QCOMPARE(dump(env.db()), before);
}

void TstCashBook::failedPeriodDeletionLeavesTheBook_data()
{
    // The engine refuses at each step of the deletion in turn.
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("when");
    QTest::newRow("removing the period's entries") << "DELETE" << "OLD.\"GDate\" = '2004-01-31'";
    QTest::newRow("writing the carried-forward entry") << "INSERT" << "NEW.\"GaejungCode\" = '0000'";
    QTest::newRow("rewriting a balance") << "UPDATE" << "OLD.\"GDate\" = '2004-03-01'";
}

void TstCashBook::failedPeriodDeletionLeavesTheBook()
{
    QFETCH(QString, event);
    QFETCH(QString, when);
    TestEnv env;
    addEntry(env.db(), "2004-01-01", "0001", 10000, 0);
    addEntry(env.db(), "2004-01-31", "0002", 0, 4000);
    addEntry(env.db(), "2004-03-01", "0001", 500, 0);
    QVERIFY(CashBook(env.db()).recalc().ok());
    failOn(env.db(), event, when);
    const QStringList before = dump(env.db());
    const QString file = env.db().fileName();
    const QByteArray hashBefore = TestServer::active() ? QByteArray() : fileHash(file);

    const Outcome o = CashBook(env.db()).deletePeriod(QStringLiteral("2004-01-01"), QStringLiteral("2004-01-31"),
                                                          QStringLiteral("2004-08-01"));
    QCOMPARE(int(o.kind), int(Outcome::Kind::Failed));
    QVERIFY2(o.message.contains(QStringLiteral("forced failure")), qPrintable(o.message));
    QCOMPARE(env.db().transactionDepth(), 0);
    QCOMPARE(dump(env.db()), before);
    if (!TestServer::active())
        QCOMPARE(fileHash(file), hashBefore);
}

void TstCashBook::failedPostLeavesTheBook()
{
    // A new entry whose balances cannot all be rewritten is not kept either.
    TestEnv env;
    addEntry(env.db(), "2004-03-05", "0001", 500, 0);
    QVERIFY(CashBook(env.db()).recalc().ok());
    failOn(env.db(), QStringLiteral("UPDATE"), QStringLiteral("OLD.\"GDate\" = '2004-03-05'"));
    const QStringList before = dump(env.db());
    RowEditor e = newEntry("2004-03-01", "0001", 100, 0);
    QCOMPARE(int(CashBook(env.db()).post(e).kind), int(Outcome::Kind::Failed));
    QVERIFY(e.isInserting());
    QCOMPARE(dump(env.db()), before);
}

void TstCashBook::nextCode_data()
{
    QTest::addColumn<QStringList>("registered"); // in order added
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("entryCodes");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty register") << QStringList{} << QStringList{} << QStringList{} << "0001";
    QTest::newRow("0001-0005, 0003 deleted")
        << QStringList{"0001", "0002", "0003", "0004", "0005"} << QStringList{"0003"} << QStringList{} << "0006";
    QTest::newRow("greatest deleted, entries still carry it")
        << QStringList{"0001", "0002", "0003", "0004", "0005"} << QStringList{"0005"} << QStringList{"0005"} << "0006";
    QTest::newRow("greatest deleted, unused") << QStringList{"0001", "0002"} << QStringList{"0002"} << QStringList{} << "0002";
    QTest::newRow("added out of order") << QStringList{"0007", "0002"} << QStringList{} << QStringList{} << "0008";
    QTest::newRow("carried-forward entries only") << QStringList{} << QStringList{} << QStringList{"0000"} << "0001";
    QTest::newRow("a code that is no number") << QStringList{"0004", "ab"} << QStringList{} << QStringList{} << "0005";
}

void TstCashBook::nextCode()
{
    QFETCH(QStringList, registered);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, entryCodes);
    QFETCH(QString, next);
    TestEnv env;
    for (const QString &c : registered)
        addCode(env.db(), c, QStringLiteral("계정") + c, QStringLiteral("수입"));
    for (const QString &c : entryCodes)
        addEntry(env.db(), "2004-03-01", c, 1, 0);
    for (const QString &c : deleted)
        env.db().remove(QStringLiteral("GaeJung"), QStringLiteral("\"GaejungCode\" = ?"), {c});
    QCOMPARE(AccountCodes(env.db()).nextCode(), next);
    // Saving a new code gives it that code.
    RowEditor row = RowEditor::forInsert(QStringLiteral("GaeJung"), {{QStringLiteral("GaejungName"), QStringLiteral("새 계정")},
                                                                      {QStringLiteral("Gubun"), QStringLiteral("지출")}});
    QVERIFY(AccountCodes(env.db()).save(row).ok());
    QCOMPARE(row.text(QStringLiteral("GaejungCode")), next);
}

void TstCashBook::codeSaveRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << "  " << "수입" << "계정내용을 입력하세요.";
    QTest::newRow("other kind") << "교통비" << "기타" << "계정구분은 \"수입\" 또는 \"지출\"을 선택하세요.";
}

void TstCashBook::codeSaveRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestEnv env;
    RowEditor row = RowEditor::forInsert(QStringLiteral("GaeJung"), {{QStringLiteral("GaejungName"), name},
                                                                      {QStringLiteral("Gubun"), kind}});
    const Outcome o = AccountCodes(env.db()).save(row);
    QCOMPARE(o.message, message);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM \"GaeJung\"")).toInt(), 0);
}

void TstCashBook::deletedCodeEntriesKeepTheirName()
{
    TestEnv env;
    const qint64 code = addCode(env.db(), "0001", "교통비", "지출");
    addEntry(env.db(), "2004-03-01", "0001", 0, 100, QString(), QStringLiteral("교통비"));
    addEntry(env.db(), "2004-03-02", "0001", 0, 200, QString(), QStringLiteral("교통비"));
    AccountCodes codes(env.db());
    QCOMPARE(codes.usage(QStringLiteral("0001")), 2);
    QVERIFY(AccountCodes::inUseQuestion(QStringLiteral("0001"), 2).contains(QStringLiteral("2건")));
    RowEditor::remove(env.db(), QStringLiteral("GaeJung"), code);
    QCOMPARE(codes.usage(QStringLiteral("0001")), 2);
    QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM \"Account\" WHERE \"GaejungName\" = '교통비'")).toInt(), 2);
}

QTEST_MAIN(TstCashBook)
#include "tst_cashbook.moc"
