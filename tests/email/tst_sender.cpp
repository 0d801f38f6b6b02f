#include "SmtpPeer.h"

#include "email/EmailSender.h"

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
        Run run;
        const QStringList to = addresses(25);
        QVERIFY(run.start(account(peer), to));
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 60000);

        QCOMPARE(run.summary.sent.size(), 25);
        QVERIFY(run.summary.failed.isEmpty());
        QVERIFY(run.summary.unsent.isEmpty());
        QVERIFY(!run.summary.stopped);
        QCOMPARE(peer.maxOpen, 20);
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
            QCOMPARE(run.summary.failedAddresses.size(), 2);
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
            QCOMPARE(run.summary.failed.size(), 1);
            QVERIFY2(run.summary.failed.first().contains(QStringLiteral("[100")), qPrintable(run.summary.failed.first()));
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
    // then listed as failed with a code above 10000.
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
        QCOMPARE(run.summary.failed.size(), 1);
        QVERIFY2(run.summary.failed.first().startsWith(QStringLiteral("member1@mail.co.kr[10007-")),
                 qPrintable(run.summary.failed.first()));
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
        QVERIFY(run.start(account(peer), to));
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
        peer.release();
        QTest::qWait(300);
        QCOMPARE(peer.sessions.size(), 38);
        QCOMPARE(peer.delivered().size(), 18);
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
