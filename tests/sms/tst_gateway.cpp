#include "GatewayPeer.h"
#include "common/Cp949.h"
#include "sms/HttpsMsgGate.h"
#include "sms/XroshotSession.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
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

QList<int> acceptedCounts(const QJsonArray &submitted, int kind)
{
    QList<int> r;
    for (const QJsonValue &v : submitted) {
        const QJsonObject o = v.toObject();
        if (o.value("kind").toInt() == kind && !o.value("refused").toBool())
            r << o.value("count").toInt();
    }
    return r;
}
} // namespace

// One connection to the local peer; each case sets its scenario first.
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
    void callbackResultsFillTheLists();
    void textAndVoiceKeepTheirOwnBatches();
    void callbackFromAnotherThread();

private:
    void connectDemo();
    // Sends and waits until every batch has its result (or the time is up).
    QString sendAndSettle(MsgKind kind, const QList<RecipientRow> &rows, int expectSettled);

    std::unique_ptr<GatewayPeer> m_peer;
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
    m_peer->setScenario({});
    m_gate = std::make_unique<HttpsMsgGate>(m_peer->settings());
    m_gate->setPollInterval(50);
    m_session = std::make_unique<XroshotSession>(*m_gate, m_peer->settings());
    m_session->setAcceptWait(10);
    m_log.clear();
    connect(m_session.get(), &XroshotSession::logLine, this, [this](const QString &l) { m_log << l; });
}

void TestGateway::cleanup()
{
    m_session.reset();
    m_gate.reset();
}

void TestGateway::connectDemo()
{
    const auto out = m_session->connectGate(QStringLiteral("demo"), QStringLiteral("demo"));
    QVERIFY(out.connected);
    QVERIFY(out.sendAllowed);
}

QString TestGateway::sendAndSettle(MsgKind kind, const QList<RecipientRow> &rows, int expectSettled)
{
    const SendBatches b = BuildSendBatches(rows, kind, true);
    QSignalSpy finished(m_session.get(), &XroshotSession::sendFinished);
    m_session->startSend(kind, form(kind), QStringLiteral("20260510142919"), b.batches, 0);
    if (!finished.wait(20000))
        return QStringLiteral("<not finished>");
    if (!QTest::qWaitFor([&] { return m_session->successCount() + m_session->failureCount() >= expectSettled; }, 10000))
        return QStringLiteral("<results missing>");
    return finished.first().at(1).toString();
}

void TestGateway::loginOutcomes()
{
    auto out = m_session->connectGate(QStringLiteral("demo"), QStringLiteral("wrong"));
    QVERIFY(!out.connected);
    QVERIFY(out.message.isEmpty()); // a wrong password is only logged
    QCOMPARE(m_log.last(), QStringLiteral("로그인   : (XR)잘못된 비밀번호(BIND)"));
    out = m_session->connectGate(QStringLiteral("nobody"), QStringLiteral("x"));
    QCOMPARE(m_log.last(), QStringLiteral("로그인   : (XR)등록안된 ID(BIND)"));
    QVERIFY(!m_session->isConnected());

    m_log.clear();
    connectDemo();
    QCOMPARE(m_log, (QStringList{QStringLiteral("로그인   : (XR)성공"), QStringLiteral("  크로샷번호   = 0505000001"),
                                 QStringLiteral("  발송용이름   = 탐보상점"), QStringLiteral("  핸드폰번호   = 01012345678"),
                                 QStringLiteral("  크로샷번호   = 0505000001"), QStringLiteral("  결제방법      = 23"),
                                 QStringLiteral("  현재잔액      = 100000")}));
    QCOMPARE(m_session->xroshotNumber(), QStringLiteral("0505000001"));
    QCOMPARE(m_peer->binds().last().toObject().value("domain").toString(), QStringLiteral("xroshot.local"));

    // A payment method that does not allow sending.
    m_session->disconnectGate();
    QJsonObject user{{"password", "pw"}, {"number", "0505000002"}, {"name", "가게"}, {"mobile", "01000000000"},
                     {"state", 2}, {"pay", 22}, {"balance", 0}};
    m_peer->setScenario({{"users", QJsonObject{{"shop", user}}}});
    out = m_session->connectGate(QStringLiteral("shop"), QStringLiteral("pw"));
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
    XroshotSession session(gate, s);
    const auto out = session.connectGate(QStringLiteral("demo"), QStringLiteral("demo"));
    QVERIFY(!out.connected);
    QCOMPARE(out.message, QStringLiteral("로그인 : 크로샷에 접속 에러(F)"));
    QVERIFY(m_peer->binds().isEmpty()); // the password never left
}

void TestGateway::batchesGoOutInOrder()
{
    connectDemo();
    QSignalSpy progress(m_session.get(), &XroshotSession::progress);
    const QString msg = sendAndSettle(MsgKind::Text, people(250), 250);
    QCOMPARE(msg, XroshotSession::kDoneText);
    const QJsonArray sent = m_peer->submitted();
    QCOMPARE(acceptedCounts(sent, 1), (QList<int>{100, 100, 50}));
    for (int i = 0; i < 3; ++i) {
        const QJsonObject o = sent.at(i).toObject();
        QCOMPARE(o.value("batch").toInt(), i + 1);
        QCOMPARE(o.value("service").toString(), QStringLiteral("100000000001"));
        QCOMPARE(o.value("client").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(o.value("sms").toString(), QStringLiteral("이번 주 전 품목 10% 할인"));
        QCOMPARE(o.value("voice").toString(), QString());
        QCOMPARE(o.value("time").toString(), QStringLiteral("20260510142919"));
    }
    QVERIFY(sent.at(2).toObject().value("recipients").toString().startsWith(QStringLiteral("고객201:01000000200;")));
    QCOMPARE(m_session->successCount(), 250);
    QCOMPARE(m_session->failureCount(), 0);
    QCOMPARE(progress.last().at(0).toInt(), 3);
    QVERIFY(m_log.contains(QStringLiteral("  발송회차 = 003  부과요금 = 1,000")));
}

void TestGateway::longBatchTextsSplitEarly()
{
    // 18 syllables and the number: entries of 50 bytes (1-9), 51 (10-99)
    // and 52 (100-150). Batch 1 holds 9 + 55 = 64 (3,255 bytes; one more
    // makes 3,306), batch 2 35 + 29 = 64 (3,293 bytes), batch 3 the last 22.
    connectDemo();
    sendAndSettle(MsgKind::Text, people(150, QString(18, QChar(0xAC00))), 150);
    const QJsonArray sent = m_peer->submitted();
    QCOMPARE(acceptedCounts(sent, 1), (QList<int>{64, 64, 22}));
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
    QCOMPARE(sent.size(), 1 + 4 + 4);
    QCOMPARE(acceptedCounts(sent, 1), (QList<int>{100, 50}));
    QCOMPARE(m_session->successCount(), 150);
    QCOMPARE(m_session->failureCount(), 100);
    QCOMPARE(m_session->failures().size(), 100);
    QCOMPARE(m_session->failures().first(), QStringLiteral("고객101:01000000100"));
    QCOMPARE(m_log.count(QStringLiteral("발송 [2] : 크로샷 데이타 전송 에러(F)")), 4);
    QCOMPARE(m_log.count(QStringLiteral("발송 [3] : 크로샷 데이타 전송 에러(F)")), 3);
}

void TestGateway::callbackResultsFillTheLists()
{
    m_peer->setScenario({{"results", QJsonObject{{"1:1", 7}}}});
    connectDemo();
    QSignalSpy failures(m_session.get(), &XroshotSession::failuresAdded);
    sendAndSettle(MsgKind::Text, people(130), 130);
    QCOMPARE(m_session->successCount(), 30);
    QCOMPARE(m_session->failureCount(), 100);
    QCOMPARE(failures.size(), 1);
    QVERIFY(m_log.contains(QStringLiteral("전송결과 : (XR)크로샷 머니 부족")));

    // A second report for a settled batch and a batch that names none are
    // only logged.
    m_log.clear();
    m_peer->pushResult(1, 2, 0, 600);
    m_peer->pushResult(1, 200, 0);
    m_peer->pushResult(1, 0, 6);
    QTRY_COMPARE_WITH_TIMEOUT(m_log.count(), 3, 5000);
    QCOMPARE(m_session->successCount(), 30);
    QCOMPARE(m_session->failureCount(), 100);
    QCOMPARE(m_log.last(), QStringLiteral("전송결과 : (XR)데이타 오류 혹은 일반적인 실패"));
}

void TestGateway::textAndVoiceKeepTheirOwnBatches()
{
    connectDemo();
    QList<RecipientRow> rows = people(3);
    sendAndSettle(MsgKind::Text, rows, 3);
    // The voice send's batch 1 is reported failed, and a late result for the
    // text batch 1 arrives meanwhile: the failure list gets the voice batch.
    m_peer->setScenario({{"results", QJsonObject{{"2:1", 3}}}});
    const auto out = m_session->connectGate(QStringLiteral("demo"), QStringLiteral("demo"));
    QVERIFY(out.sendAllowed);
    m_peer->pushResult(1, 1, 5);
    sendAndSettle(MsgKind::Voice, rows, 3);
    QCOMPARE(m_session->failures(), (QStringList{QStringLiteral("고객1:0200000000"), QStringLiteral("고객2:0200000001"),
                                                 QStringLiteral("고객3:0200000002")}));
    const QJsonObject voice = m_peer->submitted().last().toObject();
    QCOMPARE(voice.value("kind").toInt(), 2);
    QCOMPARE(voice.value("voice").toString(), QStringLiteral("이번 주 전 품목 10% 할인"));
    QCOMPARE(voice.value("sms").toString(), QString());
}

namespace {
// Accepts everything; keeps the callback for the test to call from elsewhere.
class MemoryGate : public MsgGate
{
public:
    XResultCallback callback = nullptr;
    int fn_x_bind(int, const char *, const char *, const char *, int, XResultCallback cb, int, int, int *result) override
    {
        callback = cb;
        *result = 0;
        return 1;
    }
    int fn_x_user_info(const char *, const char *, const char *, const char *, char *o1, char *, char *, char *,
                       int *result) override
    {
        qstrcpy(o1, "1");
        *result = 0;
        return 1;
    }
    int fn_x_money_status(const char *, const char *, const char *, const char *, int *out, int *result) override
    {
        out[0] = 2;
        out[1] = 25;
        *result = 0;
        return 1;
    }
    int fn_x_submit_2(int, int, int, const char *, const char *, const char *, const char *, int, const char *,
                      const char *, const char *, int, int, const char *, const char *, const char *, int,
                      const char *) override
    {
        return 1;
    }
    void fn_x_unbind(const char *, const char *) override {}
};
} // namespace

void TestGateway::callbackFromAnotherThread()
{
    MemoryGate gate;
    XroshotSession session(gate, m_peer->settings());
    session.setAcceptWait(0);
    QVERIFY(session.connectGate(QStringLiteral("x"), QStringLiteral("y")).sendAllowed);
    QSignalSpy finished(&session, &XroshotSession::sendFinished);
    session.startSend(MsgKind::Text, form(MsgKind::Text), QStringLiteral("20260510142919"),
                      BuildSendBatches(people(150), MsgKind::Text, true).batches, 0);
    QVERIFY(finished.wait(5000));
    QList<QThread *> updatedOn;
    connect(&session, &XroshotSession::countersChanged, this, [&] { updatedOn << QThread::currentThread(); });
    int returned[2] = {};
    QThread *t = QThread::create([&] {
        returned[0] = gate.callback(1, 0, 0, 0, 1, 0, 2000, 0);
        returned[1] = gate.callback(1, 0, 0, 5, 2, 0, 0, 0);
    });
    t->start();
    QVERIFY(t->wait(5000));
    delete t;
    QCOMPARE(returned[0], 1);
    QCOMPARE(returned[1], 1);
    QTRY_COMPARE(session.successCount() + session.failureCount(), 150);
    QCOMPARE(session.successCount(), 100);
    QCOMPARE(session.failureCount(), 50);
    // The counters changed on the screen's thread, never the caller's.
    QCOMPARE(updatedOn, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}

QTEST_MAIN(TestGateway)
#include "tst_gateway.moc"
