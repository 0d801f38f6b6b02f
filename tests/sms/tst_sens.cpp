#include "SensPeer.h"
#include "common/Clock.h"
#include "data/MessageQueries.h"
#include "sms/SensGate.h"
#include "sms/XroshotSession.h"
#include "support/TestEnv.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QtTest>

namespace {
QList<RecipientRow> people(int n)
{
    QList<RecipientRow> rows;
    for (int i = 0; i < n; ++i) {
        RecipientRow r;
        r.name = QStringLiteral("고객%1").arg(i + 1);
        r.mobile = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
        rows << r;
    }
    return rows;
}

SendForm form(const QString &content)
{
    SendForm f;
    f.subject = QStringLiteral("연말 감사 행사");
    f.callbackNumber = QStringLiteral("0212345678");
    f.content = content;
    f.textLimit = SensGate::LmsBytes;
    return f;
}

// The HMAC the service computes, by Python's own hmac module.
QByteArray pythonSignature(const QByteArray &secret, const QByteArray &message)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import base64,hashlib,hmac,sys\n"
                                                  "k=sys.argv[1].encode();m=sys.stdin.buffer.read()\n"
                                                  "print(base64.b64encode(hmac.new(k,m,hashlib.sha256).digest()).decode())"),
             QString::fromUtf8(secret)});
    p.write(message);
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed();
}
} // namespace

// The SENS provider against its local peer, written from the published
// reference: signature, clock, body limits, look-ups, lost answers.
class TestSens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void signatureMatchesPythonHmac();
    void peerRefuses_data();
    void peerRefuses();
    void peerChecksBodyLimits_data();
    void peerChecksBodyLimits();
    void twoRecipientLmsAndLookup();
    void lostAnswerIsLookedUpNotResent_data();
    void lostAnswerIsLookedUpNotResent();

private:
    int rawPost(const QByteArray &body, const QByteArray &secret, qint64 timestamp);
    std::unique_ptr<SensPeer> m_peer;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<SensGate> m_gate;
    std::unique_ptr<XroshotSession> m_session;
    QStringList m_log;
};

void TestSens::initTestCase()
{
    m_peer = std::make_unique<SensPeer>();
    QVERIFY2(m_peer->started(), qPrintable(m_peer->error()));
}

void TestSens::init()
{
    m_peer->setScenario({});
    m_env = std::make_unique<TestEnv>();
    m_gate = std::make_unique<SensGate>(m_peer->settings());
    m_gate->setLookupGrace(300);
    m_session = std::make_unique<XroshotSession>(*m_gate, &m_env->db());
    m_session->setPollInterval(100);
    m_session->setAcceptWait(10);
    m_log.clear();
    connect(m_session.get(), &XroshotSession::logLine, this, [this](const QString &l) { m_log << l; });
    QSignalSpy done(m_session.get(), &XroshotSession::connectFinished);
    m_session->connectGate(QString(), QString());
    QVERIFY(done.wait(5000));
    QVERIFY(m_session->sendAllowed());
}

void TestSens::cleanup()
{
    Clock::clearFixed();
    m_session.reset();
    m_gate.reset();
    m_env.reset();
}

void TestSens::signatureMatchesPythonHmac()
{
    const QByteArray url = "/sms/v2/services/ncp:sms:kr:100000000001:tamvo/messages?requestId=RSSA-1";
    const QByteArray ts = "1765962000000", key = "AKtamvoTEST0001", secret = "sk-tamvo-test-secret-0001";
    const QByteArray mine = SensGate::signature("GET", url, ts, key, secret);
    QCOMPARE(mine, pythonSignature(secret, "GET " + url + "\n" + ts + "\n" + key));
    QCOMPARE(mine.size(), 44); // 32 bytes in base64
    QVERIFY(mine != SensGate::signature("POST", url, ts, key, secret));
}

int TestSens::rawPost(const QByteArray &body, const QByteArray &secret, qint64 timestamp)
{
    const SensSettings s = m_peer->settings();
    const QByteArray path = "/sms/v2/services/" + s.serviceId.toUtf8() + "/messages";
    QNetworkRequest req(QUrl(s.baseAddress + QString::fromUtf8(path)));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(s.caFile));
    req.setSslConfiguration(ssl);
    const QByteArray ts = QByteArray::number(timestamp);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    req.setRawHeader("x-ncp-apigw-timestamp", ts);
    req.setRawHeader("x-ncp-iam-access-key", s.accessKey.toUtf8());
    req.setRawHeader("x-ncp-apigw-signature-v2", SensGate::signature("POST", path, ts, s.accessKey.toUtf8(), secret));
    QNetworkAccessManager nam;
    QNetworkReply *r = nam.post(req, body);
    QSignalSpy done(r, &QNetworkReply::finished);
    done.wait(10000);
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete r;
    return status;
}

void TestSens::peerRefuses_data()
{
    QTest::addColumn<QByteArray>("secret");
    QTest::addColumn<qint64>("skewMs");
    QTest::addColumn<int>("status");
    QTest::newRow("right keys, now") << SensPeer::kSecretKey.toUtf8() << qint64(0) << 202;
    QTest::newRow("bad signature") << QByteArray("not-the-secret") << qint64(0) << 401;
    QTest::newRow("four minutes old") << SensPeer::kSecretKey.toUtf8() << qint64(-4 * 60000) << 202;
    QTest::newRow("six minutes old") << SensPeer::kSecretKey.toUtf8() << qint64(-6 * 60000) << 401;
    QTest::newRow("six minutes ahead") << SensPeer::kSecretKey.toUtf8() << qint64(6 * 60000) << 401;
}

void TestSens::peerRefuses()
{
    QFETCH(QByteArray, secret);
    QFETCH(qint64, skewMs);
    QFETCH(int, status);
    const QByteArray body = R"({"type":"SMS","from":"0212345678","content":"안녕하세요","messages":[{"to":"01000000001"}]})";
    QCOMPARE(rawPost(body, secret, QDateTime::currentMSecsSinceEpoch() + skewMs), status);

    // Our client with the same trouble: refused, and nothing was sent.
    if (status == 202)
        return;
    SensSettings s = m_peer->settings();
    s.secretKey = QString::fromUtf8(secret);
    SensGate gate(s);
    Clock::setFixed(QDateTime::currentDateTime().addMSecs(skewMs));
    XroshotSession session(gate, nullptr);
    session.setAcceptWait(0);
    QSignalSpy c(&session, &XroshotSession::connectFinished);
    session.connectGate(QString(), QString());
    QVERIFY(c.wait(5000));
    QSignalSpy stopped(&session, &XroshotSession::stopped);
    session.startSend(MsgKind::Text, form(QStringLiteral("안녕하세요")), QStringLiteral("20261217120000"),
                      BuildSendBatches(people(2), MsgKind::Text, true).batches, 0);
    QVERIFY(stopped.wait(10000));
    const QString why = stopped.first().at(0).toString();
    QVERIFY2(why.contains(QStringLiteral("인증키를 거부")) && why.contains(QStringLiteral("시계")), qPrintable(why));
    QCOMPARE(session.failureCount(), 2);
    Clock::clearFixed();
    QCOMPARE(m_peer->state().value("charged").toArray().size(), 0);
}

void TestSens::peerChecksBodyLimits_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const QByteArray to = R"("messages":[{"to":"01000000001"}])";
    QTest::newRow("SMS of 90 bytes") << QByteArray(R"({"type":"SMS","from":"0212345678","content":")" + QByteArray(90, 'a') + "\"," + to + "}") << 202;
    QTest::newRow("SMS of 91 bytes") << QByteArray(R"({"type":"SMS","from":"0212345678","content":")" + QByteArray(91, 'a') + "\"," + to + "}") << 400;
    QTest::newRow("LMS of 2001 bytes") << QByteArray(R"({"type":"LMS","from":"0212345678","content":")" + QByteArray(2001, 'a') + "\"," + to + "}") << 400;
    QTest::newRow("subject of 41 bytes") << QByteArray(R"({"type":"LMS","from":"0212345678","subject":")" + QByteArray(41, 'a') + R"(","content":"a",)" + to + "}") << 400;
    QTest::newRow("unregistered sender") << QByteArray(R"({"type":"SMS","from":"0299999999","content":"a",)" + to + "}") << 400;
    QByteArray many = R"({"type":"SMS","from":"0212345678","content":"a","messages":[)";
    for (int i = 0; i < 101; ++i)
        many += (i ? "," : "") + QByteArray(R"({"to":"0100000)") + QByteArray::number(1000 + i) + "\"}";
    QTest::newRow("101 messages") << QByteArray(many + "]}") << 400;
    QTest::newRow("character outside EUC-KR") << QByteArray(R"({"type":"SMS","from":"0212345678","content":"똠",)" + to + "}") << 400;
}

void TestSens::peerChecksBodyLimits()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QCOMPARE(rawPost(body, SensPeer::kSecretKey.toUtf8(), QDateTime::currentMSecsSinceEpoch()), status);
}

void TestSens::twoRecipientLmsAndLookup()
{
    // Over 90 bytes: an LMS with its subject; an advertisement says so.
    const QString text = QStringLiteral("(광고)탐보상점 02-555-1234\n") + QString(50, QChar(0xAC00)) +
                         QStringLiteral("\n무료수신거부 080-123-4567");
    m_peer->setScenario({{"result_delay_ms", 600}, {"fail_numbers", QJsonArray{"01000000001"}}});
    QSignalSpy finished(m_session.get(), &XroshotSession::sendFinished);
    QSignalSpy settled(m_session.get(), &XroshotSession::resultsSettled);
    QVERIFY(m_session->startSend(MsgKind::Text, form(text), QStringLiteral("20261217120000"),
                                 BuildSendBatches(people(2), MsgKind::Text, true).batches, 0, true));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().at(1).toString(), XroshotSession::kDoneText);
    QVERIFY(settled.wait(10000));
    const QJsonObject st = m_peer->state();
    const QJsonObject body = st.value("received").toArray().at(0).toObject().value("body").toObject();
    QCOMPARE(body.value("type").toString(), QStringLiteral("LMS"));
    QCOMPARE(body.value("contentType").toString(), QStringLiteral("AD"));
    QCOMPARE(body.value("subject").toString(), QStringLiteral("연말 감사 행사"));
    QCOMPARE(body.value("content").toString(), text);
    QCOMPARE(body.value("messages").toArray().size(), 2);
    QCOMPARE(st.value("charged").toArray().size(), 2);
    // Looked up by the request id the service gave, per message.
    QCOMPARE(m_session->successCount(), 1);
    QCOMPARE(m_session->failureCount(), 1);
    QCOMPARE(m_session->failures(), QStringList{QStringLiteral("고객2:01000000001")});
    QVERIFY(MessageQueries(m_env->db()).openRows(QStringLiteral("sens")).isEmpty()); // nothing open any more
    QSqlQuery q = m_env->db().exec(QStringLiteral("SELECT \"ProviderId\", \"State\", \"Note\" FROM \"MsgResult\" ORDER BY \"Number\""));
    QVERIFY(q.next());
    const QString requestId = q.value(0).toString();
    QCOMPARE(requestId, st.value("requests").toArray().at(0).toObject().value("requestId").toString());
    QCOMPARE(q.value(1).toString(), MessageQueries::kDelivered);
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), MessageQueries::kFailed);
    QCOMPARE(q.value(2).toString(), QStringLiteral("전송 실패"));
}

void TestSens::lostAnswerIsLookedUpNotResent_data()
{
    QTest::addColumn<QJsonObject>("scenario");
    QTest::addColumn<int>("charged");
    QTest::addColumn<int>("success");
    // Taken, but the answer never came: found by the look-up.
    QTest::newRow("answer dropped") << QJsonObject{{"drop_submit", 1}} << 2 << 2;
    QTest::newRow("answer late") << QJsonObject{{"late_submit_ms", 1500}} << 2 << 2;
    // Not taken: the look-up finds nothing and says so.
    QTest::newRow("500, not taken") << QJsonObject{{"error_submit", 1}} << 0 << 0;
    QTest::newRow("cut before taken") << QJsonObject{{"drop_before", 1}} << 0 << 0;
}

void TestSens::lostAnswerIsLookedUpNotResent()
{
    QFETCH(QJsonObject, scenario);
    QFETCH(int, charged);
    QFETCH(int, success);
    m_peer->setScenario(scenario);
    m_gate->setTimeout(700);
    QSignalSpy finished(m_session.get(), &XroshotSession::sendFinished);
    QSignalSpy settled(m_session.get(), &XroshotSession::resultsSettled);
    QVERIFY(m_session->startSend(MsgKind::Text, form(QStringLiteral("내일 휴무입니다")), QStringLiteral("20261217120000"),
                                 BuildSendBatches(people(2), MsgKind::Text, true).batches, 0));
    QVERIFY(finished.wait(10000));
    const QString msg = finished.first().at(1).toString();
    QVERIFY2(msg.contains(XroshotSession::kCheckText) && msg.contains(QStringLiteral("2명")), qPrintable(msg));
    QCOMPARE(m_session->uncertainCount(), 2);
    QVERIFY(settled.wait(15000));
    // Sent once at most: never a second submit.
    const QJsonObject st = m_peer->state();
    QCOMPARE(st.value("received").toArray().size(), 1);
    QCOMPARE(st.value("charged").toArray().size(), charged);
    QCOMPARE(m_session->successCount(), success);
    QCOMPARE(m_session->failureCount(), 2 - success);
    if (success == 0)
        QVERIFY(m_log.last().contains(QStringLiteral("접수된 기록이 없습니다")));
    else
        QVERIFY(std::any_of(m_log.cbegin(), m_log.cend(), [](const QString &l) { return l.contains(QStringLiteral("접수된 것을 확인")); }));
}

QTEST_MAIN(TestSens)
#include "tst_sens.moc"
