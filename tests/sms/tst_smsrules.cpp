#include "common/Cp949.h"
#include "data/SmsQueries.h"
#include "sms/GatewaySettings.h"
#include "sms/OperatorPages.h"
#include "sms/XroshotRules.h"
#include "support/TestEnv.h"

#include <QUrlQuery>
#include <QtTest>

namespace {
QList<RecipientRow> people(int n, const QString &name = QStringLiteral("홍길동"))
{
    QList<RecipientRow> rows;
    for (int i = 0; i < n; ++i) {
        RecipientRow r;
        r.name = name;
        r.mobile = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
        rows << r;
    }
    return rows;
}

QList<int> counts(const SendBatches &b)
{
    QList<int> r;
    for (const SendList &s : b.batches)
        r << s.count;
    return r;
}
} // namespace

class TestSmsRules : public QObject
{
    Q_OBJECT
private slots:
    void recipientFromList_data();
    void recipientFromList();
    void batchesFollowTheLimits();
    void batchTextsNeverPassTheByteLimit();
    void numbersByKind();
    void sendFormChecks_data();
    void sendFormChecks();
    void messagesCutOnCharacterBoundary();
    void operatorPagesEncodeEveryField();
    void settingsRefusePlainHttp();
    void savedTexts();
};

void TestSmsRules::recipientFromList_data()
{
    QTest::addColumn<QString>("gName");
    QTest::addColumn<QString>("tel1");
    QTest::addColumn<QString>("handPhone");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("mobile");
    QTest::newRow("both numbers") << "홍 길동" << "02-1234-5678" << "010-1234-5678" << true << "홍길동"
                                  << "0212345678" << "01012345678";
    QTest::newRow("9-digit telephone kept") << "김:철;수" << "02-123-4567" << "" << true << "김철수" << "021234567" << "";
    QTest::newRow("9-digit mobile dropped") << "이" << "" << "011-234-567" << false << "이" << "" << "";
    QTest::newRow("mobile not 01") << "박" << "" << "0212345678" << false << "박" << "" << "";
    QTest::newRow("telephone not 0") << "최" << "212345678" << "010 9876 5432" << true << "최" << "" << "01098765432";
    QTest::newRow("empty name") << " :; " << "031-123-4567" << "" << true << "성명없음" << "0311234567" << "";
}

void TestSmsRules::recipientFromList()
{
    QFETCH(QString, gName);
    QFETCH(QString, tel1);
    QFETCH(QString, handPhone);
    QFETCH(bool, keep);
    bool kept = !keep;
    const RecipientRow r = RecipientFrom(gName, tel1, handPhone, &kept);
    QCOMPARE(kept, keep);
    if (!keep)
        return;
    QTEST(r.name, "name");
    QTEST(r.tel, "tel");
    QTEST(r.mobile, "mobile");
    QVERIFY(r.checked);
}

void TestSmsRules::batchesFollowTheLimits()
{
    // 250 short names: 100, 100, 50.
    SendBatches b = BuildSendBatches(people(250), MsgKind::Text, true);
    QCOMPARE(counts(b), (QList<int>{100, 100, 50}));
    QCOMPARE(b.total, 250);
    QVERIFY(b.batches.first().recipients.startsWith(QStringLiteral("홍길동:01000000000;홍길동:01000000001;")));

    // Exactly 10,000 fit; one more sends nothing at all.
    QCOMPARE(BuildSendBatches(people(10000), MsgKind::Text, true).batches.size(), 100);
    b = BuildSendBatches(people(10001), MsgKind::Text, true);
    QVERIFY(b.tooMany);
    QVERIFY(b.batches.isEmpty());
    QCOMPARE(b.total, 0);

    // Unchecked rows are left out.
    QList<RecipientRow> rows = people(3);
    rows[1].checked = false;
    b = BuildSendBatches(rows, MsgKind::Text, true);
    QCOMPARE(b.total, 2);
    QVERIFY(!b.batches.first().recipients.contains(QStringLiteral("01000000001")));
}

void TestSmsRules::batchTextsNeverPassTheByteLimit()
{
    // A 20-syllable name: each entry is 40 + 1 + 11 + 1 = 53 bytes, so 62 fit
    // in 3,300 bytes and the 63rd starts the next batch.
    const QString longName = QString(20, QChar(0xAC00));
    const SendBatches b = BuildSendBatches(people(150, longName), MsgKind::Text, true);
    QCOMPARE(counts(b), (QList<int>{62, 62, 26}));
    for (const SendList &s : b.batches) {
        QVERIFY(Cp949Length(s.recipients) <= 3300);
        QCOMPARE(s.recipients.count(QLatin1Char(';')), s.count);
    }
}

void TestSmsRules::numbersByKind()
{
    bool keep = false;
    QList<RecipientRow> rows = {RecipientFrom(QStringLiteral("가"), QStringLiteral("02-123-4567"), QString(), &keep),
                                RecipientFrom(QStringLiteral("나"), QStringLiteral("0311112222"),
                                              QStringLiteral("01033334444"), &keep),
                                RecipientFrom(QStringLiteral("다"), QString(), QStringLiteral("01055556666"), &keep)};
    // Text goes to mobiles only: the telephone-only customer gets none.
    QCOMPARE(BuildSendBatches(rows, MsgKind::Text, true).batches.first().recipients,
             QStringLiteral("나:01033334444;다:01055556666;"));
    QCOMPARE(BuildSendBatches(rows, MsgKind::Voice, true).batches.first().recipients,
             QStringLiteral("가:021234567;나:0311112222;다:01055556666;"));
    QCOMPARE(BuildSendBatches(rows, MsgKind::Voice, false).batches.first().recipients,
             QStringLiteral("가:021234567;나:01033334444;다:01055556666;"));
    // Nobody with a mobile: nothing to send.
    QCOMPARE(BuildSendBatches(rows.mid(0, 1), MsgKind::Text, true).total, 0);
}

void TestSmsRules::sendFormChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("reserve");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("callback");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");
    const QString ok80 = QString(78, QLatin1Char('a')) + QStringLiteral("가");
    const QString v1000 = QString(500, QChar(0xAC00));
    // Now is 2026-05-10 14:25.
    QTest::newRow("text 80 bytes go") << 1 << false << 0 << "제목" << "0212345678" << ok80 << "";
    QTest::newRow("text 81 bytes") << 1 << false << 0 << "제목" << "021" << ok80 + "b"
                                   << "전송할 내용이 80바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요";
    QTest::newRow("voice 1000 bytes go") << 2 << false << 0 << "제목" << "021" << v1000 << "";
    QTest::newRow("voice 1001 bytes") << 2 << false << 0 << "제목" << "021" << v1000 + "a"
                                      << "전송할 내용이 1000바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요";
    // A past hour today is refused before anything else is looked at.
    QTest::newRow("past hour first") << 1 << true << 13 << "" << "" << ""
                                     << "예약시간을 과거시간으로 지정하셨습니다.\r에약시간을 다시 지정하세요";
    QTest::newRow("voice past hour") << 2 << true << 13 << "제목" << "021" << "a"
                                     << "예약시간이 과거 시간으로 지정 되었습니다.\r예약 시간을  다시 지정하세요";
    QTest::newRow("later hour goes") << 1 << true << 15 << "제목" << "021" << "a" << "";
    QTest::newRow("no subject") << 1 << false << 0 << "" << "" << ""
                                << "문자제목이 입력되지 않았습니다.\r문자제목을 입력하세요";
    QTest::newRow("voice no subject") << 2 << false << 0 << "" << "021" << "a"
                                      << "메세지 제목이 입력되지 않았습니다.\r메세지 제목을 입력하세요";
    QTest::newRow("no callback") << 1 << false << 0 << "제목" << "" << ""
                                 << "회신번호가 입력되지 않았습니다.\r회신번호를 내용를 입력하세요";
    QTest::newRow("voice no callback") << 2 << false << 0 << "제목" << "" << "a"
                                       << "회신번호가 입력되지 않았습니다.\r회신번호를 입력하세요";
    QTest::newRow("no content") << 1 << false << 0 << "제목" << "021" << ""
                                << "전송할 내용이 입력되지 않았습니다.\r전송할 내용를 입력하세요";
    QTest::newRow("emoji") << 1 << false << 0 << "제목" << "021" << QStringLiteral("안녕😀")
                           << "보낼 수 없는 글자(😀)가 있습니다.\r그 글자를 지우고 다시 보내세요";
}

void TestSmsRules::sendFormChecks()
{
    QFETCH(int, kind);
    QFETCH(bool, reserve);
    QFETCH(int, hour);
    SendForm f;
    f.kind = MsgKind(kind);
    f.reserve = reserve;
    f.reserveDate = QDate(2026, 5, 10);
    f.hour = hour;
    f.minute = 20;
    QFETCH(QString, subject);
    QFETCH(QString, callback);
    QFETCH(QString, content);
    f.subject = subject;
    f.callbackNumber = callback;
    f.content = content;
    const QDateTime now(QDate(2026, 5, 10), QTime(14, 25, 0));
    const SendCheck c = CheckSendForm(f, now);
    QTEST(c.error, "error");
    if (c.error.isEmpty())
        // Now + 0.003 day is 4 min 19.2 s later; a reservation ends in "00".
        QCOMPARE(c.sendTime, reserve ? QStringLiteral("20260510%1%2").arg(hour).arg("2000") : QStringLiteral("20260510142919"));
}

void TestSmsRules::messagesCutOnCharacterBoundary()
{
    const QString t = QString(79, QLatin1Char('a')) + QStringLiteral("가나");
    QCOMPARE(CutMessage(t, MsgKind::Text), QString(79, QLatin1Char('a')));
    QCOMPARE(CutMessage(QString(600, QChar(0xAC00)), MsgKind::Voice), QString(500, QChar(0xAC00)));
    QCOMPARE(CutMessage(QStringLiteral("짧은 글"), MsgKind::Text), QStringLiteral("짧은 글"));
}

void TestSmsRules::operatorPagesEncodeEveryField()
{
    GatewaySettings s;
    s.baseAddress = QStringLiteral("https://gw.example.test:8443");
    s.domain = QStringLiteral("x&y.test");
    s.partnerCode = QStringLiteral("12345678");
    QString error;
    const QUrl reg = OperatorPageUrl(s, OperatorPage::Register, QString(), &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(reg.toString(QUrl::FullyEncoded),
             QStringLiteral("https://gw.example.test:8443/monocom/htm/register/default.jsp?code=12345678"));

    const QUrl member = OperatorPageUrl(s, OperatorPage::Member, QStringLiteral("a&b=c+d 홍#"), &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(member.path(), QStringLiteral("/monocom/htm/member/"));
    const QString query = member.query(QUrl::FullyEncoded);
    QCOMPARE(query.count(QLatin1Char('&')), 2); // the user's '&' does not make a field
    QVERIFY(!query.contains(QLatin1Char(' ')) && !query.contains(QLatin1Char('+')) && !query.contains(QLatin1Char('#')));
    const QUrlQuery q(member);
    QCOMPARE(q.queryItemValue(QStringLiteral("userid"), QUrl::FullyDecoded), QStringLiteral("a&b=c+d 홍#"));
    QCOMPARE(q.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded), QStringLiteral("x&y.test"));
    QCOMPARE(q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("12345678"));
    QCOMPARE(OperatorPageUrl(s, OperatorPage::Charge, QString(), &error), QUrl());
    QCOMPARE(error, QStringLiteral("아이디를 입력하세요"));

    s.baseAddress = QStringLiteral("http://gw.example.test");
    error.clear();
    QCOMPARE(OperatorPageUrl(s, OperatorPage::Register, QString(), &error), QUrl());
    QVERIFY(!error.isEmpty());
}

void TestSmsRules::settingsRefusePlainHttp()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Install.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Xroshot]\nBaseAddress=https://gw.example.test/\nDomain=x.test\nServiceCode=123456789012\n"
            "PartnerCode=12345678\n");
    f.close();
    GatewaySettings s = GatewaySettings::read(ini);
    QCOMPARE(s.baseAddress, QStringLiteral("https://gw.example.test"));
    QVERIFY(s.problem().isEmpty());
    s.baseAddress = QStringLiteral("http://gw.example.test");
    QVERIFY(s.problem().contains(QStringLiteral("https://")));
    s.baseAddress = QStringLiteral("https://gw.example.test");
    s.serviceCode = QStringLiteral("12345");
    QVERIFY(s.problem().contains(QStringLiteral("ServiceCode")));
}

void TestSmsRules::savedTexts()
{
    TestEnv env;
    SmsQueries q(env.db());
    q.addSaved(3, QStringLiteral("생일 축하드려요"));
    q.addSaved(6, QStringLiteral("세일 안내"));
    q.addSaved(3, QStringLiteral("새해 복 많이"));
    QueryModel m(env.db());
    q.openSaved(m, 3);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.value(1, QStringLiteral("aText")).toString(), QStringLiteral("새해 복 많이"));
    q.openSaved(m, 0);
    QCOMPARE(m.rowCount(), 3);
    q.deleteSaved(m.value(0, QStringLiteral("Num")).toLongLong());
    q.openSaved(m, 3);
    QCOMPARE(m.rowCount(), 1);
    // Over 80 bytes is refused, not cut.
    QVERIFY_THROWS_EXCEPTION(DbError, q.addSaved(1, QString(41, QChar(0xAC00))));
}

QTEST_MAIN(TestSmsRules)
#include "tst_smsrules.moc"
