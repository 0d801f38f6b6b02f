/*
 * Drives the message-sending form through its own widgets, against one GatewayPeer that is started
 * for the whole run and reset to the single "shop" account before every test. Each case builds a
 * fresh TestEnv, fills customers and opens the hand-off query that the form reads its list from.
 * Sending stays disabled until connectScreen has logged in, so every send path calls it first.
 * Results are read from the widgets, from the messages the ScriptedPrompt recorded and from the
 * requests the peer received. saveScreen writes screenshots only when a directory is given in the
 * environment.
 */
#include "GatewayPeer.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/MessagingSettings.h"
#include "common/IniKeys.h"
#include "common/Cp949.h"
#include "data/Dm.h"
#include "sms/HttpsMsgGate.h"
#include "sms/TFrmXroshot.h"
#include "sms/XroshotSession.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {
// n customers who allow mailings, with mobiles, in one transaction.
void addCustomers(TestEnv &env, int n)
{
    // All inserts share one commit, which keeps the 10,001-customer case quick. Gono is padded to
    // six digits: i = 0 gives "000001" with mobile "010-00000000", and i = 100 gives "000101" with
    // "010-00000100".
    Transaction t(env.db());
    for (int i = 0; i < n; ++i)
        env.db().insert(QStringLiteral("Gomast"),
                        {{QStringLiteral("Gono"), QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
                         {QStringLiteral("gName"), QStringLiteral("고객 %1").arg(i + 1)},
                         {QStringLiteral("HandPhone"), QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0'))},
                         {QStringLiteral("Dmyn"), QStringLiteral("허용")}});
    t.commit();
}

// The analysis screen's hand-off, as it leaves the list.
void handOff(TestEnv &env)
{
    // The form builds its list from this DmQuery, so it must be opened before btnReadListClick.
    // Only customers whose Dmyn is 허용 are selected, ordered by Gono, so grid rows follow insertion
    // order and the 9000xx extras come last.
    env.dm()->DmQuery->open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Tel1\", \"HandPhone\" FROM \"Gomast\" "
                                           "WHERE \"Dmyn\" = ? ORDER BY \"Gono\""),
                            {QStringLiteral("허용")});
}

void saveScreen(QWidget *w, const QString &name)
{
    // Without the directory variable every call returns here, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    // For a screenshot of the whole display taken from outside: the window
    // stays as it is until the taker leaves "<name>.taken" beside it.
    if (qEnvironmentVariableIsSet("TAMVO_SCREENS_HOLD")) {
        // The empty ".ready" file tells the outside taker that the window is drawn. The test then
        // polls for up to 120 s until ".taken" appears.
        QFile ready(QDir(dir).filePath(name + QStringLiteral(".ready")));
        QVERIFY(ready.open(QIODevice::WriteOnly));
        ready.close();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(dir).filePath(name + QStringLiteral(".taken"))), 120000);
    }
}
} // namespace

class TestXroshotScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Each test starts from the plain single-account scenario, which undoes any results or clock
    // offset that an earlier case set on the shared peer.
    void init() { m_peer->setScenario(m_users); }
    void sendsTheListAndShowsResults();
    void tooManyRecipientsSendNothing();
    void typingAndSavedTexts();
    void reservationUsesTheGatewaysClock();
    void operatorPagesOpenInTheBrowser();
    void closingMidSendAsksFirst();
    void advertisingTextAsItArrives();

private:
    void connectScreen(TFrmXroshot &frm);
    // One peer serves the whole run. Every form gets its settings, including the base address that
    // the URL test compares against.
    std::unique_ptr<GatewayPeer> m_peer;
    QJsonObject m_users;
};

void TestXroshotScreen::initTestCase()
{
    m_peer = std::make_unique<GatewayPeer>();
    // If the peer cannot start, the whole run fails here with the peer's own error text.
    QVERIFY2(m_peer->started(), qPrintable(m_peer->error()));
    // This is the only account. Its id "shop" and password are what connectScreen types.
    const QJsonObject shop{{"password", "s3cret-pw"}, {"number", "0505000009"}, {"name", "탐보상점"},
                           {"mobile", "01012345678"}, {"state", 2}, {"pay", 24}, {"balance", 52000}};
    m_users = {{"users", QJsonObject{{"shop", shop}}}};
}

void TestXroshotScreen::connectScreen(TFrmXroshot &frm)
{
    // A 50 ms poll interval lets results arrive well inside the test timeouts. Purpose index 0
    // (광고) is the form's default and wraps the text as an advertisement, so cases that don't test
    // that switch to 정보.
    frm.session().setPollInterval(50);
    frm.cbPurpose->setCurrentIndex(1); // 정보, unless a case says otherwise
    frm.edId->setText(QStringLiteral("shop"));
    frm.edPassword->setText(QStringLiteral("s3cret-pw"));
    // Return in the password box starts the connection without a button click.
    QTest::keyClick(frm.edPassword, Qt::Key_Return);
    // The form waits up to 10 s for the button to read 접속 완료. After that the button stays
    // disabled, sending is enabled and the typed password has been cleared from its box.
    QTRY_COMPARE_WITH_TIMEOUT(frm.btnConnect->text(), QStringLiteral("접속 완료"), 10000);
    QVERIFY(!frm.btnConnect->isEnabled());
    QVERIFY(frm.btnSmsSend->isEnabled());
    QVERIFY(frm.edPassword->text().isEmpty());
}

void TestXroshotScreen::sendsTheListAndShowsResults()
{
    TestEnv env;
    // This gives 252 rows in the query. The telephone-only customer stays in the list, but the one
    // with mobile 011-234-567 does not, which leaves 251 rows.
    addCustomers(env, 250);
    env.addCustomer({{"Gono", "900001"}, {"gName", "전화만"}, {"Tel1", "02-123-4567"}, {"Dmyn", "허용"}});
    env.addCustomer({{"Gono", "900002"}, {"gName", "번호없음"}, {"HandPhone", "011-234-567"}, {"Dmyn", "허용"}});
    handOff(env);
    // The results entry makes one batch report failures. With batches of 100, the checks below
    // expect the second batch, customers 101 to 200, to fail: 150 successes and 100 failures.
    m_peer->setScenario({{"users", m_users.value("users")}, {"results", QJsonObject{{"1:2", 7}}}});

    TFrmXroshot frm(m_peer->settings());
    frm.show();
    QCOMPARE(frm.windowTitle(), QStringLiteral("크로샷 메세지  전송 프로그램"));
    frm.btnReadListClick();
    QCOMPARE(frm.grdList->rowCount(), 251); // the customer without a usable number is left out
    QCOMPARE(frm.lblListCount->text(), QStringLiteral("251"));
    QCOMPARE(frm.grdList->item(250, 2)->text(), QStringLiteral("전화만"));
    // The grid shows the name without the space it was stored with, so "고객 1" appears as "고객1".
    QCOMPARE(frm.grdList->item(0, 2)->text(), QStringLiteral("고객1"));
    saveScreen(&frm, QStringLiteral("xroshot_list.png"));
    // Select None followed by Select All must check every row again; row 7 is the sample.
    frm.btnSelectNone->click();
    frm.btnSelectAll->click();
    QCOMPARE(frm.grdList->item(7, 1)->checkState(), Qt::Checked);

    connectScreen(frm);
    // A 400 ms accept wait keeps the send running long enough for the mid-send screenshot to be
    // taken.
    frm.session().setAcceptWait(400);
    frm.tabs->setCurrentIndex(1);
    frm.edSmsSubject->setText(QStringLiteral("감사 인사"));
    frm.edSmsCallback->setText(QStringLiteral("0212345678"));
    frm.edSms->setPlainText(QStringLiteral("늘 찾아주셔서 감사합니다 *^^*"));

    bool grabbed = false;
    // When the second batch completes, a screenshot is scheduled 300 ms later, once only. grabbed
    // is asserted afterwards, so this handler must really have fired.
    connect(&frm.session(), &XroshotSession::progress, &frm, [&](int done, int) {
        if (done == 2 && !grabbed) {
            grabbed = true;
            QTimer::singleShot(300, &frm, [&] { saveScreen(&frm, QStringLiteral("xroshot_sending.png")); });
        }
    });
    frm.btnSmsSend->click();
    QVERIFY(!frm.btnSmsSend->isEnabled()); // one send at a time
    QCOMPARE(frm.lblListCount->text(), QStringLiteral("250")); // the telephone-only customer gets no text
    // The prompt shows the done text only when the whole send is over; the counters are then
    // waited on separately.
    QTRY_VERIFY_WITH_TIMEOUT(env.prompt()->sawText(XroshotSession::kDoneText), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(frm.lblSent->text(), QStringLiteral("250"), 10000);
    QCOMPARE(frm.lblSuccess->text(), QStringLiteral("150"));
    QCOMPARE(frm.lblFailure->text(), QStringLiteral("100"));
    QCOMPARE(frm.lstFailures->count(), 100);
    // Failures are listed as name:digits. Customer 101 is i = 100, whose mobile 010-00000100
    // becomes 01000000100.
    QCOMPARE(frm.lstFailures->item(0)->text(), QStringLiteral("고객101:01000000100"));
    QCOMPARE(frm.tabs->currentIndex(), 3);
    QVERIFY(frm.memLog->toPlainText().contains(QStringLiteral("전송결과 [2] : 성공 0명, 실패 100명, 부과요금 0")));
    // After a finished SMS send, the SMS button stays disabled while the voice button is enabled.
    QVERIFY(!frm.btnSmsSend->isEnabled());
    QVERIFY(frm.btnVoiceSend->isEnabled());
    QVERIFY(grabbed);
    frm.tabs->setCurrentIndex(4);
    saveScreen(&frm, QStringLiteral("xroshot_failures.png"));

    // Voice reaches the telephone-only customer; a callback number is needed.
    frm.tabs->setCurrentIndex(2);
    frm.edVoiceSubject->setText(QStringLiteral("안내"));
    frm.edVoice->setPlainText(QStringLiteral("내일 휴무입니다"));
    // A voice send without a callback number is refused with this prompt before anything goes out.
    frm.btnVoiceSend->click();
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("회신번호가 입력되지 않았습니다.\r회신번호를 입력하세요"));
    frm.edVoiceCallback->setText(QStringLiteral("0311112222"));
    frm.chkAnswer->setChecked(true);
    // Answer choice index 2 reaches the gateway as "answers" 2 in the voice request.
    frm.cbAnswers->setCurrentIndex(2);
    saveScreen(&frm, QStringLiteral("xroshot_voice.png"));
    frm.btnVoiceSend->click();
    QTRY_COMPARE_WITH_TIMEOUT(env.prompt()->lastText(), XroshotSession::kDoneText, 15000);
    frm.tabs->setCurrentIndex(3);
    saveScreen(&frm, QStringLiteral("xroshot_log.png"));
    // submitted() holds every request the peer received, so the voice send is last. Its recipients
    // end with the telephone-only customer, whose Tel1 02-123-4567 goes out as bare digits.
    const QJsonArray sent = m_peer->submitted();
    const QJsonObject lastVoice = sent.last().toObject();
    QCOMPARE(lastVoice.value("kind").toInt(), 2);
    QCOMPARE(lastVoice.value("answers").toInt(), 2);
    QVERIFY(lastVoice.value("recipients").toString().endsWith(QStringLiteral("전화만:021234567;")));

    // Closing with done(0) stores the id and both callback numbers in the program's ini. The raw
    // file bytes are then searched, so the password can appear under no key at all.
    frm.done(0);
    IniFile ini = TamvoIni(env.programDir());
    QCOMPARE(ini.readString(IniKeys::GatewayId, IniKeys::Key0), QStringLiteral("shop"));
    QCOMPARE(ini.readString(IniKeys::SenderTel, IniKeys::Key0), QStringLiteral("0212345678"));
    QCOMPARE(ini.readString(IniKeys::OtherTel, IniKeys::Key0), QStringLiteral("0311112222"));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("s3cret-pw"));

    // The stored values come back.
    TFrmXroshot again(m_peer->settings());
    again.show();
    QCOMPARE(again.edId->text(), QStringLiteral("shop"));
    QCOMPARE(again.edVoiceCallback->text(), QStringLiteral("0311112222"));
}

void TestXroshotScreen::tooManyRecipientsSendNothing()
{
    TestEnv env;
    // This is one more than the 10,000 that the next part shows is accepted. The count label uses
    // a thousands separator.
    addCustomers(env, 10001);
    handOff(env);
    TFrmXroshot frm(m_peer->settings());
    frm.show();
    frm.btnReadListClick();
    QCOMPARE(frm.lblListCount->text(), QStringLiteral("10,001"));
    connectScreen(frm);
    frm.edSmsSubject->setText(QStringLiteral("제목"));
    // A three-digit callback number passes the form's check.
    frm.edSmsCallback->setText(QStringLiteral("021"));
    frm.edSms->setPlainText(QStringLiteral("내용"));
    frm.btnSmsSend->click();
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("동시 전송할 인원수가 허용범위를 초과하였습니다.\r\r분할하여 발송하시기 바랍니다."));
    QVERIFY(!frm.session().isSending()); // refused before anything was started
    QVERIFY(m_peer->submitted().isEmpty());
    QCOMPARE(frm.progress->value(), 0); // the list was read, nothing sent
    QVERIFY(frm.btnSmsSend->isEnabled()); // nothing went, so it may go once divided

    // Unchecking one leaves exactly 10,000: those go.
    frm.grdList->item(0, 1)->setCheckState(Qt::Unchecked);
    // A zero accept wait lets the hundred requests finish inside the 60 s timeout.
    frm.session().setAcceptWait(0);
    frm.btnSmsSend->click();
    QTRY_VERIFY_WITH_TIMEOUT(env.prompt()->sawText(XroshotSession::kDoneText), 60000);
    // 10,000 recipients in batches of 100 make exactly 100 requests.
    QCOMPARE(m_peer->submitted().size(), 100);
}

void TestXroshotScreen::typingAndSavedTexts()
{
    TestEnv env;
    TFrmXroshot frm(m_peer->settings());
    frm.show();
    frm.cbPurpose->setCurrentIndex(1); // 정보: the text goes as typed
    // Typing past 80 bytes cuts back on a character boundary.
    frm.edSms->setPlainText(QString(79, QLatin1Char('a')) + QStringLiteral("가"));
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("더 이상 입력 할 수 없습니다."));
    QCOMPARE(frm.edSms->toPlainText(), QString(79, QLatin1Char('a')));
    QCOMPARE(frm.lblSmsBytes->text(), QStringLiteral("79/80 Byte"));
    // A palette symbol that would pass 80 bytes is not added; one that fits is.
    frm.grdPalette->cellClicked(0, 0);
    QCOMPARE(frm.edSms->toPlainText(), QString(79, QLatin1Char('a')));
    frm.edSms->setPlainText(QStringLiteral("안녕"));
    frm.grdPalette->cellClicked(0, 0);
    QCOMPARE(frm.edSms->toPlainText(), QStringLiteral("안녕*^^*"));
    // 501 syllables are 1,002 bytes, so the voice box keeps 500 of them, exactly 1,000 bytes.
    frm.edVoice->setPlainText(QString(501, QChar(0xAC00)));
    QCOMPARE(frm.edVoice->toPlainText(), QString(500, QChar(0xAC00)));
    QCOMPARE(frm.lblVoiceBytes->text(), QStringLiteral("1,000/1,000 Byte"));

    // Saved texts: a theme is needed, then the list of that theme shows it.
    frm.btnSaveTextClick();
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("저장할 테마를 선택하세요."));
    frm.cbTheme->setCurrentIndex(3);
    frm.btnSaveTextClick();
    QCOMPARE(frm.grdSaved->model()->rowCount(), 1);
    frm.cbTheme->setCurrentIndex(1);
    QCOMPARE(frm.grdSaved->model()->rowCount(), 0);
    frm.cbTheme->setCurrentIndex(0);
    QCOMPARE(frm.grdSaved->model()->rowCount(), 1);
    frm.edSms->clear();
    // Double-clicking a saved row loads it into the SMS box. Delete acts on the grid's current
    // row, which is why that row is set first.
    frm.grdSaved->doubleClicked(frm.grdSaved->model()->index(0, 1));
    QCOMPARE(frm.edSms->toPlainText(), QStringLiteral("안녕*^^*"));
    frm.grdSaved->setCurrentIndex(frm.grdSaved->model()->index(0, 1));
    frm.btnDeleteTextClick();
    QCOMPARE(frm.grdSaved->model()->rowCount(), 0);

    // Enter and Down go on to the next box, Up comes back.
    frm.tabs->setCurrentIndex(1);
    // Key events move focus only in an active window, so the test waits for activation first.
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.edSmsSubject->setFocus();
    QTest::keyClick(frm.edSmsSubject, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), frm.edSmsCallback);
    QTest::keyClick(frm.edSmsCallback, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), frm.edSmsSubject);
    QTest::keyClick(frm.edSmsSubject, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), frm.edSmsCallback);

    // Sending needs a connection; the reservation controls follow the box.
    QVERIFY(!frm.btnSmsSend->isEnabled());
    QVERIFY(!frm.cbHour->isEnabled());
    frm.chkReserve->setChecked(true);
    QVERIFY(frm.cbHour->isEnabled());
    QCOMPARE(frm.cbMinute->count(), 6);
}

void TestXroshotScreen::reservationUsesTheGatewaysClock()
{
    TestEnv env;
    addCustomers(env, 3);
    handOff(env);
    // Within the next two hours by the computer's clock, yet past by the
    // gateway's, which runs three hours ahead.
    const QDateTime target = QDateTime::currentDateTime().addSecs(3600);
    // The time field is yyyyMMddHH followed by "50" minutes and "00" seconds.
    const QString expected = target.toString(QStringLiteral("yyyyMMddHH")) + QStringLiteral("5000");
    auto reserveAndSend = [&](TFrmXroshot &frm) {
        frm.btnReadListClick();
        connectScreen(frm);
        frm.edSmsSubject->setText(QStringLiteral("제목"));
        frm.edSmsCallback->setText(QStringLiteral("021"));
        frm.edSms->setPlainText(QStringLiteral("내용"));
        frm.chkReserve->setChecked(true);
        frm.edReserveDate->setDate(target.date());
        // Hour index equals the hour, 0 to 23.
        frm.cbHour->setCurrentIndex(target.time().hour());
        frm.cbMinute->setCurrentIndex(5);
        frm.btnSmsSend->click();
    };
    // The inner block destroys the refused form before the second form is built.
    m_peer->setScenario({{"users", m_users.value("users")}, {"clock_offset_ms", 3 * 3600 * 1000}});
    {
        TFrmXroshot frm(m_peer->settings());
        frm.show();
        reserveAndSend(frm);
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("예약시간을 과거시간으로 지정하셨습니다.\r에약시간을 다시 지정하세요"));
        QVERIFY(m_peer->submitted().isEmpty());
    }
    // Without the offset the same reservation is accepted, and its request carries the expected
    // time string.
    m_peer->setScenario(m_users);
    TFrmXroshot frm(m_peer->settings());
    frm.show();
    reserveAndSend(frm);
    QTRY_VERIFY_WITH_TIMEOUT(env.prompt()->sawText(XroshotSession::kDoneText), 10000);
    QCOMPARE(m_peer->submitted().first().toObject().value("time").toString(), expected);
}

void TestXroshotScreen::operatorPagesOpenInTheBrowser()
{
    TestEnv env;
    QList<QUrl> opened;
    // The static openUrl hook records URLs instead of opening a browser. It is restored only after
    // the form's block has ended.
    const auto saved = TFrmXroshot::openUrl;
    TFrmXroshot::openUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    {
        TFrmXroshot frm(m_peer->settings());
        frm.show();
        // Without an id the member page is refused with a prompt and nothing is opened. The
        // register page needs no id.
        frm.btnMember->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("아이디를 입력하세요"));
        QVERIFY(opened.isEmpty());
        frm.btnRegister->click();
        frm.edId->setText(QStringLiteral("my shop&x"));
        // The id travels encoded, with a space as %20 and & as %26, so it cannot split the query
        // string.
        frm.btnCharge->click();
    }
    TFrmXroshot::openUrl = saved;
    QCOMPARE(opened.size(), 2);
    const QString base = m_peer->settings().baseAddress;
    QCOMPARE(opened[0].toString(QUrl::FullyEncoded), base + QStringLiteral("/monocom/htm/register/default.jsp?code=10000001"));
    QCOMPARE(opened[1].toString(QUrl::FullyEncoded),
             base + QStringLiteral("/monocom/htm/charge/?code=10000001&userid=my%20shop%26x&domain=xroshot.local"));
}

void TestXroshotScreen::closingMidSendAsksFirst()
{
    TestEnv env;
    // 250 recipients go in three requests of 100, 100 and 50.
    addCustomers(env, 250);
    handOff(env);
    TFrmXroshot frm(m_peer->settings());
    frm.show();
    frm.btnReadListClick();
    connectScreen(frm);
    frm.session().setAcceptWait(400);
    frm.tabs->setCurrentIndex(1);
    frm.edSmsSubject->setText(QStringLiteral("안내"));
    frm.edSmsCallback->setText(QStringLiteral("0212345678"));
    frm.edSms->setPlainText(QStringLiteral("내일 휴무입니다"));
    const qsizetype before = m_peer->submitted().size();
    frm.btnSmsSend->click();
    // The test waits until the first new request has reached the peer.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer->submitted().size() > before, 5000);
    QVERIFY(frm.session().isSending());
    // left is 150 after one request or 50 after two, depending on timing.
    const int left = frm.session().unrequestedPeople();
    QVERIFY(left == 150 || left == 50);

    // No: the window stays and the send goes on.
    env.prompt()->no();
    frm.done(0);
    QVERIFY(frm.isVisible());
    QVERIFY(env.prompt()->lastText().contains(QStringLiteral("%1명에게는 보내지 않습니다").arg(left)));
    QVERIFY(frm.session().isSending());

    // Yes: nothing more is requested. Once the request under way has its
    // answer the send is over, and nothing can follow it.
    QSignalSpy finished(&frm.session(), &XroshotSession::sendFinished);
    env.prompt()->yes();
    frm.done(0);
    QVERIFY(!frm.isVisible());
    QVERIFY(!frm.session().isSending());
    QCOMPARE(frm.session().unrequestedPeople(), 0);
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    const qsizetype requested = m_peer->submitted().size();
    // At most two requests went in this send, so the third batch was never asked for.
    QVERIFY(requested - before < 3);
}

void TestXroshotScreen::advertisingTextAsItArrives()
{
    TestEnv env;
    QTemporaryDir keys;
    // The settings and their keys file live in a temporary directory. The keys file is cleared at
    // the end so later tests do not use it.
    MessagingSettings::setKeysFile(keys.filePath(QStringLiteral("message-keys")));
    MessagingSettings m;
    m.optOut = QStringLiteral("무료수신거부 080-123-4567");
    m.senderNumber = QStringLiteral("0212345678");
    QVERIFY(m.save(env.programDir()));
    // The shop name and phone form the advertisement header. "1 = 1" updates every User row.
    env.db().update(QStringLiteral("User"), {{QStringLiteral("Sangho"), QStringLiteral("탐보상점")},
                                             {QStringLiteral("Tel"), QStringLiteral("02-555-1234")}},
                    QStringLiteral("1 = 1")); // the one shop row
    // Two who allow, one who refused, one blank who bought two months ago
    // (the sale exception), one blank who bought eight months ago, and one
    // blank who never bought.
    const QDate today = Clock::today();
    const struct
    {
        const char *gono, *dmyn;
        int monthsAgo; // last sale, -1 none
    } people[] = {{"000001", "허용", -1}, {"000002", "허용", -1}, {"000003", "거부", 1},
                  {"000004", "", 2},     {"000005", "", 8},     {"000006", "", -1}};
    // The mobile takes the last four digits of Gono, so 000004 becomes 010-5555-0004.
    for (const auto &p : people) {
        env.addCustomer({{"Gono", p.gono}, {"gName", QStringLiteral("고객%1").arg(p.gono)},
                         {"HandPhone", QStringLiteral("010-5555-%1").arg(QString::fromLatin1(p.gono).right(4))},
                         {"Dmyn", QString::fromUtf8(p.dmyn)}});
        // A sale row is added only when monthsAgo is 0 or more, dated that many months before
        // today.
        if (p.monthsAgo >= 0)
            env.db().insert(QStringLiteral("Pay"), {{"Gono", p.gono}, {"Gjong", QStringLiteral("판매")}, {"SalesCode", QStringLiteral("S%1").arg(p.gono)},
                                                    {"GDate", today.addMonths(-p.monthsAgo).toString(QStringLiteral("yyyy-MM-dd"))}});
    }
    // This query is unfiltered, unlike handOff, so the form itself decides who is left out.
    env.dm()->DmQuery->open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Tel1\", \"HandPhone\" FROM \"Gomast\" ORDER BY \"Gono\""));

    TFrmXroshot frm(m_peer->settings());
    frm.resize(1000, 700);
    frm.show();
    QCOMPARE(frm.cbPurpose->currentText(), QStringLiteral("광고")); // the default
    frm.btnReadListClick();
    // 000003 refused (1). The blanks 000005 (8 months ago) and 000006 (never bought) have no
    // consent (2). 000004 bought two months ago and stays, so three are left out and 1, 2 and 4
    // receive the text.
    QCOMPARE(frm.lblLeftOut->text(), QStringLiteral("광고 제외 3명 (수신 동의 없음 2명, 수신 거부 1명)"));
    frm.tabs->setCurrentIndex(1);
    frm.edSmsSubject->setText(QStringLiteral("연말 행사"));
    frm.edSmsCallback->setText(QStringLiteral("0212345678"));
    frm.edSms->setPlainText(QStringLiteral("연말 전 품목 20% 할인"));
    // The preview is the text as it arrives: a header with the shop name and phone, the typed
    // text, then the opt-out line. Its bytes are counted over all of it.
    const QString arrives = QStringLiteral("(광고)탐보상점 02-555-1234\n연말 전 품목 20% 할인\n무료수신거부 080-123-4567");
    QCOMPARE(frm.edSmsPreview->toPlainText(), arrives);
    QCOMPARE(frm.lblSmsBytes->text(), QStringLiteral("%1/80 Byte").arg(Cp949Length(arrives)));
    saveScreen(&frm, QStringLiteral("xroshot_advertising.png"));
    // The contact is left out where it is the number the text comes from.
    frm.edSmsCallback->setText(QStringLiteral("025551234"));
    QVERIFY(frm.edSmsPreview->toPlainText().startsWith(QStringLiteral("(광고)탐보상점\n")));
    frm.edSmsCallback->setText(QStringLiteral("0212345678"));
    // Typing past the limit counts what the advertisement adds.
    frm.edSms->setPlainText(QString(40, QChar(0xAC00)));
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("더 이상 입력 할 수 없습니다."));
    const int composed = Cp949Length(frm.edSmsPreview->toPlainText());
    QVERIFY2(composed <= 80 && composed >= 79, qPrintable(QString::number(composed))); // cut on a syllable
    frm.edSms->setPlainText(QStringLiteral("연말 전 품목 20% 할인"));

    connectScreen(frm);
    // connectScreen chose 정보; index 0 brings back 광고 for the time rules.
    frm.cbPurpose->setCurrentIndex(0);
    // At night an advertisement is refused, naming the rule.
    Clock::setFixed(QDateTime(today, QTime(21, 30)));
    frm.btnSmsSend->click();
    QVERIFY(env.prompt()->lastText().contains(QStringLiteral("제50조제3항")));
    QVERIFY(m_peer->submitted().isEmpty());
    // So is a reservation for 07:50 the next morning.
    frm.chkReserve->setChecked(true);
    frm.edReserveDate->setDate(today.addDays(1));
    // Hour 7 with minute index 5 is 07:50 tomorrow, still inside the night window.
    frm.cbHour->setCurrentIndex(7);
    frm.cbMinute->setCurrentIndex(5);
    frm.btnSmsSend->click();
    QVERIFY(env.prompt()->lastText().contains(QStringLiteral("오후 9시부터 다음 날 오전 8시")));
    frm.chkReserve->setChecked(false);
    // At 14:00 the send is accepted. The fixed clock is cleared after the click so polling runs on
    // real time.
    Clock::setFixed(QDateTime(today, QTime(14, 0)));
    frm.btnSmsSend->click();
    Clock::clearFixed();
    QTRY_VERIFY_WITH_TIMEOUT(env.prompt()->sawText(XroshotSession::kDoneText), 15000);
    const QJsonObject sent = m_peer->submitted().first().toObject();
    QCOMPARE(sent.value("sms").toString(), arrives);
    QCOMPARE(sent.value("advertising").toBool(), true);
    // Only the three customers kept receive the text, in Gono order.
    QCOMPARE(sent.value("recipients").toString(),
             QStringLiteral("고객000001:01055550001;고객000002:01055550002;고객000004:01055550004;"));
    QVERIFY(frm.memLog->toPlainText().contains(QStringLiteral("광고 제외 3명")));
    MessagingSettings::setKeysFile(QString());
}

QTEST_MAIN(TestXroshotScreen)
#include "tst_xroshotscreen.moc"
