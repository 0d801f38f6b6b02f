// Customer numbering, new-record defaults, renumbering and the yearly dates.
#include "CustTestUtil.h"
#include "customers/CustomerService.h"
#include "data/Alias.h"
#include "data/RowEditor.h"

#include <QTest>
#include <QThread>
#include <memory>

using namespace custtest;

// Each test function, and each row of a data-driven one, gets a fresh TestEnv from init, so the
// customer tables start empty; cleanup drops it and clears any clock a test fixed, so a fixed date
// cannot carry into the next test.
class TstCustomerRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        m_env.reset();
        Clock::clearFixed();
    }

    void nextNumber_data();
    void nextNumber();
    void nextNumberRefusesNonNumericLast_data();
    void nextNumberRefusesNonNumericLast();
    void readEndFromSettings();
    void newCustomerDefaults();
    void postNewCustomer_data();
    void postNewCustomer();
    void numberHeldAgainstAnotherCounter();
    void nameLookupIgnoresCase();

    void renumberCarriesNumberEverywhere_data();
    void renumberCarriesNumberEverywhere();
    void renumberRefusesTakenOrEmptyNumber_data();
    void renumberRefusesTakenOrEmptyNumber();
    void renumberFailureLeavesEverything();

    void thisYearDate_data();
    void thisYearDate();
    void age_data();
    void age();
    void typedAge_data();
    void typedAge();

    void bufferPostsOnlyChanges();

private:
    std::unique_ptr<TestEnv> m_env;
};

// The number handed out is the last stored Gono plus one, padded with zeros to readEnd digits. The
// last is found by text order, which matches number order only for numbers of equal width: with 10
// and 9 stored, 9 is last and 9 + 1 gives 10. A readEnd of 0 or 16 pads nothing, and a result
// wider than readEnd, 99999 + 1 with 3, keeps all six digits.
void TstCustomerRules::nextNumber_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table") << QStringList() << 5 << "00001";
    QTest::newRow("after 00042") << QStringList{"00042"} << 5 << "00043";
    QTest::newRow("ReadEnd 3 after 00042") << QStringList{"00042"} << 3 << "043";
    QTest::newRow("last in number order, not in entry order") << QStringList{"00050", "00007", "00012"} << 5 << "00051";
    QTest::newRow("text order: 9 sorts after 10") << QStringList{"10", "9"} << 2 << "10";
    QTest::newRow("ReadEnd 0 gives no padding") << QStringList{"00042"} << 0 << "43";
    QTest::newRow("ReadEnd 16 gives no padding") << QStringList{"00042"} << 16 << "43";
    QTest::newRow("wider than ReadEnd keeps its digits") << QStringList{"99999"} << 3 << "100000";
    QTest::newRow("ReadEnd 10") << QStringList() << 10 << "0000000001";
}

void TstCustomerRules::nextNumber()
{
    QFETCH(QStringList, existing);
    QFETCH(int, readEnd);
    QFETCH(QString, expected);
    // Inserted in the row's order, so the order of entry cannot decide which number is last.
    for (const QString &g : existing)
        m_env->addCustomer(customer(g, QStringLiteral("고객")));
    QCOMPARE(CustomerService::nextNumber(m_env->db(), readEnd), expected);
}

// With 00001 stored as well, the row's number sorts last by text, so it is the one read. Letters
// cannot be counted on, and a ReadEnd of 12, or 9999999999 + 1, needs more than the ten digits the
// number may have.
void TstCustomerRules::nextNumberRefusesNonNumericLast_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("letters") << "A0012" << 5 << "숫자가 아니어서";
    QTest::newRow("too wide for the number field") << "00042" << 12 << "10자리를 넘습니다";
    QTest::newRow("largest ten-digit number") << "9999999999" << 5 << "10자리를 넘습니다";
}

void TstCustomerRules::nextNumberRefusesNonNumericLast()
{
    QFETCH(QString, last);
    QFETCH(int, readEnd);
    QFETCH(QString, messagePart);
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("가")));
    m_env->addCustomer(customer(last, QStringLiteral("나")));
    // QFAIL runs only when no DbError was thrown; the catch checks that the message names the
    // reason and prints the whole message when it does not.
    try {
        CustomerService::nextNumber(m_env->db(), readEnd);
        QFAIL("no error for a number that cannot be made");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
}

// ReadEnd is stored as a number: 3.6 rounds to 4 rather than being cut to 3, and a null value
// falls back to 5, the same as the default row.
void TstCustomerRules::readEndFromSettings()
{
    auto readEnd = [] { return CustomerService::readEnd(Dm->setupValue(QStringLiteral("ReadEnd"))); };
    QCOMPARE(readEnd(), 5); // the default row
    Dm->updateSetup({{QStringLiteral("ReadEnd"), 3.0}});
    QCOMPARE(readEnd(), 3);
    Dm->updateSetup({{QStringLiteral("ReadEnd"), 3.6}});
    QCOMPARE(readEnd(), 4);
    Dm->updateSetup({{QStringLiteral("ReadEnd"), QVariant()}});
    QCOMPARE(readEnd(), 5);
}

// The defaults are checked after a real insert and read-back, so they must also survive the column
// types: both dates come from the day passed in, and the money totals and IssueCnt start at zero.
void TstCustomerRules::newCustomerDefaults()
{
    const QVariantMap v = CustomerService::newCustomerValues(QStringLiteral("00001"), QStringLiteral("홍길동"),
                                                             QDate(2005, 5, 10));
    RowEditor rec = RowEditor::forInsert(QStringLiteral("Gomast"), v);
    rec.post(m_env->db());
    const QSqlRecord r = customerRow(m_env->db(), QStringLiteral("00001"));
    QCOMPARE(r.value("gName").toString(), QStringLiteral("홍길동"));
    QCOMPARE(r.value("gLevel").toString(), QStringLiteral("실버"));
    QCOMPARE(r.value("Incount").toDouble(), 1.0);
    QCOMPARE(r.value("IssueCnt").toInt(), 0);
    QCOMPARE(r.value("Outpay").toDouble(), 0.0);
    QCOMPARE(r.value("BonusJanPay").toDouble(), 0.0);
    QCOMPARE(r.value("MiPay").toDouble(), 0.0);
    QCOMPARE(r.value("FirstDate").toString(), QStringLiteral("2005-05-10"));
    QCOMPARE(r.value("LastDate").toString(), QStringLiteral("2005-05-10"));
    QCOMPARE(r.value("Dmto").toString(), QStringLiteral("자택"));
    QCOMPARE(r.value("Dmyn").toString(), QStringLiteral("허용"));
    QCOMPARE(r.value("Nai").toInt(), 0);
}

// handedOut tells post whether the number came from nextNumber and may be replaced; a number given
// by hand, false here, must be stored as it is or not at all. The storedMeanwhile numbers are
// inserted after the number was handed out, as a second counter would do.
void TstCustomerRules::postNewCustomer_data()
{
    QTest::addColumn<QStringList>("storedMeanwhile"); // by another counter, after the number was handed out
    QTest::addColumn<bool>("handedOut");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // the number stored; "-" when refused
    QTest::newRow("number still free") << QStringList() << true << "새손님" << "00003";
    QTest::newRow("taken meanwhile: the next one") << QStringList{"00003"} << true << "새손님" << "00004";
    QTest::newRow("a card number is kept") << QStringList() << false << "새손님" << "00003";
    // Never two customers with one number.
    QTest::newRow("a card number taken meanwhile: refused") << QStringList{"00003"} << false << "새손님" << "-";
    QTest::newRow("refused value writes nothing") << QStringList{"00003"} << true << QString(30, QChar(u'가')) << "-";
}

void TstCustomerRules::postNewCustomer()
{
    QFETCH(QStringList, storedMeanwhile);
    QFETCH(bool, handedOut);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("가")));
    m_env->addCustomer(customer(QStringLiteral("00002"), QStringLiteral("나")));
    // With 00001 and 00002 stored, the number handed out is 00003, which the storedMeanwhile rows
    // may then take.
    const QString handed = CustomerService::nextNumber(db, 5);
    RowEditor row = RowEditor::forInsert(QStringLiteral("Gomast"),
                                         CustomerService::newCustomerValues(handed, name, QDate(2005, 5, 10)));
    for (const QString &g : storedMeanwhile)
        m_env->addCustomer(customer(g, QStringLiteral("다른 계산대")));
    const int before = count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\""));
    // On refusal the editor stays as it was before the post: still inserting and still holding the
    // number handed out, with no new row and no open transaction left behind.
    if (expected == QLatin1String("-")) {
        QVERIFY_THROWS_EXCEPTION(DbError, CustomerService::post(db, row, handedOut, 5));
        QVERIFY(row.isInserting());
        QCOMPARE(row.text(QStringLiteral("Gono")), handed);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), before);
        QCOMPARE(db.transactionDepth(), 0);
        return;
    }
    // When 00003 was taken meanwhile, post moves the handed-out number on to 00004 and writes it
    // back into the editor, so the row read back by key carries the stored number.
    CustomerService::post(db, row, handedOut, 5);
    QCOMPARE(row.text(QStringLiteral("Gono")), expected);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), before + 1);
    const RowEditor stored = RowEditor::load(db, QStringLiteral("Gomast"), row.key());
    QCOMPARE(stored.text(QStringLiteral("Gono")), expected);
    QCOMPARE(stored.text(QStringLiteral("gName")), name);
}

// Two connections to one server database race for the same number. This one holds the numbering
// lock inside an open transaction and stores 00002, while a thread on a second connection posts a
// customer with the same handed-out number. SQLite is skipped, since only one program uses a data
// folder.
void TstCustomerRules::numberHeldAgainstAnotherCounter()
{
    Database &db = m_env->db();
    if (!db.isServer())
        QSKIP("one program per SQLite data folder");
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("가")));
    // Both counters were handed 00002 before either stored it.
    const QString handed = CustomerService::nextNumber(db, 5);
    QString storedThere, errorThere;
    // The thread writes storedThere and errorThere by reference; they are read only after wait
    // returns true, when the thread has finished.
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            Database second(QStringLiteral("second"));
            second.open(AliasSource(QStringLiteral("Tamvo")));
            RowEditor row = RowEditor::forInsert(
                QStringLiteral("Gomast"),
                CustomerService::newCustomerValues(handed, QStringLiteral("저쪽 계산대"), QDate(2005, 5, 10)));
            CustomerService::post(second, row, true, 5);
            storedThere = row.text(QStringLiteral("Gono"));
        } catch (const DbError &e) {
            errorThere = e.message();
        }
    }));
    bool heldBack = false;
    {
        Transaction tx(db);
        tx.lockNumbering(QStringLiteral("Gono"));
        db.insert(QStringLiteral("Gomast"), customer(handed, QStringLiteral("이쪽 계산대")));
        // The thread starts only after the lock is held and 00002 is inserted but not committed. A
        // false return from wait(700) means the thread was still blocked at that point, which
        // heldBack records.
        other->start();
        // The other counter waits until this one's number is stored.
        heldBack = !other->wait(700);
        tx.commit();
    }
    // After the commit the other counter may go on; it must find 00002 taken and store 00003, with
    // no error and with only one row numbered 00002.
    QVERIFY(other->wait(20000));
    QVERIFY(heldBack);
    QCOMPARE(errorThere, QString());
    QCOMPARE(handed, QStringLiteral("00002"));
    QCOMPARE(storedThere, QStringLiteral("00003"));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" = '00002'")), 1);
}

// The whole name must match, ignoring letter case; a part of the name is not a match.
void TstCustomerRules::nameLookupIgnoresCase()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("Kim Minsu")));
    QVERIFY(CustomerService::nameExists(m_env->db(), QStringLiteral("kim minsu")));
    QVERIFY(!CustomerService::nameExists(m_env->db(), QStringLiteral("Kim")));
}

// The second row stores the customer as a07 while its Pay, Sales and Yeyak rows hold A07, so
// renumbering has to find the detail rows whatever their letter case.
void TstCustomerRules::renumberCarriesNumberEverywhere_data()
{
    QTest::addColumn<QString>("gono");      // the customer's number
    QTest::addColumn<QString>("inDetails"); // as its transactions and consultations hold it
    QTest::newRow("same spelling") << "00007" << "00007";
    QTest::newRow("details in other letter case") << "a07" << "A07";
}

void TstCustomerRules::renumberCarriesNumberEverywhere()
{
    QFETCH(QString, gono);
    QFETCH(QString, inDetails);
    Database &db = m_env->db();
    m_env->addCustomer(customer(gono, QStringLiteral("칠번")));
    m_env->addCustomer(customer(QStringLiteral("00008"), QStringLiteral("팔번")));
    addPay(db, inDetails, QStringLiteral("2005050100001"));
    addPay(db, inDetails, QStringLiteral("2005050200001"));
    addPay(db, QStringLiteral("00008"), QStringLiteral("2005050300001"));
    addSalesLine(db, inDetails, QStringLiteral("2005050100001"), QStringLiteral("샴푸"));
    addSalesLine(db, QStringLiteral("00008"), QStringLiteral("2005050300001"), QStringLiteral("린스"));
    addYeyak(db, inDetails, QStringLiteral("상담 1"));
    addYeyak(db, QStringLiteral("00008"), QStringLiteral("상담 2"));
    // Num is the row key; it does not change with the Gono, so it names the customer across the
    // renumber.
    const qint64 key = customerRow(db, gono).value("Num").toLongLong();

    QCOMPARE(CustomerService::renumber(db, key, gono, QStringLiteral("00100")), CustomerService::Renumber::Done);

    QVERIFY(customerRow(db, gono).isEmpty());
    QCOMPARE(customerRow(db, QStringLiteral("00100")).value("gName").toString(), QStringLiteral("칠번"));
    // For each detail table: no rows are left under the old spelling, and some now carry the new
    // number.
    for (const char *t : {"Pay", "Sales", "Yeyak"}) {
        const QString sql = QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"Gono\" = ?").arg(QString::fromLatin1(t));
        QCOMPARE(count(db, sql, {inDetails}), 0);
        QVERIFY(count(db, sql, {QStringLiteral("00100")}) > 0);
        // The other customer's rows stay theirs.
        QVERIFY(count(db, sql, {QStringLiteral("00008")}) > 0);
    }
    // Both of the customer's payments moved, not only one.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = '00100'")), 2);
}

// A01 is stored, yet a01 is reported as NotDigits rather than Exists, so the rows expect the
// digits rule to be checked first. Two spaces count as empty, and the customer's own number counts
// as taken.
void TstCustomerRules::renumberRefusesTakenOrEmptyNumber_data()
{
    QTest::addColumn<QString>("newGono");
    QTest::addColumn<int>("result");
    QTest::newRow("taken") << "00008" << int(CustomerService::Renumber::Exists);
    // Numbering reads on from the highest number: letters would stop it.
    QTest::newRow("letters (taken in another case)") << "a01" << int(CustomerService::Renumber::NotDigits);
    QTest::newRow("letters and a dash") << "A-01" << int(CustomerService::Renumber::NotDigits);
    QTest::newRow("its own number") << "00007" << int(CustomerService::Renumber::Exists);
    QTest::newRow("empty") << "  " << int(CustomerService::Renumber::Empty);
}

void TstCustomerRules::renumberRefusesTakenOrEmptyNumber()
{
    QFETCH(QString, newGono);
    QFETCH(int, result);
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00007"), QStringLiteral("칠번")));
    m_env->addCustomer(customer(QStringLiteral("00008"), QStringLiteral("팔번")));
    m_env->addCustomer(customer(QStringLiteral("A01"), QStringLiteral("에이")));
    addPay(db, QStringLiteral("00007"), QStringLiteral("2005050100001"));
    const qint64 key = customerRow(db, QStringLiteral("00007")).value("Num").toLongLong();
    QCOMPARE(int(CustomerService::renumber(db, key, QStringLiteral("00007"), newGono)), result);
    // Whatever the result, the customer and its payment must still be under 00007.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" = '00007'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = '00007'")), 1);
}

void TstCustomerRules::renumberFailureLeavesEverything()
{
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00007"), QStringLiteral("칠번")));
    addPay(db, QStringLiteral("00007"), QStringLiteral("2005050100001"));
    addSalesLine(db, QStringLiteral("00007"), QStringLiteral("2005050100001"), QStringLiteral("샴푸"));
    addYeyak(db, QStringLiteral("00007"), QStringLiteral("상담"));
    const qint64 key = customerRow(db, QStringLiteral("00007")).value("Num").toLongLong();
    // The customer row is written last; make that write fail.
    refuseUpdates(db, QStringLiteral("Gomast"), QStringLiteral("1 = 1"), QStringLiteral("disk full"));
    // The detail rows were changed before the refused Gomast write, so they must all be back under
    // 00007 afterwards with no transaction left open: the renumber rolls back as one unit.
    QVERIFY_THROWS_EXCEPTION(DbError, CustomerService::renumber(db, key, QStringLiteral("00007"), QStringLiteral("00100")));
    QCOMPARE(db.transactionDepth(), 0);
    for (const char *t : {"Pay", "Sales", "Yeyak", "Gomast"})
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"Gono\" = '00007'").arg(QString::fromLatin1(t))), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = '00100'")), 0);
}

// kind 양 marks a solar date and 음 a lunar one; any other kind, or a date that is blank, half-typed
// or impossible, gives nothing. A solar 29 February is kept as text even in a common year, as the
// second row shows.
void TstCustomerRules::thisYearDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected"); // "-" for nothing
    QTest::newRow("solar") << QDate(2005, 3, 1) << "1980-05-05" << "양" << "2005-05-05";
    QTest::newRow("solar 29 February in a common year") << QDate(2005, 3, 1) << "1980-02-29" << "양" << "2005-02-29";
    QTest::newRow("lunar 02-13 in 2004") << QDate(2004, 1, 10) << "1970-02-13" << "음" << "2004-03-03";
    // Lunar 2005-12-25 falls on 2006-01-24, so last lunar year's date is taken.
    QTest::newRow("lunar 12-25 past the year end") << QDate(2005, 3, 1) << "1970-12-25" << "음" << "2005-02-03";
    // Today inside a leap month: a birthday of that month number is in the
    // ordinary month, not the leap one a month later.
    QTest::newRow("lunar 02-10 on a day of leap 2nd") << QDate(2023, 4, 15) << "1980-02-10" << "음" << "2023-03-01";
    QTest::newRow("lunar 06-10 on a day of leap 6th") << QDate(2025, 8, 1) << "1970-06-10" << "음" << "2025-07-04";
    QTest::newRow("other kind") << QDate(2005, 3, 1) << "1980-05-05" << "" << "-";
    QTest::newRow("blank") << QDate(2005, 3, 1) << "" << "양" << "-";
    QTest::newRow("half-typed") << QDate(2005, 3, 1) << "1980-05-  " << "양" << "-";
    QTest::newRow("impossible date") << QDate(2005, 3, 1) << "1980-13-45" << "양" << "-";
}

void TstCustomerRules::thisYearDate()
{
    QFETCH(QDate, today);
    QFETCH(QString, date);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // The service reads today from Clock, so fixing it lets the row's date, not the machine's,
    // decide the year; cleanup clears it again.
    Clock::setFixed(QDateTime(today, QTime(10, 0)));
    const auto r = CustomerService::thisYearDate(date, kind);
    QCOMPARE(r.value_or(QStringLiteral("-")), expected);
}

// Age is counted as the year difference plus one, as the rows show: born in 1980 and seen in 2005
// gives 2005 - 1980 + 1 = 26, and born in 2005 gives 1.
void TstCustomerRules::age_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<int>("expected"); // -1 for nothing
    QTest::newRow("1980-05-05 in 2005") << "1980-05-05" << 26;
    QTest::newRow("born this year") << "2005-01-01" << 1;
    QTest::newRow("blank") << "" << -1;
    QTest::newRow("not a date") << "1980-02-30" << -1;
}

void TstCustomerRules::age()
{
    QFETCH(QString, birth);
    QFETCH(int, expected);
    Clock::setFixed(QDateTime(QDate(2005, 5, 10), QTime(10, 0)));
    QCOMPARE(CustomerService::age(birth).value_or(-1), expected);
}

// Whole numbers from 0 to 150, both ends included, and an empty value are taken; a negative
// number, 151, a fraction or text gets a message.
void TstCustomerRules::typedAge_data()
{
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << QVariant() << true;
    QTest::newRow("0") << QVariant(0.0) << true;
    QTest::newRow("42") << QVariant(42.0) << true;
    QTest::newRow("150") << QVariant(150.0) << true;
    QTest::newRow("-5") << QVariant(-5.0) << false;
    QTest::newRow("151") << QVariant(151.0) << false;
    QTest::newRow("30.5") << QVariant(30.5) << false;
    QTest::newRow("text") << QVariant(QStringLiteral("서른")) << false;
}

void TstCustomerRules::typedAge()
{
    QFETCH(QVariant, typed);
    QFETCH(bool, taken);
    // ageProblem returns a message only when the value is refused, so an empty optional means the
    // value was taken.
    const auto bad = CustomerService::ageProblem(typed);
    QCOMPARE(!bad.has_value(), taken);
    if (bad)
        QVERIFY2(bad->startsWith(QStringLiteral("나이는 0에서 150 사이의 정수로 입력하세요.")), qPrintable(*bad));
}

// The editor is loaded before another write raises Outpay to 9000 behind its back. Posting the
// rename must write only the changed field, or the stored total would fall back to the 1500 the
// editor read.
void TstCustomerRules::bufferPostsOnlyChanges()
{
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("가"), {{"Outpay", 1500.0}}));
    const qint64 key = customerRow(db, QStringLiteral("00001")).value("Num").toLongLong();
    RowEditor rec = RowEditor::load(db, QStringLiteral("Gomast"), key);
    QVERIFY(!rec.isInserting());
    // A sale posted elsewhere while the row is open keeps its total: only the
    // changed name is written.
    db.update(QStringLiteral("Gomast"), {{"Outpay", 9000.0}}, QStringLiteral("\"Num\" = ?"), {key});
    // The field name is given in lower case and still reaches gName, so the editor matches field
    // names without regard to case.
    rec.setValue(QStringLiteral("gname"), QStringLiteral("나"));
    rec.post(db);
    const QSqlRecord r = customerRow(db, QStringLiteral("00001"));
    QCOMPARE(r.value("gName").toString(), QStringLiteral("나"));
    QCOMPARE(r.value("Outpay").toDouble(), 9000.0);

    // A refused value leaves the row and the buffer's key as they were.
    rec.setValue(QStringLiteral("gName"), QString(30, QChar(u'가')));
    // Thirty syllables are too long for gName, so the post throws and the stored name stays as the
    // last successful post left it.
    QVERIFY_THROWS_EXCEPTION(DbError, rec.post(db));
    QCOMPARE(customerRow(db, QStringLiteral("00001")).value("gName").toString(), QStringLiteral("나"));
}

QTEST_MAIN(TstCustomerRules)
#include "tst_customerrules.moc"
