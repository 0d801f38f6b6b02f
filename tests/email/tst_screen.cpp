/*
 * GUI tests for the email window: each test builds a TestEnv with customer rows, drives TFrmEmail
 * through its buttons and fields, and checks the grid, result lists, labels and the text recorded
 * by the scripted prompt. Sends go to a local SmtpPeer, whose public fields shape its replies
 * (refused or dropped addresses, sessions held open, a required login). Before the form is built,
 * each sending test writes the peer's CA file into the program's ini under the Smtp section.
 * fillForm then points the form at the peer's port with a fixed login and sender.
 */
#include "SmtpPeer.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "email/TFrmEmail.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// Shared by fillForm and the leak checks, which look for it in the log and the saved ini.
const QString kPassword = QStringLiteral("pw-1234");

// 25 customers with good addresses (the 2nd without a name), and four whose
// addresses never reach the list.
void fillList(TestEnv &env, int good = 25)
{
    // Gono is zero-padded to five digits ("00001".."00025"), so the text ORDER BY in the query
    // below keeps numeric order.
    for (int i = 1; i <= good; ++i)
        env.addCustomer({{QStringLiteral("Gono"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                         {QStringLiteral("gName"), i == 2 ? QString() : QStringLiteral("회원%1").arg(i)},
                         {QStringLiteral("Email"), QStringLiteral("member%1@mail.co.kr").arg(i)}});
    const char *bad[] = {"two..dots@mail.co.kr", "no-at.mail.co.kr", "kim@mail.k", "@mail.co.kr"};
    // Pre-incremented, so the bad rows get Gono 901..904 and sort after every good row.
    int n = 900;
    for (const char *b : bad)
        env.addCustomer({{QStringLiteral("Gono"), QString::number(++n)},
                         {QStringLiteral("gName"), QStringLiteral("잘못")},
                         {QStringLiteral("Email"), QString::fromLatin1(b)}});
    // Opened after all inserts so the result set includes them; the tests expect btnRead to yield
    // the 25 good rows from it.
    env.dm()->DmQuery->open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Email\" FROM \"Gomast\" ORDER BY \"Gono\""));
}

// The security choice is left at the form's default, so the StartTls handshake uses the CA file
// written by trustPeer.
void fillForm(TFrmEmail &f, const SmtpPeer &peer)
{
    f.edSmtp->setText(QStringLiteral("127.0.0.1"));
    f.spPort->setValue(peer.serverPort());
    f.edUser->setText(QStringLiteral("shop"));
    f.edPassword->setText(kPassword);
    f.edSenderName->setText(QStringLiteral("탐보 상회"));
    f.edSenderMail->setText(QStringLiteral("shop@shop.co.kr"));
    f.edSubject->setText(QStringLiteral("봄 세일"));
    f.mmBody->setPlainText(QStringLiteral("<p>안녕하세요</p>"));
}

// Returns the texts in list order; used to search the failure lines by address prefix.
QStringList items(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

void screenshot(QWidget *w, const QString &name)
{
    // TAMVO_SCREENSHOT_DIR chooses the folder; without it the image goes to the system temp path.
    const QString dir = qEnvironmentVariable("TAMVO_SCREENSHOT_DIR", QDir::tempPath());
    w->grab().save(QDir(dir).filePath(name));
}
} // namespace

class TstScreen : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    void trustPeer(TestEnv &env, const SmtpPeer &peer)
    {
        // Must run before the form is built and sends, or the peer's own certificate is not
        // trusted.
        TamvoIni(env.programDir()).writeString(IniKeys::Smtp, QStringLiteral("CaFile"), peer.caFile());
    }

private slots:
    // None of these checks needs a server: every refusal comes before any connection.
    void readsTheListAndChecksEntries()
    {
        TestEnv env;
        fillList(env);
        TFrmEmail f;
        f.cbPurpose->setCurrentIndex(1); // 정보: advertising has its own test
        f.show();
        f.btnRead->click();
        QCOMPARE(f.sgList->rowCount(), 25);
        QCOMPARE(f.lbTotal->text(), QStringLiteral("전체 발송할 인원 : 25"));
        QCOMPARE(f.sgList->item(1, 2)->text(), QStringLiteral("없음"));
        QCOMPARE(f.sgList->item(24, 0)->text(), QStringLiteral("25"));
        QCOMPARE(f.checkedAddresses().size(), 25);

        // With nothing checked, the send is refused and the total label falls from 25 to 0.
        f.btnUncheckAll->click();
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("발송할 인원이 없습니다."));
        QCOMPARE(f.lbTotal->text(), QStringLiteral("전체 발송할 인원 : 0"));
        // Restores all 25, so the later refusals come from the field checks rather than the empty
        // list.
        f.btnCheckAll->click();

        // Each missing piece stops the send with a message naming its field.
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("SMTP 서버를 입력하세요."));
        f.edSmtp->setText(QStringLiteral("smtp.mail.co.kr"));
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("SMTP 아이디를 입력하세요."));
        f.edUser->setText(QStringLiteral("shop"));
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("SMTP 패스워드를 입력하세요."));
        f.edPassword->setText(kPassword);
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("보내는 사람 메일 정보를 입력하세요."));
        f.edSenderName->setText(QStringLiteral("가게"));
        // A double dot in the sender domain, so the format check is reached only after name and
        // address are both filled.
        f.edSenderMail->setText(QStringLiteral("shop@shop..kr"));
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("보낸 메일 주소가 올바르지 않습니다."));
        f.edSenderMail->setText(QStringLiteral("shop@shop.co.kr"));
        // The host is made invalid only after every other field passes, which shows the host-name
        // format is checked last.
        f.edSmtp->setText(QStringLiteral("smtp.mail.co.kr/x"));
        f.btnSend->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("SMTP 서버 이름이 올바르지 않습니다."));
        // After six refusals no send has started and the button is still usable.
        QVERIFY(!f.sender().isRunning());
        QVERIFY(f.btnSend->isEnabled());
    }

    // 25 recipients, one refused and one cut off: the lists and the closing
    // message say what happened, never "모두 발송".
    void sendsAndReportsFailures()
    {
        TestEnv env;
        fillList(env);
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        trustPeer(env, peer);
        // Refused at RCPT with 550; dropped mid-session, which is reported with code 100 (see the
        // failure checks below).
        peer.reject << QStringLiteral("member21@mail.co.kr");
        peer.drop << QStringLiteral("member23@mail.co.kr");
        peer.holdForSessions = 5; // the sessions a server is first given
        peer.holdMs = 120000;
        TFrmEmail f;
        f.cbPurpose->setCurrentIndex(1); // 정보: advertising has its own test
        f.show();
        fillForm(f, peer);
        f.btnRead->click();
        f.btnSend->click();
        QVERIFY(!f.btnSend->isEnabled());
        // The button stays disabled for the whole run, so its return to enabled marks the end of
        // the send.
        QTRY_VERIFY_WITH_TIMEOUT(f.btnSend->isEnabled(), 60000);

        QCOMPARE(f.lbSuccess->count(), 23);
        const QStringList failed = items(f.lbFail);
        QCOMPARE(failed.size(), 2);
        QVERIFY(failed.filter(QStringLiteral("member21@mail.co.kr[550-")).size() == 1);
        QVERIFY(failed.filter(QStringLiteral("member23@mail.co.kr[100")).size() == 1);
        QCOMPARE(f.lbUnsent->count(), 0);
        // The peer holds its first five sessions, so all five connections are open at once; the
        // count never goes above five.
        QCOMPARE(f.sender().maxOpenConnections(), 5);
        // The bar counts failures as well: 23 sent + 2 failed = 25.
        QCOMPARE(f.pbSend->value(), 25);
        QVERIFY2(f.lbProgress->text().startsWith(QStringLiteral("보냄 23 / 전체 25, 실패 2")),
                 qPrintable(f.lbProgress->text()));
        QCOMPARE(f.lvSessions->headerItem()->text(0), QStringLiteral("주소"));
        QCOMPARE(f.lvSessions->headerItem()->text(1), QStringLiteral("상태"));
        const QString last = env.prompt()->lastText();
        // Parts of the closing message are separated by "\r\r"; the counts are 23 + 2 + 0 = 25.
        QVERIFY2(last.startsWith(QStringLiteral("메일 발송을 마쳤습니다.\r\r성공 23건, 실패 2건, 미발송 0건")),
                 qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("member21@mail.co.kr")));
        QVERIFY(!env.prompt()->sawText(QStringLiteral("메일을 모두 발송 하였습니다.!")));
        QVERIFY(!f.mmLog->toPlainText().isEmpty());
        QVERIFY(!f.mmLog->toPlainText().contains(kPassword));
        // The log may keep at most 201 blocks.
        QVERIFY(f.mmLog->document()->blockCount() <= 201);

        // A second send from the same window starts from the grid again and
        // keeps the earlier results; all delivered: the described message.
        peer.reject.clear();
        peer.drop.clear();
        // Only row 0 (member1) stays checked, so lbSuccess goes from 23 to 24: the earlier results
        // are kept and added to.
        f.btnUncheckAll->click();
        f.sgList->item(0, 1)->setCheckState(Qt::Checked);
        f.btnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.btnSend->isEnabled(), 30000);
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("메일을 모두 발송 하였습니다.!"));
        QCOMPARE(f.lbSuccess->count(), 24);
    }

    // "중지" mid-send: the statuses clear and the message counts and names
    // what was not sent. The screenshot is taken while sessions wait.
    void stopMidSend()
    {
        TestEnv env;
        fillList(env);
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        trustPeer(env, peer);
        // The first three DATA commands pass; every later session waits at DATA.
        peer.freeDataCommands = 3;
        TFrmEmail f;
        f.cbPurpose->setCurrentIndex(1); // 정보: advertising has its own test
        f.show();
        fillForm(f, peer);
        f.btnRead->click();
        f.btnSend->click();
        // Five held sessions means every default session is busy.
        QTRY_COMPARE_WITH_TIMEOUT(peer.heldForever(), 5, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(f.lbSuccess->count(), 3, 30000);
        // Shown at the next tick of the progress timer.
        QTRY_COMPARE_WITH_TIMEOUT(f.lvSessions->topLevelItem(0)->text(2), QStringLiteral(">"), 10000);
        QVERIFY(f.btnStop->isEnabled());
        int busy = 0;
        for (int i = 0; i < f.lvSessions->topLevelItemCount(); ++i)
            busy += !f.lvSessions->topLevelItem(i)->text(0).isEmpty();
        // Each of the five session rows shows an address while it waits.
        QCOMPARE(busy, 5);
        screenshot(&f, QStringLiteral("email-mid-send.png"));

        f.btnStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.btnSend->isEnabled(), 10000);
        for (int i = 0; i < f.lvSessions->topLevelItemCount(); ++i)
            QVERIFY(f.lvSessions->topLevelItem(i)->text(1).isEmpty());
        // 25 - 3 sent = 22 unsent.
        QCOMPARE(f.lbUnsent->count(), 22);
        const QString last = env.prompt()->lastText();
        QVERIFY2(last.startsWith(QStringLiteral("메일 발송을 중지했습니다.\r\r성공 3건, 실패 0건, 미발송 22건")),
                 qPrintable(last));
        // 22 unsent with " 외 12건" means ten addresses are named and the other twelve are only
        // counted.
        QVERIFY(last.contains(QStringLiteral(" 외 12건")));
        QVERIFY(last.contains(QStringLiteral("성공은 서버가 받은 메일, 미발송은 서버에 넘기기 전에 멈춘 메일입니다.")));
        QVERIFY(!env.prompt()->sawText(QStringLiteral("메일을 모두 발송 하였습니다.!")));
        // Every session is cut: the server has nothing left to finish.
        QTRY_COMPARE_WITH_TIMEOUT(peer.open, 0, 10000);
        peer.release();
        // Only the three mails finished before the stop arrive after release, so the cut sessions
        // handed nothing over.
        QCOMPARE(peer.delivered().size(), 3);
    }

    // A refused password stops the run after one login, with a Korean
    // message and the server's words after it.
    void wrongPasswordStopsTheRun()
    {
        TestEnv env;
        // Eight customers, all expected in the unsent list once the login fails.
        fillList(env, 8);
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        trustPeer(env, peer);
        peer.expectUser = QStringLiteral("shop");
        // Differs from kPassword, so the peer answers 535.
        peer.expectPassword = QStringLiteral("another");
        TFrmEmail f;
        f.cbPurpose->setCurrentIndex(1); // 정보: advertising has its own test
        f.show();
        fillForm(f, peer);
        f.btnRead->click();
        f.btnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.btnSend->isEnabled(), 60000);
        const QString last = env.prompt()->lastText();
        QVERIFY2(last.startsWith(QStringLiteral("메일 계정 로그인이 거부되었습니다. SMTP 아이디와 패스워드를 확인하세요. - "
                                                "서버 응답: 535 5.7.8 bad credentials\r\r메일 발송을 멈췄습니다.")),
                 qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("성공 0건, 실패 0건, 미발송 8건")));
        int logins = 0;
        for (const SmtpPeer::Session *s : peer.sessions)
            logins += !s->password.isEmpty();
        // Only one session ever sent a password; the run stopped before any other session logged
        // in.
        QCOMPARE(logins, 1);
        QCOMPARE(f.lbUnsent->count(), 8);
    }

    // Closing the window mid-send cuts every session: nothing half-written
    // is delivered and the window does not wait for the server.
    void closingMidSendCutsTheSessions()
    {
        TestEnv env;
        fillList(env, 5);
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        trustPeer(env, peer);
        // Zero free DATA commands: every session waits there and none can finish.
        peer.freeDataCommands = 0;
        {
            // The block makes the form's destructor run right after the close click, with sessions
            // still open.
            TFrmEmail f;
            f.cbPurpose->setCurrentIndex(1); // 정보: advertising has its own test
            f.show();
            fillForm(f, peer);
            f.btnRead->click();
            f.btnSend->click();
            QTRY_COMPARE_WITH_TIMEOUT(peer.heldForever(), 5, 60000);
            f.btnClose->click();
        }
        // The peer sees all five connections closed without releasing anything.
        QTRY_COMPARE_WITH_TIMEOUT(peer.open, 0, 10000);
        peer.release(); // nobody is left to hand a mail over
        QCOMPARE(peer.delivered().size(), 0);
        // One session per recipient (5 of 5) was opened, and none delivered a mail.
        QCOMPARE(peer.sessions.size(), 5);
    }

    // Closing keeps the server, login, sender name and address for the next
    // time; the password never reaches the file.
    void settingsKeptWithoutThePassword()
    {
        TestEnv env;
        {
            TFrmEmail f;
            f.cbPurpose->setCurrentIndex(1); // 정보: advertising has its own test
            f.show();
            f.edSmtp->setText(QStringLiteral("smtp.mail.co.kr"));
            // Index 1 switches the port to 465, and the reopened form must show both.
            f.cbSecurity->setCurrentIndex(1);
            QCOMPARE(f.spPort->value(), 465);
            f.edUser->setText(QStringLiteral("shop"));
            f.edPassword->setText(kPassword);
            f.edSenderName->setText(QStringLiteral("탐보 상회"));
            f.edSenderMail->setText(QStringLiteral("shop@shop.co.kr"));
            f.btnClose->click();
        }
        QFile ini(TamvoIni(env.programDir()).path());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(!text.contains(kPassword.toUtf8()));
        // Checked both raw and in Base64, so neither form of the password is stored.
        QVERIFY(!text.contains(kPassword.toUtf8().toBase64()));
        // A new form reads the settings saved on close; the password field starts empty.
        TFrmEmail again;
        again.show();
        QCOMPARE(again.edSmtp->text(), QStringLiteral("smtp.mail.co.kr"));
        QCOMPARE(again.edUser->text(), QStringLiteral("shop"));
        QCOMPARE(again.edSenderName->text(), QStringLiteral("탐보 상회"));
        QCOMPARE(again.edSenderMail->text(), QStringLiteral("shop@shop.co.kr"));
        QCOMPARE(again.cbSecurity->currentIndex(), 1);
        QCOMPARE(again.spPort->value(), 465);
        QVERIFY(again.edPassword->text().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the widgets, grab() and the click calls need.
QTEST_MAIN(TstScreen)
#include "tst_screen.moc"
