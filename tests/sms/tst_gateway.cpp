/*
 * Drives a gateway session against a local peer that speaks the gateway protocol. The peer starts
 * once and is shared by every test. Each test resets the peer's scenario and builds a fresh
 * database, gate and session with short poll, accept and retry waits. It then signs in and sends
 * batches built from generated recipients. Finally it checks what the peer received and charged,
 * the session's counts and log lines, and the state stored for each number. people() makes
 * distinct numbers from the row index, while acceptedCounts() and storedStates() turn the peer's
 * record and the database into comparable values.
 */
#include "GatewayPeer.h"
#include "common/Cp949.h"
#include "data/MessageQueries.h"
#include "sms/HttpsMsgGate.h"
#include "sms/XroshotSession.h"
#include "support/TestEnv.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Row i gets the prefix plus i+1 as its name and 010 followed by i padded to eight digits, so row
// 200 is 고객201 with 01000000200. Every number is distinct, which the counts in the tests rely on.
QList<RecipientRow> people(int n, const QString &prefix = QStringLiteral("고객"))
{
    QList<RecipientRow> rows;
    for (int i = 0; i < n; ++i) {
        RecipientRow r;
        r.name = prefix + QString::number(i + 1);
        r.mobile = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
        r.tel = QStringLiteral("02%1").arg(i, 8, 10, QLatin1Char('0'));
        rows << r;
    }
    return rows;
}

SendForm form(MsgKind kind)
{
    SendForm f;
    f.kind = kind;
    f.subject = QStringLiteral("할인 안내");
    f.callbackNumber = QStringLiteral("0212345678");
    f.content = QStringLiteral("이번 주 전 품목 10% 할인");
    return f;
}

// Counts of the submits of one kind that the peer took, in arrival order. Refused tries and
// repeated submits are skipped, so a batch refused three times and then accepted adds one count.
QList<int> acceptedCounts(const QJsonArray &submitted, int kind)
{
    QList<int> r;
    for (const QJsonValue &v : submitted) {
        const QJsonObject o = v.toObject();
        if (o.value("kind").toInt() == kind && !o.value("refused").toBool() && !o.value("duplicate").toBool())
            r << o.value("count").toInt();
    }
    return r;
}

// State of every stored recipient, by number.
QHash<QString, QString> storedStates(Database &db)
{
    // Keyed by number, so the size equals the count of distinct numbers stored.
    QHash<QString, QString> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"Number\", \"State\" FROM \"MsgResult\""));
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}
} // namespace

// Sessions against the local peer of our gateway protocol; each case sets
// its scenario first. Results are stored in the test's database.
class TestGateway : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loginOutcomes();
    void certificateIsVerified();
    void batchesGoOutInOrder();
    void longBatchTextsSplitEarly();
    void refusedBatchIsRetriedThenReportedAsFailed();
    void deliveryResultsFillTheLists();
    void troubleChargesOnce_data();
    void troubleChargesOnce();
    void secondRefusalStops_data();
    void secondRefusalStops();
    void resultsOutliveTheSession();
    void stopAnswersAtOnce();

private:
    void connectDemo(XroshotSession *s = nullptr);
    XroshotSession::ConnectOutcome connectAs(XroshotSession &s, const QString &user, const QString &password);
    // Sends and waits until every recipient has a result (or the time is up).
    QString sendAndSettle(MsgKind kind, const QList<RecipientRow> &rows, int expectSettled);

    std::unique_ptr<GatewayPeer> m_peer;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<HttpsMsgGate> m_gate;
    std::unique_ptr<XroshotSession> m_session;
    QStringList m_log;
};

void TestGateway::initTestCase()
{
    m_peer = std::make_unique<GatewayPeer>();
    QVERIFY2(m_peer->started(), qPrintable(m_peer->error()));
}

void TestGateway::init()
{
    // Cleared first, which also makes the peer forget earlier submits, binds and charges, so the
    // counts below belong to this test alone.
    m_peer->setScenario({});
    m_env = std::make_unique<TestEnv>();
    m_gate = std::make_unique<HttpsMsgGate>(m_peer->settings());
    m_session = std::make_unique<XroshotSession>(*m_gate, &m_env->db());
    // Short poll, accept and retry waits keep each case well inside the spies' timeouts.
    m_session->setPollInterval(50);
    m_session->setAcceptWait(10);
    m_session->setRetryWait(20);
    m_log.clear();
    // Every log line is kept in order, so tests can compare the last one or count repeats.
    connect(m_session.get(), &XroshotSession::logLine, this, [this](const QString &l) { m_log << l; });
}

void TestGateway::cleanup()
{
    // Torn down in reverse order of construction: the session, built from the gate and the
    // database, goes first.
    m_session.reset();
    m_gate.reset();
    m_env.reset();
}

XroshotSession::ConnectOutcome TestGateway::connectAs(XroshotSession &s, const QString &user, const QString &password)
{
    // The spy is set before connectGate, so an outcome emitted at once is not lost; on timeout a
    // default outcome is returned.
    QSignalSpy done(&s, &XroshotSession::connectFinished);
    s.connectGate(user, password);
    if (!done.wait(10000))
        return {};
    return done.first().at(0).value<XroshotSession::ConnectOutcome>();
}

void TestGateway::connectDemo(XroshotSession *s)
{
    // demo/demo is an account the peer accepts in the scenarios these tests set.
    const auto out = connectAs(s ? *s : *m_session, QStringLiteral("demo"), QStringLiteral("demo"));
    QVERIFY(out.connected);
    QVERIFY(out.sendAllowed);
}

QString TestGateway::sendAndSettle(MsgKind kind, const QList<RecipientRow> &rows, int expectSettled)
{
    const SendBatches b = BuildSendBatches(rows, kind, true);
    QSignalSpy finished(m_session.get(), &XroshotSession::sendFinished);
    if (!m_session->startSend(kind, form(kind), QStringLiteral("20260510142919"), b.batches, 0))
        return QStringLiteral("<not stored>");
    if (!finished.wait(30000))
        return QStringLiteral("<not finished>");
    // sendFinished only ends the submitting, and delivery results come later, so this waits until
    // successes plus failures reach expectSettled. Each early return is a distinct marker string,
    // so a failed comparison shows which stage stopped.
    if (!QTest::qWaitFor([&] { return m_session->successCount() + m_session->failureCount() >= expectSettled; }, 20000))
        return QStringLiteral("<results missing>");
    // The second argument of sendFinished is the closing message that tests compare with
    // kDoneText.
    return finished.first().at(1).toString();
}

void TestGateway::loginOutcomes()
{
    auto out = connectAs(*m_session, QStringLiteral("demo"), QStringLiteral("wrong"));
    QVERIFY(!out.connected);
    QVERIFY(out.message.isEmpty()); // a wrong password is only logged
    QCOMPARE(m_log.last(), QStringLiteral("로그인   : (XR)잘못된 비밀번호(BIND)"));
    // An unknown user logs its own line, and the session stays disconnected after both refusals.
    out = connectAs(*m_session, QStringLiteral("nobody"), QStringLiteral("x"));
    QCOMPARE(m_log.last(), QStringLiteral("로그인   : (XR)등록안된 ID(BIND)"));
    QVERIFY(!m_session->isConnected());

    m_log.clear();
    connectDemo();
    QCOMPARE(m_log, (QStringList{QStringLiteral("로그인   : (XR)성공"), QStringLiteral("  크로샷번호   = 0505000001"),
                                 QStringLiteral("  발송용이름   = 탐보상점"), QStringLiteral("  핸드폰번호   = 01012345678"),
                                 QStringLiteral("  크로샷번호   = 0505000001"), QStringLiteral("  결제방법      = 23"),
                                 QStringLiteral("  현재잔액      = 100000")}));
    QCOMPARE(m_session->accountNumber(), QStringLiteral("0505000001"));
    // The peer recorded the configured domain with the sign-in.
    QCOMPARE(m_peer->binds().last().toObject().value("domain").toString(), QStringLiteral("xroshot.local"));

    // A payment method that does not allow sending.
    m_session->disconnectGate();
    // A user whose payment setting the session accepts for sign-in but not for sending; the values
    // go to the peer as they are.
    QJsonObject user{{"password", "pw"}, {"number", "0505000002"}, {"name", "가게"}, {"mobile", "01000000000"},
                     {"state", 2}, {"pay", 22}, {"balance", 0}};
    m_peer->setScenario({{"users", QJsonObject{{"shop", user}}}});
    out = connectAs(*m_session, QStringLiteral("shop"), QStringLiteral("pw"));
    QVERIFY(out.connected);
    QVERIFY(!out.sendAllowed);
    QCOMPARE(out.message, QStringLiteral("전화요금 합산 청구 등록 후 이용하세요"));
}

void TestGateway::certificateIsVerified()
{
    // Without the test's CA the peer's certificate is not trusted: no login.
    GatewaySettings s = m_peer->settings();
    s.caFile.clear();
    HttpsMsgGate gate(s);
    XroshotSession session(gate, nullptr);
    auto out = connectAs(session, QStringLiteral("demo"), QStringLiteral("demo"));
    QVERIFY(!out.connected);
    QCOMPARE(out.message, QStringLiteral("로그인 : 크로샷에 접속 에러(F)"));
    QVERIFY(m_peer->binds().isEmpty()); // the password never left

    // Nor does it over plain HTTP, whatever the settings say.
    s = m_peer->settings();
    // Same peer and CA with only the scheme changed, so this refusal comes from the scheme alone.
    s.baseAddress.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    HttpsMsgGate plain(s);
    XroshotSession plainSession(plain, nullptr);
    QCOMPARE(connectAs(plainSession, QStringLiteral("demo"), QStringLiteral("demo")).message,
             QStringLiteral("로그인 : 크로샷에 접속 에러(F)"));
    QVERIFY(m_peer->binds().isEmpty());
}

void TestGateway::batchesGoOutInOrder()
{
    connectDemo();
    QSignalSpy progress(m_session.get(), &XroshotSession::progress);
    // 250 people in batches of up to 100 give 100, 100 and 50.
    const QString msg = sendAndSettle(MsgKind::Text, people(250), 250);
    QCOMPARE(msg, XroshotSession::kDoneText);
    const QJsonArray sent = m_peer->submitted();
    QCOMPARE(acceptedCounts(sent, 1), (QList<int>{100, 100, 50}));
    QSet<QString> keys;
    // The first three records are the three accepted submits, since nothing is refused here.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = sent.at(i).toObject();
        QCOMPARE(o.value("batch").toInt(), i + 1);
        QCOMPARE(o.value("service").toString(), QStringLiteral("100000000001"));
        QCOMPARE(o.value("client").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(o.value("sms").toString(), QStringLiteral("이번 주 전 품목 10% 할인"));
        QCOMPARE(o.value("voice").toString(), QString());
        QCOMPARE(o.value("time").toString(), QStringLiteral("20260510142919"));
        keys.insert(o.value("request_key").toString());
    }
    QCOMPARE(keys.size(), 3); // a key of its own for each batch
    // Batch 3 starts at row 200, named 고객201 with number 01000000200.
    QVERIFY(sent.at(2).toObject().value("recipients").toString().startsWith(QStringLiteral("고객201:01000000200;")));
    QCOMPARE(m_session->successCount(), 250);
    QCOMPARE(m_session->failureCount(), 0);
    // The last progress report carries the batch count, 3.
    QCOMPARE(progress.last().at(0).toInt(), 3);
    QVERIFY(m_log.contains(QStringLiteral("전송결과 [3] : 성공 50명, 실패 0명, 부과요금 1,000")));
    // Every recipient stored with its result.
    const auto states = storedStates(m_env->db());
    QCOMPARE(states.size(), 250);
    QCOMPARE(QSet<QString>(states.cbegin(), states.cend()), QSet<QString>{MessageQueries::kDelivered});
}

void TestGateway::longBatchTextsSplitEarly()
{
    // 18 syllables and the number: entries of 50 bytes (1-9), 51 (10-99)
    // and 52 (100-150). Batch 1 holds 9 + 55 = 64 (3,255 bytes; one more
    // makes 3,306), batch 2 35 + 29 = 64 (3,293 bytes), batch 3 the last 22.
    connectDemo();
    // Each entry is 36 bytes of name syllables in CP949, then the index digits, a colon, an
    // 11-digit number and a semicolon: 50 bytes for indexes 1 to 9.
    sendAndSettle(MsgKind::Text, people(150, QString(18, QChar(0xAC00))), 150);
    const QJsonArray sent = m_peer->submitted();
    QCOMPARE(acceptedCounts(sent, 1), (QList<int>{64, 64, 22}));
    // Every submit the peer received, refused ones included, stays within 3,300 bytes as
    // Cp949Length counts them.
    for (const QJsonValue &v : sent)
        QVERIFY(Cp949Length(v.toObject().value("recipients").toString()) <= 3300);
    QCOMPARE(m_session->successCount(), 150);
}

void TestGateway::refusedBatchIsRetriedThenReportedAsFailed()
{
    // Batch 2 refused four times: given up, its 100 people failed; batch 3
    // still goes out. Batch 3 refused three times: the fourth try goes.
    m_peer->setScenario({{"refuse", QJsonObject{{"1:2", 4}, {"1:3", 3}}}});
    connectDemo();
    const QString msg = sendAndSettle(MsgKind::Text, people(250), 250);
    QVERIFY(msg != XroshotSession::kDoneText);
    QVERIFY(!msg.contains(QStringLiteral("완료")));
    QVERIFY(msg.contains(QStringLiteral("100명")));
    const QJsonArray sent = m_peer->submitted();
    // Batch 1 once, batch 2 four refused tries, and batch 3 three refused tries plus one accepted.
    QCOMPARE(sent.size(), 1 + 4 + 4);
    QCOMPARE(acceptedCounts(sent, 1), (QList<int>{100, 50}));
    // Every try of a batch carries the same key.
    QCOMPARE(sent.at(1).toObject().value("request_key"), sent.at(4).toObject().value("request_key"));
    QCOMPARE(m_session->successCount(), 150);
    QCOMPARE(m_session->failureCount(), 100);
    QCOMPARE(m_session->failures().size(), 100);
    // Failures keep row order: the first person of batch 2 is row 100.
    QCOMPARE(m_session->failures().first(), QStringLiteral("고객101:01000000100"));
    QCOMPARE(m_log.count(QStringLiteral("발송 [2] : 크로샷 데이타 전송 에러(F)")), 4);
    QCOMPARE(m_log.count(QStringLiteral("발송 [3] : 크로샷 데이타 전송 에러(F)")), 3);
    // Only the 150 people of batches 1 and 3 are charged.
    QCOMPARE(m_peer->charged().size(), 150);
}

void TestGateway::deliveryResultsFillTheLists()
{
    // Batch 1 fails as a whole (no money), one number of batch 2 alone.
    m_peer->setScenario({{"results", QJsonObject{{"1:1", 7}}}, {"fail_numbers", QJsonArray{"01000000120"}}});
    connectDemo();
    QSignalSpy failures(m_session.get(), &XroshotSession::failuresAdded);
    // 130 people: all 100 of batch 1 fail and batch 2 of 30 loses one, leaving 29 successes and
    // 101 failures.
    sendAndSettle(MsgKind::Text, people(130), 130);
    QCOMPARE(m_session->successCount(), 29);
    QCOMPARE(m_session->failureCount(), 101);
    QCOMPARE(m_session->failures().size(), 101);
    // Number 01000000120 is row 120, named 고객121.
    QVERIFY(m_session->failures().contains(QStringLiteral("고객121:01000000120")));
    QVERIFY(m_log.contains(QStringLiteral("전송결과 [1] : 성공 0명, 실패 100명, 부과요금 0")));
    const auto states = storedStates(m_env->db());
    QCOMPARE(states.value(QStringLiteral("01000000120")), MessageQueries::kFailed);
    QCOMPARE(states.value(QStringLiteral("01000000121")), MessageQueries::kDelivered);
}

void TestGateway::troubleChargesOnce_data()
{
    // submitsAtLeast counts what 150 people in batches of 100 and 50 need. That is 2 clean
    // submits, 4 when each batch is tried twice, 3 when only batch 2 repeats after signing in
    // again, and 2 when only the results go wrong.
    QTest::addColumn<QJsonObject>("scenario");
    QTest::addColumn<int>("submitsAtLeast");
    // The client waits 700 ms for an answer; the late ones come after 1.5 s.
    QTest::newRow("every submit answers late")
        << QJsonObject{{"late", QJsonObject{{"1:1", 1}, {"1:2", 1}}}} << 4;
    QTest::newRow("answers dropped") << QJsonObject{{"drop", QJsonObject{{"1:1", 1}, {"1:2", 1}}}} << 4;
    QTest::newRow("500 then 200") << QJsonObject{{"error500", QJsonObject{{"1:1", 1}, {"1:2", 1}}}} << 4;
    QTest::newRow("401 once, signed in again") << QJsonObject{{"unauthorized", QJsonObject{{"1:2", 1}}}} << 3;
    QTest::newRow("results late") << QJsonObject{{"results_late", 3}} << 2;
    QTest::newRow("results dropped") << QJsonObject{{"results_drop", 3}} << 2;
    QTest::newRow("results slow") << QJsonObject{{"result_delay_ms", 1500}} << 2;
}

void TestGateway::troubleChargesOnce()
{
    QFETCH(QJsonObject, scenario);
    QFETCH(int, submitsAtLeast);
    m_peer->setScenario(scenario);
    // This timeout is what makes the 1.5 s answers count as lost.
    m_gate->setTimeout(700);
    connectDemo();
    const QString msg = sendAndSettle(MsgKind::Text, people(150), 150);
    QCOMPARE(msg, XroshotSession::kDoneText);
    QVERIFY(m_peer->submitted().size() >= submitsAtLeast);
    if (scenario.contains(QStringLiteral("unauthorized")))
        QCOMPARE(m_peer->binds().size(), 2); // signed in again once
    // Charged once each, whatever the network did; counted once each.
    const QStringList charged = m_peer->charged();
    QCOMPARE(charged.size(), 150);
    // A number charged twice would make the set smaller than the list.
    QCOMPARE(QSet<QString>(charged.cbegin(), charged.cend()).size(), 150);
    QCOMPARE(m_session->successCount(), 150);
    QCOMPARE(m_session->failureCount(), 0);
    // No result look-up is left outstanding once every number has settled.
    QVERIFY(!m_session->resultsPending());
    const auto states = storedStates(m_env->db());
    QCOMPARE(states.size(), 150);
    QCOMPARE(QSet<QString>(states.cbegin(), states.cend()), QSet<QString>{MessageQueries::kDelivered});
}

void TestGateway::secondRefusalStops_data()
{
    QTest::addColumn<QJsonObject>("scenario");
    QTest::addColumn<int>("charged");
    // One batch of 50. When refused at submit, nothing is charged; when refused at results, the
    // submit went through, so all 50 are charged.
    QTest::newRow("submit") << QJsonObject{{"unauthorized", QJsonObject{{"1:1", 2}}}} << 0;
    QTest::newRow("results") << QJsonObject{{"results_unauthorized", 2}} << 50;
}

void TestGateway::secondRefusalStops()
{
    QFETCH(QJsonObject, scenario);
    QFETCH(int, charged);
    m_peer->setScenario(scenario);
    connectDemo();
    QSignalSpy stopped(m_session.get(), &XroshotSession::stopped);
    // Started directly, because this test waits for stopped rather than for results.
    m_session->startSend(MsgKind::Text, form(MsgKind::Text), QStringLiteral("20260510142919"),
                         BuildSendBatches(people(50), MsgKind::Text, true).batches, 0);
    QVERIFY(stopped.wait(10000));
    QVERIFY(stopped.first().at(0).toString().contains(QStringLiteral("인증을 거부")));
    QCOMPARE(m_peer->binds().size(), 2); // signed in again once, no more
    QVERIFY(m_log.contains(QStringLiteral("다시 로그인합니다.")));
    QVERIFY(std::any_of(m_log.cbegin(), m_log.cend(), [](const QString &l) { return l.contains(QStringLiteral("멈췄습니다")); }));
    QCOMPARE(m_peer->charged().size(), charged);
    // Nothing more is asked: no look-up runs that could sign in again.
    QVERIFY(!m_session->isLookingUp());
    QVERIFY(!m_session->isSending());
    QCOMPARE(m_peer->binds().size(), 2);
}

void TestGateway::resultsOutliveTheSession()
{
    // Results come 1.5 s after the submit; the screen closes before.
    m_peer->setScenario({{"result_delay_ms", 1500}});
    connectDemo();
    QSignalSpy finished(m_session.get(), &XroshotSession::sendFinished);
    m_session->startSend(MsgKind::Text, form(MsgKind::Text), QStringLiteral("20260510142919"),
                         BuildSendBatches(people(120), MsgKind::Text, true).batches, 0);
    QVERIFY(finished.wait(10000));
    // Destroying the session right after sendFinished leaves all 120 stored as kAccepted, with
    // their results still to come.
    m_session.reset();
    auto states = storedStates(m_env->db());
    QCOMPARE(states.size(), 120);
    QCOMPARE(QSet<QString>(states.cbegin(), states.cend()), QSet<QString>{MessageQueries::kAccepted});

    // As after a restart: a new session reads what is open and asks again.
    XroshotSession again(*m_gate, &m_env->db());
    again.setPollInterval(50);
    QSignalSpy settled(&again, &XroshotSession::resultsSettled);
    // 120 people make two batches, 100 and 20, so two stored sends are open.
    QCOMPARE(again.resumeStored(), 2);
    connectDemo(&again);
    QVERIFY(settled.wait(10000));
    states = storedStates(m_env->db());
    QCOMPARE(QSet<QString>(states.cbegin(), states.cend()), QSet<QString>{MessageQueries::kDelivered});
    // Asking again after the restart charges no one twice.
    QCOMPARE(m_peer->charged().size(), 120);
    QCOMPARE(again.resumeStored(), 0); // nothing open any more
}

void TestGateway::stopAnswersAtOnce()
{
    // Each submit answers after 1.5 s; "중지" during the first one requests
    // nothing more, and what was under way still counts.
    m_peer->setScenario({{"late", QJsonObject{{"1:1", 1}, {"1:2", 1}, {"1:3", 1}}}, {"late_ms", 1500}});
    connectDemo();
    QSignalSpy finished(m_session.get(), &XroshotSession::sendFinished);
    // 300 people make three batches of 100, each answered late.
    m_session->startSend(MsgKind::Text, form(MsgKind::Text), QStringLiteral("20260510142919"),
                         BuildSendBatches(people(300), MsgKind::Text, true).batches, 0);
    // Waiting until the peer holds the first submit places the stop while that submit's answer is
    // still pending.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->submitted().size() == 1, 5000);
    QElapsedTimer t;
    t.start();
    m_session->stopSend();
    // stopSend must return within 100 ms, without waiting for the pending answer.
    QVERIFY(t.elapsed() < 100);
    QVERIFY(!m_session->isSending());
    QVERIFY(finished.wait(10000));
    // The batch already submitted still settles: its 100 people succeed.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->successCount(), 100, 10000);
    QCOMPARE(m_peer->submitted().size(), 1);
    QCOMPARE(m_peer->charged().size(), 100);
    const auto states = storedStates(m_env->db());
    QCOMPARE(states.size(), 300);
    // The two batches never sent are stored for their 200 people as kFailed.
    QCOMPARE(states.values().count(MessageQueries::kFailed), 200); // recorded as not sent
}

QTEST_MAIN(TestGateway)
#include "tst_gateway.moc"
