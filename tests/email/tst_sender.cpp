#include "AioSmtpd.h"
#include "SmtpPeer.h"

#include "email/EmailSender.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kUser = QStringLiteral("shop@shop.co.kr");
const QString kPassword = QStringLiteral("s3cret-비번");

QStringList addresses(int n, const QString &prefix = QStringLiteral("member"))
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("%1%2@mail.co.kr").arg(prefix).arg(i);
    return out;
}

// One send from start to its summary, with every signal kept.
struct Run
{
    EmailSender sender;
    SendSummary summary;
    bool done = false;
    QStringList log;
    QList<int> retries;
    QList<int> failedCodes;
    QStringList sentNow;
    QList<int> delays;
    QList<int> limits;

    Run()
    {
        QObject::connect(&sender, &EmailSender::finished, [this](const SendSummary &s) {
            summary = s;
            done = true;
        });
        QObject::connect(&sender, &EmailSender::mailSent, [this](const QString &a) { sentNow << a; });
        QObject::connect(&sender, &EmailSender::protocolMessage, [this](const QString &l) { log << l; });
        QObject::connect(&sender, &EmailSender::sessionRetry, [this](int, int r, const QString &) { retries << r; });
        QObject::connect(&sender, &EmailSender::mailFailed,
                         [this](const QString &, int code, const QString &) { failedCodes << code; });
        QObject::connect(&sender, &EmailSender::retryScheduled,
                         [this](const QString &, int, const QString &, int ms) { delays << ms; });
        QObject::connect(&sender, &EmailSender::sessionLimitLowered, [this](int n) { limits << n; });
        sender.setRetryDelays({50, 100, 200}); // the schedule's shape, without its minutes
    }
    bool start(const SmtpAccount &a, const QStringList &to, QString *error = nullptr)
    {
        MailContent c{QStringLiteral("봄 세일 안내"), QStringLiteral("<p>회원님 안녕하세요</p>"), true,
                      QStringLiteral("탐보 상회"), kUser, {}};
        return sender.start(a, c, to, error);
    }
};
} // namespace

class TstSender : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    SmtpAccount account(const SmtpPeer &peer, SmtpAccount::Security sec = SmtpAccount::Security::StartTls)
    {
        SmtpAccount a;
        a.server = QStringLiteral("127.0.0.1");
        a.port = peer.serverPort();
        a.security = sec;
        a.user = kUser;
        a.password = kPassword;
        a.caFile = peer.caFile();
        a.timeoutSeconds = 30;
        return a;
    }

    SmtpAccount account(const AioSmtpd &server, int sessions = EmailSender::kDefaultSessions)
    {
        SmtpAccount a;
        a.server = QStringLiteral("127.0.0.1");
        a.port = server.port();
        a.user = kUser;
        a.password = kPassword;
        a.caFile = server.caFile();
        a.timeoutSeconds = 60;
        a.maxSessions = sessions;
        return a;
    }

    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }

private slots:
    // 25 recipients: 25 messages of one recipient each, 20 sessions at once
    // and never more, credentials only inside TLS and never in the log.
    void twentyFiveRecipientsTwentyAtOnce()
    {
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        peer.expectUser = kUser;
        peer.expectPassword = kPassword;
        peer.holdForSessions = 20; // nothing ends until 20 are open
        peer.holdMs = 120000;
        Run run;
        const QStringList to = addresses(25);
        SmtpAccount a = account(peer);
        a.maxSessions = 20;
        QVERIFY(run.start(a, to));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);

        QCOMPARE(run.summary.sent.size(), 25);
        QVERIFY(run.summary.failed.isEmpty());
        QVERIFY(run.summary.unsent.isEmpty());
        QVERIFY(!run.summary.stopped);
        // Counted at the client's own sockets: the peer may see a closed
        // connection late and count one too many.
        QCOMPARE(run.sender.maxOpenConnections(), 20);
        QVERIFY(peer.maxOpen >= 20);
        QCOMPARE(peer.sessions.size(), 25);
        QStringList seen;
        for (const SmtpPeer::Session *s : peer.sessions) {
            QVERIFY(s->tls);
            QVERIFY(!s->authInClear);
            QCOMPARE(s->user, kUser);
            QCOMPARE(s->password, kPassword);
            QCOMPARE(s->mailFrom, QStringLiteral("<%1>").arg(kUser));
            QCOMPARE(s->rcpts.size(), 1);
            QVERIFY(s->delivered);
            QVERIFY(s->data.contains("To: <" + s->rcpts.first().toLatin1() + ">\r\n"));
            seen << s->rcpts.first();
        }
        seen.sort();
        QStringList expected = to;
        expected.sort();
        QCOMPARE(seen, expected);
        QVERIFY(!run.log.isEmpty());
        const QByteArray b64 = kPassword.toUtf8().toBase64();
        for (const QString &l : run.log)
            QVERIFY2(!l.contains(kPassword) && !l.contains(QString::fromLatin1(b64)) &&
                         !l.contains(QStringLiteral("AUTH PLAIN A")),
                     qPrintable(l));
    }

    // A refused address and a dropped connection land among the failures
    // with their codes; the others are sent.
    void refusedAndDroppedAreFailures()
    {
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        peer.reject << QStringLiteral("nobody@mail.co.kr");
        peer.drop << QStringLiteral("cut@mail.co.kr");
        Run run;
        QStringList to = addresses(4);
        to.insert(1, QStringLiteral("nobody@mail.co.kr"));
        to.insert(3, QStringLiteral("cut@mail.co.kr"));
        QVERIFY(run.start(account(peer), to));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
        QCOMPARE(run.summary.sent.size(), 4);
        QCOMPARE(run.summary.failedAddresses.size(), 2);
        QVERIFY(run.summary.unsent.isEmpty());
        QString refused, dropped;
        for (const QString &f : run.summary.failed) {
            if (f.startsWith(QStringLiteral("nobody@")))
                refused = f;
            if (f.startsWith(QStringLiteral("cut@")))
                dropped = f;
        }
        QVERIFY2(refused.startsWith(QStringLiteral("nobody@mail.co.kr[550-")) && refused.endsWith(QLatin1Char(']')),
                 qPrintable(refused));
        QVERIFY2(dropped.startsWith(QStringLiteral("cut@mail.co.kr[100")), qPrintable(dropped));
        QVERIFY(run.failedCodes.contains(550));
        // Korean first, the server's words after.
        QCOMPARE(refused, QStringLiteral("nobody@mail.co.kr[550-메일 서버가 받는 사람 주소를 받지 않았습니다. - "
                                         "서버 응답: 550 5.1.1 no such user]"));
        QCOMPARE(peer.delivered().size(), 4);
        // A dropped session is not sent again: the server may already hold it.
        int cutSessions = 0;
        for (const SmtpPeer::Session *s : peer.sessions)
            cutSessions += s->mailFrom.size() && s->rcpts.isEmpty() && !s->delivered;
        QCOMPARE(cutSessions, 2);
    }

    // Without STARTTLS, or with a certificate the client does not trust,
    // nothing is sent and no credentials leave the computer.
    void neverAuthenticatesOutsideTrustedTls()
    {
        {
            SmtpPeer peer(m_dir.path());
            QVERIFY(peer.listenLocal());
            peer.offerStartTls = false;
            Run run;
            QVERIFY(run.start(account(peer), addresses(2)));
            QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
            // Korean first, the library's words after; nothing else tried.
            QVERIFY2(run.summary.fatal.startsWith(QStringLiteral("메일 서버가 암호화 연결(STARTTLS)을 지원하지 않습니다.")),
                     qPrintable(run.summary.fatal));
            QCOMPARE(run.summary.unsent.size(), 2);
            QVERIFY(run.summary.failed.isEmpty());
            QCOMPARE(peer.sessions.size(), 1);
            QVERIFY(run.summary.sent.isEmpty());
            for (const SmtpPeer::Session *s : peer.sessions) {
                QVERIFY(!s->authInClear);
                QVERIFY(s->password.isEmpty());
                QVERIFY(s->mailFrom.isEmpty());
            }
        }
        {
            SmtpPeer peer(m_dir.path());
            QVERIFY(peer.listenLocal());
            SmtpAccount a = account(peer);
            a.caFile.clear(); // the system's trust only: the peer's own certificate fails
            Run run;
            QVERIFY(run.start(a, addresses(1)));
            QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
            QVERIFY2(run.summary.fatal.startsWith(QStringLiteral("메일 서버의 인증서를 확인할 수 없습니다.")),
                     qPrintable(run.summary.fatal));
            QCOMPARE(run.summary.unsent.size(), 1);
            QCOMPARE(peer.sessions.size(), 1);
            QVERIFY(peer.sessions.first()->password.isEmpty());
            QVERIFY(!peer.sessions.first()->authInClear);
        }
    }

    void tlsFromTheFirstByte()
    {
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        peer.implicitTls = true;
        Run run;
        QVERIFY(run.start(account(peer, SmtpAccount::Security::Tls), addresses(3)));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
        QCOMPARE(run.summary.sent.size(), 3);
        QCOMPARE(peer.delivered().size(), 3);
    }

    // A server that cannot be reached is tried again on the same session,
    // then the run stops: nothing was sent.
    void unreachableServerRetriedThenFailed()
    {
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        SmtpAccount a = account(peer);
        peer.close(); // nothing listens on the port any more
        Run run;
        QVERIFY(run.start(a, addresses(1)));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
        QCOMPARE(run.retries, QList<int>({1, 2}));
        QVERIFY(run.summary.failed.isEmpty());
        QCOMPARE(run.summary.unsent, QStringList{QStringLiteral("member1@mail.co.kr")});
        QVERIFY2(run.summary.fatal.startsWith(QStringLiteral("메일 서버에 연결할 수 없습니다.")), qPrintable(run.summary.fatal));
    }

    // "중지" cuts the sessions in progress: they and the queued addresses are
    // reported as not sent, and no further session starts.
    void stopReportsWhatWasNotSent()
    {
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        peer.freeDataCommands = 18; // then every session waits at DATA
        Run run;
        const QStringList to = addresses(45);
        SmtpAccount a = account(peer);
        a.maxSessions = 20;
        QVERIFY(run.start(a, to));
        QTRY_COMPARE_WITH_TIMEOUT(peer.heldForever(), 20, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(run.sentNow.size(), 18, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(run.sender.busySessions(), 20, 60000);
        run.sender.stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 10000);
        QVERIFY(run.summary.stopped);
        QCOMPARE(run.summary.sent.size(), 18);
        QCOMPARE(run.summary.unsent.size(), 45 - 18);
        QVERIFY(run.summary.failed.isEmpty());
        QStringList all = run.summary.sent + run.summary.unsent;
        all.sort();
        QStringList expected = to;
        expected.sort();
        QCOMPARE(all, expected);
        QCOMPARE(run.sender.busySessions(), 0);
        QVERIFY(!run.sender.isRunning());
        // Every session is cut: the server has nothing left to finish.
        QTRY_COMPARE_WITH_TIMEOUT(peer.open, 0, 10000);
        peer.release();
        QCOMPARE(peer.sessions.size(), 38);
        QCOMPARE(peer.delivered().size(), 18);
    }

    // Against aiosmtpd: temporary refusals (450, 451, 452, at RCPT and at
    // the end of the mail) go again after the schedule's delays; one that
    // outlasts the schedule fails with the server's words. Every address is
    // taken once or listed failed, never both, never twice.
    void temporaryRefusalsRetriedWithBackOff()
    {
        AioSmtpd server(m_dir.path());
        const QJsonObject config{
            {QStringLiteral("rcpt_replies"),
             QJsonObject{{QStringLiteral("member2@mail.co.kr"), QJsonArray{QStringLiteral("451 4.3.0 Try again later")}},
                         {QStringLiteral("member3@mail.co.kr"),
                          QJsonArray{QStringLiteral("452 4.5.3 Too many recipients"),
                                     QStringLiteral("450 4.2.1 Mailbox busy")}},
                         {QStringLiteral("member5@mail.co.kr"),
                          QJsonArray{QStringLiteral("451 4.3.0 a"), QStringLiteral("451 4.3.0 b"),
                                     QStringLiteral("451 4.3.0 c"), QStringLiteral("451 4.3.0 Still busy")}}}},
            {QStringLiteral("data_replies"),
             QJsonObject{{QStringLiteral("member4@mail.co.kr"), QJsonArray{QStringLiteral("451 4.3.0 Queue busy")}}}}};
        QVERIFY(server.start(config, kUser, kPassword));
        Run run;
        const QStringList to = addresses(8);
        QVERIFY(run.start(account(server), to));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 120000);
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.open), 0, 30000);

        QStringList expected = to;
        expected.removeAll(QStringLiteral("member5@mail.co.kr"));
        QCOMPARE(sorted(run.summary.sent), sorted(expected));
        QCOMPARE(sorted(server.taken), sorted(expected));
        QCOMPARE(run.summary.failedAddresses, QStringList{QStringLiteral("member5@mail.co.kr")});
        QVERIFY2(run.summary.failed.first().startsWith(
                     QStringLiteral("member5@mail.co.kr[451-일시 오류가 4번 계속되어 보내지 못했습니다. "
                                    "메일 서버가 일시적으로 메일을 받지 않았습니다. - 서버 응답: 451 4.3.0 Still busy]")),
                 qPrintable(run.summary.failed.first()));
        QVERIFY(run.summary.unsent.isEmpty());
        QCOMPARE(server.rcptTries.value(QStringLiteral("member2@mail.co.kr")), 2);
        QCOMPARE(server.rcptTries.value(QStringLiteral("member3@mail.co.kr")), 3);
        QCOMPARE(server.rcptTries.value(QStringLiteral("member4@mail.co.kr")), 2);
        QCOMPARE(server.rcptTries.value(QStringLiteral("member5@mail.co.kr")), 4);
        QCOMPARE(run.summary.retries, 1 + 2 + 1 + 3);
        QCOMPARE(sorted(QStringList{QString::number(run.delays.count(50)), QString::number(run.delays.count(100)),
                                    QString::number(run.delays.count(200))}),
                 sorted(QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}));
        QVERIFY(run.summary.waitedMs >= 200); // member5 alone waited 50 + 100 + 200 ms
        QVERIFY(run.limits.isEmpty());
        QCOMPARE(server.logins, server.loginsOk);
        QVERIFY(!server.authOutsideTls);
    }

    // A server that takes 2 sessions per host answers 421 to the others:
    // the sender lowers its count, tries those addresses again, and every
    // address is taken exactly once.
    void fewerSessionsAfter421()
    {
        AioSmtpd server(m_dir.path());
        QVERIFY(server.start({{QStringLiteral("max_sessions"), 2}}, kUser, kPassword));
        Run run;
        run.sender.setRetryDelays({50, 100, 200, 400, 800, 1600});
        const QStringList to = addresses(12);
        QVERIFY(run.start(account(server, 5), to));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 120000);
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.open), 0, 30000);
        QVERIFY(server.greet421 >= 1);
        QVERIFY(!run.limits.isEmpty());
        QVERIFY2(run.summary.sessionLimit <= 2 && run.summary.sessionLimit >= 1,
                 qPrintable(QString::number(run.summary.sessionLimit)));
        QCOMPARE(run.sender.sessionLimit(), run.summary.sessionLimit);
        QCOMPARE(sorted(run.summary.sent), sorted(to));
        QCOMPARE(sorted(server.taken), sorted(to));
        QVERIFY(run.summary.failed.isEmpty());
        QVERIFY(run.summary.unsent.isEmpty());
        QCOMPARE(run.summary.retries, int(run.delays.size()));
        QVERIFY(run.summary.retries >= server.greet421);
    }

    // A wrong password: one login, refused with 535, and the run stops with
    // a Korean message; none of the other sessions ever logs in.
    void wrongPasswordTriedOnce()
    {
        AioSmtpd server(m_dir.path());
        QVERIFY(server.start({}, kUser, QStringLiteral("the-real-one")));
        Run run;
        const QStringList to = addresses(10);
        QVERIFY(run.start(account(server, 5), to));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.open), 0, 30000);
        QCOMPARE(server.logins, 1);
        QCOMPARE(server.loginsOk, 0);
        QVERIFY(server.taken.isEmpty());
        QVERIFY2(run.summary.fatal.startsWith(
                     QStringLiteral("메일 계정 로그인이 거부되었습니다. SMTP 아이디와 패스워드를 확인하세요. - 서버 응답: 535")),
                 qPrintable(run.summary.fatal));
        QVERIFY(!run.summary.stopped);
        QCOMPARE(sorted(run.summary.unsent), sorted(to));
        QVERIFY(run.summary.sent.isEmpty());
        QVERIFY(run.summary.failed.isEmpty());
    }

    // A slow acknowledgement holds up its own session only: five sessions
    // wait for the answer to their mail at once, and each counts as sent
    // when its answer comes.
    void slowAcknowledgementHoldsOneSession()
    {
        AioSmtpd server(m_dir.path());
        QVERIFY(server.start({{QStringLiteral("data_hold_after"), 0}}, kUser, kPassword));
        Run run;
        const QStringList to = addresses(8);
        QVERIFY(run.start(account(server, 5), to));
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.dataHeld), 5, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(run.sender.awaitingAnswer(), 5, 30000);
        QVERIFY(run.sentNow.isEmpty());
        server.release();
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
        QCOMPARE(sorted(run.sentNow), sorted(to));
        QCOMPARE(sorted(run.summary.sent), sorted(to));
        server.poll();
        QCOMPARE(sorted(server.taken), sorted(to));
    }

    // "중지" with mails in every state: those the server took before are
    // sent; two handed over in full wait for their answer and count as sent
    // once the server takes them; the three cut at RCPT and the two never
    // started are unsent. The counts equal what the server holds.
    void stopCountsExact()
    {
        AioSmtpd server(m_dir.path());
        QVERIFY(server.start({{QStringLiteral("data_hold_after"), 3}, {QStringLiteral("rcpt_hold_after"), 5}}, kUser,
                             kPassword));
        Run run;
        const QStringList to = addresses(10);
        QVERIFY(run.start(account(server, 5), to));
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.dataHeld), 2, 60000);
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.rcptHeld), 3, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(run.sentNow.size(), 3, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(run.sender.awaitingAnswer(), 2, 30000);
        run.sender.stop();
        QVERIFY(run.sender.isStopping());
        // The three at RCPT are cut; the two handed over stay.
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.open), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(run.sender.busySessions(), 2, 30000);
        QVERIFY(!run.done);
        server.release();
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);
        QTRY_COMPARE_WITH_TIMEOUT((server.poll(), server.open), 0, 30000);

        QVERIFY(run.summary.stopped);
        QCOMPARE(run.summary.sent.size(), 5);
        QCOMPARE(run.summary.unsent.size(), 5);
        QVERIFY(run.summary.failed.isEmpty());
        QCOMPARE(sorted(run.summary.sent), sorted(server.taken));
        QCOMPARE(sorted(run.summary.sent + run.summary.unsent), sorted(to));
    }

    void refusesBadSettingsBeforeSending_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("url in host") << "evil.com/x?y" << 587 << "SMTP 서버 이름이 올바르지 않습니다.";
        QTest::newRow("user in host") << "a@b.com" << 587 << "SMTP 서버 이름이 올바르지 않습니다.";
        QTest::newRow("port 0") << "smtp.mail.co.kr" << 0 << "SMTP 포트는 1부터 65535까지의 숫자로 입력하세요.";
        QTest::newRow("port too big") << "smtp.mail.co.kr" << 70000 << "SMTP 포트는 1부터 65535까지의 숫자로 입력하세요.";
    }
    void refusesBadSettingsBeforeSending()
    {
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, message);
        SmtpAccount a;
        a.server = server;
        a.port = port;
        Run run;
        QString error;
        QVERIFY(!run.start(a, addresses(1), &error));
        QCOMPARE(error, message);
        QVERIFY(!run.sender.isRunning());
    }
};

QTEST_GUILESS_MAIN(TstSender)
#include "tst_sender.moc"
