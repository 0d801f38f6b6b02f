// Importing customers, products, suppliers and opening balances: how each
// cell is read, which rows are refused and why, the rows as stored, and
// that an import lands whole or not at all, even when it is killed.
#include "ImportTestUtil.h"
#include "support/ChildHold.h"
#include "support/TestEnv.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "customers/CustomerService.h"
#include "data/Alias.h"
#include "data/Database.h"
#include "data/Dm.h"
#include "data/TableDefs.h"
#include "import/DataImport.h"
#include "sales/PostingService.h"
#include "widgets/GridExport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

Sheet sheetOf(const QStringList &header, const QList<QStringList> &rows)
{
    Sheet s;
    s.header = header;
    int line = 2;
    for (const QStringList &r : rows)
        s.rows.append({line++, r});
    return s;
}

// Every row of the tables an import writes, as one text.
QString dump(Database &db)
{
    // Rows are ordered by Num, and cells are joined with '|', one line per row. Two dumps match
    // only when every listed table holds the same rows in the same order, which is how the
    // failure, cancel and kill tests show that nothing changed.
    QString out;
    for (const char *t : {"Gomast", "Sangpum", "Company", "Pay", "SalesCode"}) {
        out += QLatin1String(t) + QLatin1Char('\n');
        for (const QSqlRecord &r : db.records(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"Num\"").arg(QLatin1String(t)))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// Finds the first row of the table whose column equals the value; the value is bound as a
// parameter, while the table and column are formatted into the quoted SQL. Field names are
// lowercased so the tests can read "gono" or "handphone" whatever the column's case. When nothing
// matches, the map is empty, so value() gives an invalid QVariant that reads as an empty string or
// zero.
QVariantMap rowOf(Database &db, const QString &table, const QString &key, const QString &value)
{
    const QList<QSqlRecord> r =
        db.records(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ?").arg(table, key), {value});
    QVariantMap m;
    if (r.isEmpty())
        return m;
    // Only the first matching record is read, even if more rows share the value.
    for (int i = 0; i < r.first().count(); ++i)
        m.insert(r.first().fieldName(i).toLower(), r.first().value(i));
    return m;
}

// A shop with one customer, one supplier and one product.
void fillShop(TestEnv &env)
{
    // The tests rely on these exact rows: customer 00001 and barcode 8800001000011 are the
    // "already registered" refusals; supplier 0001 is why "1" is refused once padded and why a new
    // supplier gets 0002; product 000100001 sets the serial that new product codes continue from.
    env.addCustomer({{"Gono", "00001"}, {"gName", "기존고객"}});
    env.db().insert(QStringLiteral("Company"), {{"Code", "0001"}, {"Sangho", "행복상사"}});
    env.db().insert(QStringLiteral("Sangpum"), {{"ComCode", "0001"},
                                                {"SangCode", "000100001"},
                                                {"BarCode", "8800001000011"},
                                                {"SangName", "기존상품"}});
}

// This column order is the one the customer rows in refusals_data follow. A short row leaves the
// later columns empty, so {"", "김"} gives only a name.
const QStringList kCustomerHeader{"고객번호", "성명", "휴대폰", "생일", "양음", "등급", "이메일"};

// Child: imports many customers into the program folder's data and holds
// after the first batch, to be killed there.
int runKillChild(const QString &programDir, const QString &csv)
{
    // The program folder and alias config are set before TDm is opened, so the child opens the
    // data that the parent's TestEnv closed.
    AppPaths::setProgramDir(programDir);
    AliasConfig::setConfigFile(QDir(programDir).filePath(QStringLiteral("config/aliases.ini")));
    TDm dm(AliasSource(QStringLiteral("Tamvo")));
    QFile f(csv);
    // Exit code 2 when the CSV cannot be read; the parent then never sees HOLD, and its check
    // fails showing what the child printed.
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const Sheet sheet = SheetReader::readCsv(f.readAll());
    DataImport job(dm.db(), ImportKind::Customers);
    // The hook receives the count of rows written so far. Once it reaches 1000, HOLD is printed
    // and flushed before holding, so the parent knows rows are written and can kill the child
    // inside the unfinished import.
    job.setStepHook([](int written) {
        if (written >= 1000) {
            std::fprintf(stdout, "HOLD\n");
            std::fflush(stdout);
            holdUntilKilled();
        }
    });
    // DONE or FAILED is printed only if the hook never held; either makes the parent's HOLD check
    // fail. The exit code is 0 in both cases.
    const ImportResult r = job.run(sheet, ImportRules::autoMapping(ImportKind::Customers, sheet.header));
    std::fprintf(stdout, r.ok ? "DONE\n" : "FAILED\n");
    return 0;
}

} // namespace

class TstImport : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function. Fixing the clock at 2026-12-17 10:00 makes the derived
    // values predictable: a customer's first date, this year's birthday, the age 47, and the
    // opening dates.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0))); }

    // The empty normalised value marks a refusal. The cases show that spaces and dashes are
    // dropped, +82 is replaced by a leading 0, a ten-digit 10... mobile has its zero restored, 010
    // needs eleven digits, and landlines pass only when mobileOnly is false.
    void phones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mobileOnly");
        QTest::addColumn<QString>("normalised"); // empty: refused
        QTest::newRow("mobile digits") << "01012345678" << true << "010-1234-5678";
        QTest::newRow("mobile lost its zero") << "1012345678" << true << "010-1234-5678";
        QTest::newRow("old mobile 10 digits") << "0111234567" << true << "011-123-4567";
        QTest::newRow("international") << "+82 10-1234-5678" << true << "010-1234-5678";
        QTest::newRow("010 too short") << "0101234567" << true << "";
        QTest::newRow("landline as mobile") << "0212345678" << true << "";
        QTest::newRow("seoul 10") << "0212345678" << false << "02-1234-5678";
        QTest::newRow("seoul 9") << "02-123-4567" << false << "02-123-4567";
        QTest::newRow("gyeonggi") << "031 123 4567" << false << "031-123-4567";
        QTest::newRow("internet phone") << "07012345678" << false << "070-1234-5678";
        QTest::newRow("representative") << "15881234" << false << "1588-1234";
        QTest::newRow("no such area") << "0791234567" << false << "";
        QTest::newRow("letters") << "010-1234-567O" << false << "";
        QTest::newRow("foreign") << "+1 212 555 0100" << false << "";
    }

    void phones()
    {
        QFETCH(QString, text);
        QFETCH(bool, mobileOnly);
        QFETCH(QString, normalised);
        // normalizePhone gives an empty optional on refusal; value_or(QString()) turns that into
        // the empty string that the data rows use for refused.
        QCOMPARE(ImportRules::normalizePhone(text, mobileOnly).value_or(QString()), normalised);
    }

    // There are three outcomes: Ok, NoSuchDay for a recognised form naming a day that does not
    // exist, and NotADate for text of no known form. The lunar flag changes which days exist: a
    // lunar 30th of month 1 passes, while the 31st and 2-30 do not.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("date");
        // Statuses are kept as ints so the data column needs no metatype for the enum.
        const int ok = int(ImportRules::DateStatus::Ok), none = int(ImportRules::DateStatus::NoSuchDay),
                  bad = int(ImportRules::DateStatus::NotADate);
        QTest::newRow("iso") << "2026-12-17" << false << ok << "2026-12-17";
        QTest::newRow("dots") << "2026.12.17" << false << ok << "2026-12-17";
        QTest::newRow("dots short") << "1980.3.7." << false << ok << "1980-03-07";
        QTest::newRow("compact") << "20261217" << false << ok << "2026-12-17";
        QTest::newRow("korean") << "2026년 12월 17일" << false << ok << "2026-12-17";
        // A bare five-digit number is read as a spreadsheet day serial; the test expects 46373 to
        // be 2026-12-17.
        QTest::newRow("excel serial") << "46373" << false << ok << "2026-12-17";
        QTest::newRow("date-time text") << "2026-12-17 00:00:00" << false << ok << "2026-12-17";
        QTest::newRow("30 february") << "2026-02-30" << false << none << "";
        QTest::newRow("compact 31 april") << "20260431" << false << none << "";
        QTest::newRow("lunar 30th") << "2026-01-30" << true << ok << "2026-01-30";
        QTest::newRow("lunar 30 february") << "2026-02-30" << true << none << "";
        QTest::newRow("lunar 31st") << "2026-01-31" << true << none << "";
        QTest::newRow("words") << "생일 모름" << false << bad << "";
        // A two-digit year is not guessed into a century, so "80-03-07" is NotADate rather than a
        // 1980 date.
        QTest::newRow("two-digit year") << "80-03-07" << false << bad << "";
    }

    void dates()
    {
        QFETCH(QString, text);
        QFETCH(bool, lunar);
        QFETCH(int, status);
        QFETCH(QString, date);
        QString out;
        // parseDate returns the status and writes the date through the pointer. Because out starts
        // empty and the refused rows expect "", the test also checks that nothing is written on
        // refusal.
        QCOMPARE(int(ImportRules::parseDate(text, lunar, &out)), status);
        QCOMPARE(out, date);
    }

    void headersFindTheirFields()
    {
        // "생 일" still finds BirthDay, so spaces inside a caption do not block a match. The last
        // "이름" gets no field because gName was already claimed by "성명"; mappingIsRemembered shows
        // "이름" alone maps to gName, so each field goes to the first column that names it.
        const QStringList header{"성명", "휴대폰", "생 일", "양음", "주소", "주소 2", "비고", "E-Mail", "모르는 열", "이름"};
        QCOMPARE(ImportRules::autoMapping(ImportKind::Customers, header),
                 (QStringList{"gName", "HandPhone", "BirthDay", "BEm", "Juso11", "Juso12", "Memo", "Email", "", ""}));
        // The captions the program's own lists show.
        QCOMPARE(ImportRules::autoMapping(ImportKind::Products, {"입고처", "상품코드", "바코드", "상품명", "판매단가"}),
                 (QStringList{"ComCode", "SangCode", "BarCode", "SangName", "Danga"}));
    }

    void mappingIsRemembered()
    {
        QTemporaryDir dir;
        // The ini lives in a temporary folder, so remembered mappings never carry over between
        // runs.
        IniFile ini(dir.filePath(QStringLiteral("Tamvo.ini")));
        const QStringList header{"이름", "비고", "기타"};
        // With nothing stored, rememberedMapping falls back to autoMapping; "기타" matches no field.
        QCOMPARE(DataImport::rememberedMapping(ini, ImportKind::Customers, header), (QStringList{"gName", "Memo", ""}));
        DataImport::rememberMapping(ini, ImportKind::Customers, header, {"gName", "Chuimi", "Memo"});
        // The stored mapping is returned as saved, even where it differs from what the headers
        // would suggest ("비고" to Chuimi).
        QCOMPARE(DataImport::rememberedMapping(ini, ImportKind::Customers, header), (QStringList{"gName", "Chuimi", "Memo"}));
        // Another layout, or another kind, starts from the headers again.
        QCOMPARE(DataImport::rememberedMapping(ini, ImportKind::Customers, {"이름", "비고"}), (QStringList{"gName", "Memo"}));
        // The mapping is stored per kind and per exact header list; for suppliers "이름" maps to
        // nothing, while "비고" still maps to Memo.
        QCOMPARE(DataImport::rememberedMapping(ini, ImportKind::Suppliers, header), (QStringList{"", "Memo", ""}));
        // A saved file of refused rows is the same layout.
        QCOMPARE(DataImport::rememberedMapping(ini, ImportKind::Customers, header + QStringList{"받지 않는 까닭", "원래 행"}),
                 (QStringList{"gName", "Chuimi", "Memo", "", ""}));
    }

    // Each bad row with the reason the preview gives for it; the rows before
    // the last are taken (they set up duplicates within the file).
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("reason");
        // Kinds are ints so the data column needs no metatype for ImportKind.
        const int C = int(ImportKind::Customers), P = int(ImportKind::Products), S = int(ImportKind::Suppliers),
                  B = int(ImportKind::Balances);
        const QStringList ch = kCustomerHeader;
        // Eleven Hangul syllables at two bytes each in cp949 make 22 bytes, over the 20-byte limit
        // that the message quotes.
        QTest::newRow("name too long in cp949") << C << ch << QList<QStringList>{{"", "가나다라마바사아자차카"}}
                                                << "'고객성명' 항목이 너무 깁니다. 20바이트(한글 10자)까지 입력할 수 있습니다. (입력: 22바이트)";
        // A name of a single space counts as empty.
        QTest::newRow("name missing") << C << ch << QList<QStringList>{{"", " ", "01012345678"}} << "'고객성명'이(가) 비어 있습니다.";
        QTest::newRow("no such date") << C << ch << QList<QStringList>{{"", "김", "", "2026-02-30"}}
                                      << "'생일' 값 '2026-02-30'은(는) 없는 날짜입니다.";
        QTest::newRow("no such lunar date") << C << ch << QList<QStringList>{{"", "김", "", "1970-01-31", "음력"}}
                                            << "'생일' 값 '1970-01-31'은(는) 없는 음력 날짜입니다.";
        QTest::newRow("number in the data") << C << ch << QList<QStringList>{{"00001", "김"}}
                                            << "고객번호 '00001'은(는) 이미 등록되어 있습니다.";
        QTest::newRow("number twice in the file")
            << C << ch << QList<QStringList>{{"7", "김"}, {"7", "이"}} << "고객번호 '7'이(가) 파일의 2행과 겹칩니다.";
        QTest::newRow("number not digits") << C << ch << QList<QStringList>{{"A12", "김"}} << "고객번호 'A12'은(는) 숫자가 아닙니다.";
        QTest::newRow("landline as mobile") << C << ch << QList<QStringList>{{"", "김", "02-123-4567"}}
                                            << "'휴대폰' 값 '02-123-4567'은(는) 국내 휴대폰 번호가 아닙니다.";
        QTest::newRow("unknown level") << C << ch << QList<QStringList>{{"", "김", "", "", "", "다이아"}}
                                       << "'등급' 값 '다이아'은(는) 없는 등급입니다. (VIP, 골드, 실버 중 하나)";
        QTest::newRow("bad e-mail") << C << ch << QList<QStringList>{{"", "김", "", "", "", "", "kim@"}}
                                    << "'이메일' 값 'kim@'은(는) 전자우편 주소가 아닙니다.";
        // The emoji has no cp949 encoding; only this fragment of the reason is checked, since the
        // test matches with contains().
        QTest::newRow("character cp949 lacks") << C << ch << QList<QStringList>{{"", "김😀"}} << "쓸 수 없는 문자(😀)";
        // All of a row's problems are reported together, joined by " / " in column order.
        QTest::newRow("every problem named") << C << ch << QList<QStringList>{{"", "김", "123", "20261301"}}
                                             << "'휴대폰' 값 '123'은(는) 국내 휴대폰 번호가 아닙니다. / '생일' 값 '20261301'은(는) 없는 날짜입니다.";

        const QStringList ph{"상품명", "입고처", "바코드", "판매단가", "할인율"};
        QTest::newRow("unknown supplier") << P << ph << QList<QStringList>{{"사과", "없는상사"}}
                                          << "입고처 '없는상사'을(를) 찾을 수 없습니다. 입고처를 먼저 등록하세요.";
        // Here the supplier is given by its code 0001 rather than its name, so only the barcode is
        // at fault.
        QTest::newRow("barcode in the data") << P << ph << QList<QStringList>{{"사과", "0001", "8800001000011"}}
                                             << "바코드 '8800001000011'은(는) 이미 등록되어 있습니다.";
        QTest::newRow("negative price") << P << ph << QList<QStringList>{{"사과", "행복상사", "", "-100"}}
                                        << "'판매단가' 값 '-100'은(는) 0보다 작습니다.";
        QTest::newRow("rate over 100") << P << ph << QList<QStringList>{{"사과", "행복상사", "", "", "150%"}}
                                       << "'할인율' 값 '150%'은(는) 0에서 100 사이가 아닙니다.";

        const QStringList sh{"코드", "상호", "전화"};
        QTest::newRow("code too long") << S << sh << QList<QStringList>{{"12345", "가게"}} << "코드 '12345'은(는) 네 자리 숫자가 아닙니다.";
        // "1" is padded to four digits before the uniqueness check, and then collides with
        // fillShop's 0001.
        QTest::newRow("code taken once padded") << S << sh << QList<QStringList>{{"1", "가게"}}
                                                << "입고처 코드 '0001'은(는) 이미 등록되어 있습니다.";
        // A seven-digit number with no area code is refused for suppliers even though mobileOnly
        // does not apply.
        QTest::newRow("supplier phone") << S << sh << QList<QStringList>{{"", "가게", "123-4567"}}
                                        << "'전화번호' 값 '123-4567'은(는) 국내 전화번호가 아닙니다.";

        const QStringList bh{"고객번호", "미수금", "적립금"};
        QTest::newRow("unknown customer") << B << bh << QList<QStringList>{{"00099", "1000"}}
                                          << "고객번호 '00099'인 고객이 없습니다. 고객을 먼저 가져오세요.";
        QTest::newRow("fraction of a won") << B << bh << QList<QStringList>{{"00001", "10.5"}}
                                           << "'미수금액' 값 '10.5'은(는) 원 단위 금액이 아닙니다.";
        QTest::newRow("customer twice") << B << bh << QList<QStringList>{{"00001", "5"}, {"00001", "7"}}
                                        << "고객번호 '00001'이(가) 파일의 2행과 겹칩니다.";
    }

    // Only plan() is called, so nothing is written. plan.ok() means the sheet as a whole was
    // accepted; every row but the last must be taken, and the last refused with its cells kept
    // exactly as given.
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, reason);
        TestEnv env;
        fillShop(env);
        const Sheet sheet = sheetOf(header, rows);
        DataImport job(env.db(), ImportKind(kind));
        const ImportPlan plan = job.plan(sheet, ImportRules::autoMapping(ImportKind(kind), header));
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QCOMPARE(plan.rows.size(), rows.size() - 1);
        QCOMPARE(plan.refused.size(), 1);
        QCOMPARE(plan.refused[0].line, int(rows.size()) + 1);
        QCOMPARE(plan.refused[0].cells, rows.last());
        QVERIFY2(plan.refused[0].reason.contains(reason), qPrintable(plan.refused[0].reason));
    }

    // A required field with no column fails the whole plan with an error, instead of refusing each
    // row for a missing name.
    void missingRequiredColumn()
    {
        TestEnv env;
        DataImport job(env.db(), ImportKind::Customers);
        const ImportPlan plan = job.plan(sheetOf({"휴대폰"}, {{"01012345678"}}), {"HandPhone"});
        QVERIFY(!plan.ok());
        QVERIFY(plan.error.startsWith(QStringLiteral("'고객성명' 항목에 맞출 열이 없습니다.")));
    }

    // Customers as stored: new numbers after the highest in the data and in
    // the file, phones and dates normalised, this year's dates worked out,
    // mail consent refused unless the file says otherwise.
    void customersStored()
    {
        // The highest number is 00001 in the data and 00007 in the file, so the two rows with a
        // blank number get 00008 and 00009 in file order; newKeys counts those two, and imported
        // counts all three.
        TestEnv env;
        fillShop(env);
        const Sheet sheet = sheetOf({"고객번호", "성명", "휴대폰", "생일", "양음", "발송", "기념일"},
                                    {{"", "새손님", "1012345678", "19800307", "", "", ""},
                                     {"00007", "칠번", "010 2222 3333", "1975.3.15", "음", "동의", "46373"},
                                     {"", "다음", "", "", "", "", ""}});
        DataImport job(env.db(), ImportKind::Customers);
        const QStringList mapping = ImportRules::autoMapping(ImportKind::Customers, sheet.header);
        const ImportPlan plan = job.plan(sheet, mapping);
        QCOMPARE(plan.refused.size(), 0);
        QCOMPARE(plan.newKeys, 2);
        const ImportResult r = job.run(sheet, mapping);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.imported, 3);

        const QVariantMap a = rowOf(env.db(), "Gomast", "gName", "새손님");
        QCOMPARE(a.value("gono").toString(), QString("00008"));
        // "1012345678" lost its leading zero, as in phones(), and is stored with the zero and
        // dashes restored.
        QCOMPARE(a.value("handphone").toString(), QString("010-1234-5678"));
        QCOMPARE(a.value("birthday").toString(), QString("1980-03-07"));
        // An empty 양음 cell is stored as 양.
        QCOMPARE(a.value("bem").toString(), QString("양"));
        // For a solar birthday, this year's date keeps the month and day in the clock's year:
        // 1980-03-07 becomes 2026-03-07.
        QCOMPARE(a.value("ybirthday").toString(), QString("2026-03-07"));
        // 47 equals 2026 − 1980 + 1 under the fixed clock.
        QCOMPARE(a.value("nai").toInt(), 47);
        // With the 발송 cell empty, mail consent is stored as 거부; row b's "동의" gives 허용.
        QCOMPARE(a.value("dmyn").toString(), QString("거부"));
        // With no 등급 column, the level is stored as 실버.
        QCOMPARE(a.value("glevel").toString(), QString("실버"));
        QCOMPARE(a.value("firstdate").toString(), QString("2026-12-17"));
        QCOMPARE(a.value("incount").toDouble(), 0.0);
        const QVariantMap b = rowOf(env.db(), "Gomast", "Gono", "00007");
        QCOMPARE(b.value("birthday").toString(), QString("1975-03-15"));
        QCOMPARE(b.value("bem").toString(), QString("음"));
        // The lunar conversion is left to CustomerService::thisYearDate rather than written out
        // here; value_or("none") makes a missing result fail instead of matching an empty column.
        QCOMPARE(b.value("ybirthday").toString(), CustomerService::thisYearDate("1975-03-15", "음").value_or("none"));
        QCOMPARE(b.value("dmyn").toString(), QString("허용"));
        // The 기념일 column held the day serial 46373, stored as the date 2026-12-17.
        QCOMPARE(b.value("marryday").toString(), QString("2026-12-17"));
        QCOMPARE(rowOf(env.db(), "Gomast", "gName", "다음").value("gono").toString(), QString("00009"));
    }

    void productsAndSuppliersStored()
    {
        TestEnv env;
        fillShop(env);
        DataImport suppliers(env.db(), ImportKind::Suppliers);
        const Sheet s = sheetOf({"상호", "전화번호", "사업자번호"}, {{"푸른농장", "0311234567", "123-45-67890"}});
        QVERIFY(suppliers.run(s, ImportRules::autoMapping(ImportKind::Suppliers, s.header)).ok);
        // The new supplier gets the next code after fillShop's 0001, and its phone 0311234567 is
        // stored as 031-123-4567.
        QCOMPARE(rowOf(env.db(), "Company", "Sangho", "푸른농장").value("code").toString(), QString("0002"));
        QCOMPARE(rowOf(env.db(), "Company", "Sangho", "푸른농장").value("tel").toString(), QString("031-123-4567"));

        // A new code takes the next serial over all suppliers, and its
        // in-house barcode; a supplier is found by its name too.
        DataImport products(env.db(), ImportKind::Products);
        // The price "3,000" is read with its thousands comma as 3000; the pear has no barcode and
        // is given one; the 감 row names its supplier by code.
        const Sheet p = sheetOf({"상품명", "입고처", "판매가", "바코드", "재고"},
                                {{"배", "푸른농장", "3,000", "", "12"}, {"감", "0001", "500", "8801234567893", ""}});
        const ImportResult r = products.run(p, ImportRules::autoMapping(ImportKind::Products, p.header));
        QVERIFY2(r.ok, qPrintable(r.message));
        const QVariantMap pear = rowOf(env.db(), "Sangpum", "SangName", "배");
        // The code is the supplier code 0002 followed by a five-digit serial. The serial continues
        // over all suppliers: 000100001 already exists, so the pear gets serial 2 and 감 under 0001
        // gets serial 3.
        QCOMPARE(pear.value("sangcode").toString(), QString("000200002"));
        // The test expects this in-house barcode for the generated code 000200002.
        QCOMPARE(pear.value("barcode").toString(), QString("8800002000020"));
        // The supplier given by name, 푸른농장, is stored as its code.
        QCOMPARE(pear.value("comcode").toString(), QString("0002"));
        QCOMPARE(pear.value("danga").toDouble(), 3000.0);
        QCOMPARE(pear.value("jaego").toInt(), 12);
        QCOMPARE(rowOf(env.db(), "Sangpum", "SangName", "감").value("sangcode").toString(), QString("000100003"));
    }

    // Opening balances go in as dated postings: the customer's totals, the
    // transaction row and the daily counter agree, and no visit is counted.
    void balancesPosted()
    {
        TestEnv env;
        fillShop(env);
        // This customer has 3 visits and a last date, to show that a posting changes neither.
        env.addCustomer({{"Gono", "00002"}, {"gName", "둘"}, {"Incount", 3.0}, {"LastDate", "2026-11-01"}});
        // Row one carries its own date. Row two has no date, so it takes the opening date, and its
        // unpaid amount is negative, which is accepted. Row three is all zeros.
        const Sheet s = sheetOf({"고객번호", "미수금", "적립금", "기준일"},
                                {{"00001", "15000", "300", "2026-12-01"}, {"00002", "-2000", "", ""}, {"00002", "0", "0", ""}});
        DataImport job(env.db(), ImportKind::Balances);
        // This date is used for every row whose 기준일 is empty; the second customer's posting shows
        // it.
        job.setOpeningDate(QStringLiteral("2026-12-16"));
        const QStringList mapping = ImportRules::autoMapping(ImportKind::Balances, s.header);
        // A row of no balance is no refusal (nor a second row of its customer).
        const ImportPlan plan = job.plan(s, mapping);
        // The all-zero row is skipped, neither refused nor counted as a second row for 00002.
        QCOMPARE(plan.skipped, 1);
        QCOMPARE(plan.refused.size(), 0);
        const ImportResult r = job.run(s, mapping);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.imported, 2);
        const QVariantMap one = rowOf(env.db(), "Gomast", "Gono", "00001");
        QCOMPARE(one.value("mipay").toDouble(), 15000.0);
        QCOMPARE(one.value("bonusjanpay").toDouble(), 300.0);
        const QVariantMap two = rowOf(env.db(), "Gomast", "Gono", "00002");
        QCOMPARE(two.value("mipay").toDouble(), -2000.0);
        QCOMPARE(two.value("incount").toDouble(), 3.0);
        QCOMPARE(two.value("lastdate").toString(), QString("2026-11-01"));
        const QVariantMap pay = rowOf(env.db(), "Pay", "Gono", "00001");
        QCOMPARE(pay.value("gjong").toString(), QString("판매"));
        QCOMPARE(pay.value("gdate").toString(), QString("2026-12-01"));
        // Sumpay is 0 because a balance posting records no sale amount, only the unpaid balance
        // and the points.
        QCOMPARE(pay.value("sumpay").toDouble(), 0.0);
        QCOMPARE(pay.value("mipay").toDouble(), 15000.0);
        QCOMPARE(pay.value("bonuspoint").toDouble(), 300.0);
        // The test expects the posting date's digits 20261201 followed by the five-digit daily
        // counter value 00001.
        QCOMPARE(pay.value("salescode").toString(), QString("2026120100001"));
        QCOMPARE(rowOf(env.db(), "Pay", "Gono", "00002").value("gdate").toString(), QString("2026-12-16"));
        // The ledger sums are the customers' balances.
        QCOMPARE(env.db().scalar("SELECT SUM(\"MiPay\") FROM \"Pay\"").toDouble(),
                 env.db().scalar("SELECT SUM(\"MiPay\") FROM \"Gomast\"").toDouble());
    }

    // The posting itself refuses what no import plan should hand it, and
    // writes nothing then.
    void openingPostingRefuses_data()
    {
        // These inputs go straight to postOpening without an import plan; for a missing customer,
        // only the number is checked in the message.
        QTest::addColumn<QString>("gono");
        QTest::addColumn<QString>("date");
        QTest::addColumn<double>("unpaid");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such customer") << "00099" << "2026-12-17" << 100.0 << 0.0 << "00099";
        QTest::newRow("no such day") << "00001" << "2026-02-30" << 100.0 << 0.0 << "거래일이 올바른 날짜가 아닙니다.";
        QTest::newRow("negative points") << "00001" << "2026-12-17" << 0.0 << -5.0 << "이월 적립금은 0 이상이어야 합니다.";
        QTest::newRow("fraction of a won") << "00001" << "2026-12-17" << 10.5 << 0.0 << "'미수금액'은(는) 원 단위로 입력하세요.";
        QTest::newRow("nothing") << "00001" << "2026-12-17" << 0.0 << 0.0 << "이월할 미수금이나 적립금이 없습니다.";
    }

    void openingPostingRefuses()
    {
        QFETCH(QString, gono);
        QFETCH(QString, date);
        QFETCH(double, unpaid);
        QFETCH(double, points);
        QFETCH(QString, message);
        TestEnv env;
        fillShop(env);
        const QString before = dump(env.db());
        OpeningInput in;
        in.gono = gono;
        in.date = date;
        in.unpaid = unpaid;
        in.points = points;
        // A default RateSettings is used; each refusal is checked by its message and by an
        // unchanged dump.
        const PostingResult r = PostingService(env.db(), RateSettings()).postOpening(in);
        QVERIFY(!r.ok());
        QVERIFY2(r.message().contains(message), qPrintable(r.message()));
        QCOMPARE(dump(env.db()), before);
    }

    // A storage failure after some rows were written, or a cancel, leaves
    // the data exactly as it was.
    void failureOrCancelChangesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("storage failure") << false;
        QTest::newRow("cancel") << true;
    }

    void failureOrCancelChangesNothing()
    {
        QFETCH(bool, cancel);
        TestEnv env;
        fillShop(env);
        const QString before = dump(env.db());
        QList<QStringList> rows;
        // Names and phones are distinct: 010 followed by 10000000 + i gives 2500 different valid
        // eleven-digit mobiles, so no row is refused.
        for (int i = 0; i < 2500; ++i)
            rows << QStringList{QStringLiteral("손님%1").arg(i), QStringLiteral("010%1").arg(10000000 + i)};
        const Sheet s = sheetOf({"성명", "휴대폰"}, rows);
        DataImport job(env.db(), ImportKind::Customers);
        int written = 0;
        // The hook keeps the latest written count. In the storage case it throws DbError at 2000
        // rows, in the middle of the writing.
        job.setStepHook([&](int n) {
            written = n;
            if (!cancel && n >= 2000)
                throw DbError(QStringLiteral("디스크가 가득 찼습니다."));
        });
        // The progress callback returns false once done reaches 1000 in the cancel case, and is
        // always true otherwise. The mapping is given by hand, one field per column.
        const ImportResult r = job.run(s, {"gName", "HandPhone"}, [&](int done, int) { return !cancel || done < 1000; });
        QVERIFY(!r.ok);
        QCOMPARE(r.cancelled, cancel);
        // At least 1000 rows had been written before the stop, so an unchanged dump proves the
        // writes were rolled back, not that none were made.
        QVERIFY(written >= 1000);
        if (!cancel)
            QVERIFY(r.message.contains(QStringLiteral("디스크가 가득 찼습니다.")));
        QCOMPARE(dump(env.db()), before);
    }

    // The import killed after it wrote its first rows (SIGKILL, as a power
    // cut would end it): the data is as before.
    void killedImportLeavesDataAsBefore()
    {
        TestEnv env;
        fillShop(env);
        const QString before = dump(env.db());
        // The data is closed so the child can open it; it is reopened at openDm after the kill.
        env.closeDm();
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("many.csv"));
        QByteArray text = "성명,휴대폰\n";
        // 3000 rows is more than the 1000 at which the child holds, so the kill always lands
        // mid-import.
        for (int i = 0; i < 3000; ++i)
            text += QStringLiteral("손님%1,010%2\n").arg(i).arg(20000000 + i).toUtf8();
        imp::writeFile(csv, text);

        QProcess child;
        // The child's stderr goes to the test's stderr, while stdout is read for the HOLD, DONE or
        // FAILED marker.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test binary; main sends --import-child with exactly two more
        // arguments to runKillChild.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-child"), env.programDir(), csv});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QElapsedTimer t;
        t.start();
        // The loop waits in 200 ms steps until a marker arrives, two minutes pass, or the child
        // exits.
        while (!said.contains("HOLD") && !said.contains("DONE") && !said.contains("FAILED") && t.elapsed() < 120000
               && child.state() == QProcess::Running)
            if (child.waitForReadyRead(200))
                said += child.readAll();
        QVERIFY2(said.contains("HOLD"), said.constData());
        // QProcess::kill sends SIGKILL on Unix, so the child gets no chance to finish or roll
        // back.
        child.kill();
        QVERIFY(child.waitForFinished(30000));

        env.openDm();
        QCOMPARE(dump(env.db()), before);
        // And the data takes an import afterwards.
        const Sheet s = sheetOf({"성명"}, {{"다시"}});
        // A fresh import succeeding after the kill shows that nothing left by the killed one
        // blocks the data.
        QVERIFY(DataImport(env.db(), ImportKind::Customers).run(s, {"gName"}).ok);
    }

    // Customers, products and suppliers written by the program's own .xlsx
    // export (every field under its caption) and imported into an empty
    // data folder come back identical; the balances come back through the
    // opening postings.
    void roundTripThroughOwnExport()
    {
        QTemporaryDir out;
        QMap<QString, QList<QVariantMap>> expected;
        // Num is assigned anew on import, and Outpay is made only by sales, so neither can
        // round-trip.
        const QMap<QString, QStringList> ignored{
            // Row identities, and the sales total that only sales make.
            {"Gomast", {"num", "outpay"}}, {"Sangpum", {"num"}}, {"Company", {"num"}}};
        // Reads a table by Num as lowercase field names to string values, minus the ignored
        // fields; comparing strings avoids numeric-type differences between the two databases.
        auto rowsOf = [&](Database &db, const QString &table) {
            QList<QVariantMap> rows;
            for (const QSqlRecord &r : db.records(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"Num\"").arg(table))) {
                QVariantMap m;
                for (int i = 0; i < r.count(); ++i)
                    if (!ignored.value(table).contains(r.fieldName(i).toLower()))
                        m.insert(r.fieldName(i).toLower(), r.value(i).toString());
                rows << m;
            }
            return rows;
        };
        {
            TestEnv env;
            Database &db = env.db();
            // A name starting with '=' and a memo starting with '+' check that text looking like a
            // formula comes back as text; the memo's line break must survive too.
            db.insert("Company", {{"Code", "0003"}, {"Sangho", "=위험한 상호"}, {"SaNo", "123-45-67890"}, {"Uptae", "도소매"},
                                  {"Jongmok", "잡화"}, {"CeoName", "홍길동"}, {"Post", "06236"}, {"Juso1", "서울 강남구 테헤란로 1"},
                                  {"Juso2", "2층"}, {"Damdang", "김대리"}, {"Tel", "02-123-4567"}, {"Fax", "02-123-4568"},
                                  {"Hp", "010-9999-0000"}, {"Bank", "국민"}, {"OnlineNo", "123-456"}, {"OnlineName", "홍길동"},
                                  {"Memo", "여러 줄\n메모"}});
            db.insert("Company", {{"Code", "0004"}, {"Sangho", "둘째"}});
            db.insert("Sangpum", {{"ComCode", "0003"}, {"SangCode", "000300001"}, {"BarCode", "8800003000012"},
                                  {"SangName", "사과 1kg"}, {"InPay", 1200.0}, {"Danga", 2500.0}, {"DcRate", 2.5},
                                  {"Jaego", 7}, {"SafeJaego", 2}, {"Prnstatus", true}});
            // A code of letters and a barcode with leading zeros must come back as the same text.
            db.insert("Sangpum", {{"ComCode", "0004"}, {"SangCode", "ABC"}, {"BarCode", "0012345"}, {"SangName", "배"},
                                  {"InPay", 0.0}, {"Danga", 0.0}, {"DcRate", 0.0}, {"Jaego", 0}, {"SafeJaego", 0},
                                  {"Prnstatus", false}});
            // YbirthDay is computed the way the import computes it, so the reimported value can
            // match.
            db.insert("Gomast", {{"Gono", "00012"}, {"gName", "김하나"}, {"gLevel", "VIP"}, {"BirthDay", "1980-03-07"},
                                 {"BEm", "음"}, {"YbirthDay", CustomerService::thisYearDate("1980-03-07", "음").value_or("")}, {"MarryDay", "2005-05-05"}, {"MEm", "양"},
                                 {"YMarryDay", "2026-05-05"}, {"Sex", "여"}, {"Nai", 47}, {"Post1", "06236"},
                                 {"Juso11", "서울 강남구"}, {"Juso12", "101호"}, {"Tel1", "02-555-1234"},
                                 {"HandPhone", "010-1234-5678"}, {"Company", "회사"}, {"Buseo", "영업"}, {"Jikwi", "과장"},
                                 {"Post2", "04524"}, {"Juso21", "서울 중구"}, {"Juso22", "3층"}, {"Tel2", "02-777-1234"},
                                 {"Fax", "02-777-1235"}, {"Chuimi", "등산"}, {"IssueCnt", 2}, {"Incount", 9.0},
                                 {"Outpay", 0.0}, {"MiPay", 15000.0}, {"BonusJanPay", 320.0}, {"FirstDate", "2020-01-02"},
                                 {"LastDate", "2026-12-01"}, {"Dmyn", "허용"}, {"Dmto", "직장"}, {"DamdangName", "이담당"},
                                 {"Email", "kim@example.com"}, {"Memo", "+단골"}});
            db.insert("Gomast", {{"Gono", "00013"}, {"gName", "박둘"}, {"gLevel", "실버"}, {"Incount", 0.0}, {"IssueCnt", 0},
                                 {"Nai", 0}, {"Outpay", 0.0}, {"MiPay", 0.0}, {"BonusJanPay", 0.0},
                                 {"FirstDate", "2026-12-17"}, {"Dmyn", "거부"}, {"Dmto", "자택"}});
            // For each table, the expected rows are captured and then every field but the autoinc
            // one is written to <table>.xlsx under its caption, or its name when there is none.
            for (const QString table : {"Company", "Sangpum", "Gomast"}) {
                expected[table] = rowsOf(db, table);
                const TableDef *t = FindTable(table);
                QList<const FieldDef *> fields;
                for (const FieldDef &f : t->fields)
                    if (f.type != FieldType::Autoinc)
                        fields << &f;
                const QList<QSqlRecord> recs = db.records(QStringLiteral("SELECT * FROM \"%1\" ORDER BY \"Num\"").arg(table));
                GridTable g;
                for (const FieldDef *f : fields)
                    g.columns << GridTable::Column{f->caption.isEmpty() ? f->name : f->caption, f->isNumeric()};
                g.rows = int(recs.size());
                // The lambdas capture recs and fields by value. number() gives a null QVariant for
                // fields that are not numeric or are null, so those cells are written from text().
                g.text = [=](int r, int c) { return recs[r].value(fields[c]->name).toString(); };
                g.number = [=](int r, int c) {
                    const QVariant v = recs[r].value(fields[c]->name);
                    return fields[c]->isNumeric() && !v.isNull() ? QVariant(v.toDouble()) : QVariant();
                };
                const GridExport::Result w = GridExport::write(g, out.filePath(table + ".xlsx"), GridExport::Format::Xlsx);
                QVERIFY2(w.ok, qPrintable(w.message));
            }
        }
        // A fresh, empty TestEnv receives the imports.
        TestEnv env;
        // Worked out from the record, or made by sales and postings.
        const QStringList kNotTaken{"금년생일", "금년기념", "매출금액", "미수금액", "적립금액"};
        // Suppliers come before products, which refer to supplier codes, and customers before
        // balances, which need the customer. Balances read the same Gomast export, so MiPay and
        // BonusJanPay return through opening postings.
        const QList<QPair<ImportKind, QString>> order{{ImportKind::Suppliers, "Company"},
                                                      {ImportKind::Products, "Sangpum"},
                                                      {ImportKind::Customers, "Gomast"},
                                                      {ImportKind::Balances, "Gomast"}};
        for (const auto &[kind, table] : order) {
            const Sheet s = SheetReader::read(out.filePath(table + ".xlsx"));
            QVERIFY2(s.ok(), qPrintable(s.error));
            QStringList mapping = ImportRules::autoMapping(kind, s.header);
            // Unmapped columns are only the ones the kind does not take.
            for (int c = 0; c < mapping.size(); ++c)
                if (mapping[c].isEmpty())
                    QVERIFY2(kind == ImportKind::Balances || kNotTaken.contains(s.header[c]), qPrintable(s.header[c]));
            DataImport job(env.db(), kind);
            const ImportPlan plan = job.plan(s, mapping);
            // Any refusal fails the test, showing the first reason; value(0) gives an empty reason
            // rather than reading past the end.
            QVERIFY2(plan.refused.isEmpty(), qPrintable(plan.refused.value(0).reason));
            const ImportResult r = job.run(s, mapping);
            QVERIFY2(r.ok, qPrintable(r.message));
        }
        for (const QString table : {"Company", "Sangpum", "Gomast"}) {
            const QList<QVariantMap> got = rowsOf(env.db(), table);
            QCOMPARE(got.size(), expected[table].size());
            // Every expected field is checked against the reimported row at the same position in
            // Num order, naming the table and field when they differ.
            for (int i = 0; i < got.size(); ++i)
                for (auto it = expected[table][i].cbegin(); it != expected[table][i].cend(); ++it)
                    QVERIFY2(got[i].value(it.key()) == it.value(),
                             qPrintable(QStringLiteral("%1.%2: %3 != %4").arg(table, it.key(), got[i].value(it.key()).toString(),
                                                                               it.value().toString())));
        }
    }
};

int main(int argc, char **argv)
{
    // The child mode needs the flag plus the program folder and CSV path, and runs without widgets
    // in a QCoreApplication.
    if (argc == 4 && qstrcmp(argv[1], "--import-child") == 0) {
        QCoreApplication app(argc, argv);
        return runKillChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // Otherwise the tests run under QApplication.
    QApplication app(argc, argv);
    TstImport t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_import.moc"
