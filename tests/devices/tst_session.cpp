// The card devices on the customer screen, over pseudo-terminals: set-up
// from the settings and Tamvo.ini, a reader swipe, a PET terminal visit
// through the screen's sale, and failures reported once.
#include "PtyDevice.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/PortNames.h"
#include "customers/TFrmSales.h"
#include "data/CardQueries.h"
#include "devices/CardDevices.h"
#include "devices/CardSession.h"
#include "devices/DeviceLog.h"
#include "devices/Kb101sWriter.h"
#include "devices/PetTerminal.h"
#include "devices/Tw2000Writer.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTableView>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

using Action = TFrmSales::Action;

namespace {
QByteArray pet(const QByteArray &body)
{
    return FrameReader::frame(FrameReader::Check::XorFromStx, body);
}
QByteArray tw(const QByteArray &text)
{
    return FrameReader::frame(FrameReader::Check::XorFromText, text);
}
} // namespace

class TstSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portNames();
    void cardQueries();
    void readerSwipeStartsOneSale();
    void failuresReportedOnce();
    void keyboardReaderFollowsThePart();
    void mismatchedCheckBytesLoggedInDataFolder();
    void deviceNoiseRaisesOneBox_data();
    void deviceNoiseRaisesOneBox();
    void petVisitThroughTheScreen();
    void tw2000CardPresenceAndCancelledSale();
    void pausedStepDroppedWhenSettingsChange();

private:
    void settings(const QString &reader, const QString &port, const QString &device = QString());
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<ScriptedDevice> m_dev;
    QStringList m_sales;
};

void TstSession::init()
{
    m_env = std::make_unique<TestEnv>();
    m_env->addCustomer({{"Gono", "00001"}, {"gName", "첫손님"}});
    m_env->addCustomer({{"Gono", "00012"}, {"gName", "김철수"}, {"IssueCnt", 3}, {"BonusJanPay", 1600.0}});
    m_pty = std::make_unique<PtyPair>();
    m_dev = std::make_unique<ScriptedDevice>();
    PendingCard::clear();
    m_sales.clear();
    InstallCardDevices();
    TFrmSales::setActionHandler(Action::Sale, [this](TFrmSales &) { m_sales << Dm->currentGono(); });
}

void TstSession::cleanup()
{
    for (auto a : {Action::Sale, Action::DeviceSetup, Action::Read, Action::Init, Action::CardWriteBack, Action::DeviceClose})
        TFrmSales::setActionHandler(a, nullptr);
    m_dev.reset();
    m_pty.reset();
    m_env.reset();
}

void TstSession::settings(const QString &reader, const QString &port, const QString &device)
{
    Dm->updateSetup({{"Reader", reader}, {"Port", port}});
    if (!device.isEmpty())
        TamvoIni(m_env->programDir()).writeString(PortNames::Section, port, device);
}

void TstSession::portNames()
{
    IniFile ini = TamvoIni(m_env->programDir());
    QCOMPARE(PortNames::device("COM1", ini), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(PortNames::device("com4", ini), QStringLiteral("/dev/ttyS3"));
    QCOMPARE(PortNames::device("NONE", ini), QString());
    QCOMPARE(PortNames::device("COM0", ini), QString());
    QCOMPARE(PortNames::device("LPT1", ini), QString());
    ini.writeString(PortNames::Section, "COM3", "/dev/ttyUSB0");
    QCOMPARE(PortNames::device("COM3", ini), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(PortNames::offered({"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"}, ini, "COM7"),
             (QStringList{"COM1", "COM3", "COM7", "NONE"}));
}

void TstSession::cardQueries()
{
    CardQueries q(m_env->db());
    const auto c = q.customer("00012");
    QVERIFY(c);
    QCOMPARE(c->name, QStringLiteral("김철수"));
    QCOMPARE(c->issueCnt, 3);
    QCOMPARE(c->bonusJanPay, 1600.0);
    QCOMPARE(q.bumpIssueCount("00012"), std::optional<int>(4));
    QCOMPARE(q.customer("00012")->issueCnt, 4);
    QCOMPARE(q.bumpIssueCount("00001"), std::optional<int>(1)); // an empty count starts at one
    QVERIFY(!q.customer("99999"));
    QVERIFY(!q.bumpIssueCount("99999"));
}

void TstSession::readerSwipeStartsOneSale()
{
    QVERIFY(m_pty->start());
    settings("MST1222", "COM3", m_pty->program);
    Dm->updateSetup({{"ReadStart", 2}, {"ReadEnd", 5}});
    QVERIFY(m_dev->open(m_pty->device));
    TFrmSales s;
    s.FormActivate();
    CardSession &session = CardSession::of(s);
    QVERIFY(session.transport().isOpen());
    QCOMPARE(session.transport().device(), m_pty->program);

    int received = 0;
    QObject::connect(&session.transport(), &SerialTransport::received, &s,
                     [&received](const QByteArray &b) { received += int(b.size()); });
    m_dev->send(";000");
    QTRY_COMPARE(received, 4);
    QVERIFY(m_sales.isEmpty());
    m_dev->send("12=99\r");
    QTRY_COMPARE(m_sales, QStringList{"00012"});
    QCOMPARE(Dm->currentGono(), QStringLiteral("00012"));
    // Two swipes in one burst: one sale, for the first card.
    m_dev->send(";00001=1\r;00012=2\r");
    QTRY_COMPARE(m_sales.size(), 2);
    QCOMPARE(m_sales.last(), QStringLiteral("00001"));
    // The next swipe is read on its own: nothing of the burst was left over.
    m_dev->send(";00012=3\r");
    QTRY_COMPARE(m_sales.size(), 3);
    QCOMPARE(m_sales, (QStringList{"00012", "00001", "00012"}));
    // Activations leave the open port as it is.
    s.FormActivate();
    s.FormActivate();
    QVERIFY(session.transport().isOpen());
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    s.reject();
    QVERIFY(!session.transport().isOpen());
}

void TstSession::keyboardReaderFollowsThePart()
{
    TFrmSales s;
    // Whatever was typed before stays in front of the number: the reading
    // is the whole buffer, and the question names what was read.
    QTest::keyClicks(s.DBGrid, "77");
    QTest::keyClicks(s.DBGrid, "00012");
    QCOMPARE(s.readerBuffer(), QStringLiteral("7700012"));
    m_env->prompt()->no();
    QTest::keyClick(s.DBGrid, Qt::Key_Return);
    QVERIFY(m_env->prompt()->lastText().startsWith(QStringLiteral("카드번호 : 77000")));
    QVERIFY(m_sales.isEmpty());
    QCOMPARE(s.readerBuffer(), QString());
    // After No, the next reading stands on its own.
    QTest::keyClicks(s.DBGrid, "000");
    QTest::keyClicks(s.DBGrid, "12");
    QTest::keyClick(s.DBGrid, Qt::Key_Return);
    QCOMPARE(m_sales, QStringList{"00012"});
}

void TstSession::failuresReportedOnce()
{
    settings("KT2220", "COM5", "/dev/tamvo-missing-5");
    TFrmSales s;
    s.FormActivate();
    s.FormActivate();
    s.FormActivate();
    QCOMPARE(m_env->prompt()->shown.size(), 1);
    QVERIFY(m_env->prompt()->lastText().contains("/dev/tamvo-missing-5"));
    // Changed settings are tried (and reported) again.
    settings("KT2220", "COM6", "/dev/tamvo-missing-6");
    s.FormActivate();
    s.FormActivate();
    QCOMPARE(m_env->prompt()->shown.size(), 2);
    // The PET terminal without a port says so once and disables its buttons.
    settings("TP3700", "NONE");
    s.FormActivate();
    s.FormActivate();
    QCOMPARE(m_env->prompt()->shown.size(), 3);
    QCOMPARE(m_env->prompt()->lastText(), QStringLiteral("포트설정을 정확히 하세요"));
    QVERIFY(!s.btnRead->isEnabled() && !s.btnInit->isEnabled());
    // A keyboard reader needs nothing.
    settings("KBTYPE", "COM1");
    s.FormActivate();
    QCOMPARE(m_env->prompt()->shown.size(), 3);
}

void TstSession::petVisitThroughTheScreen()
{
    QVERIFY(m_pty->start());
    settings("TP3700", "COM2", m_pty->program);
    Dm->updateSetup({{"Title", "가게"}});
    QVERIFY(m_dev->open(m_pty->device));
    const QByteArray ACK(1, 0x06);
    m_dev->expect(pet("O"), pet("i00001"));
    m_dev->expect(ACK);
    m_dev->expect(pet("C" + ToJohab(QByteArray("WELCOME!!!     THANK YOU !!!  "))),
                  pet("r13abcde00000121000001600"));
    m_dev->expect(ACK);
    TFrmSales s;
    s.show();
    s.Memo->setVisible(true); // the device log shows the traffic
    s.FormActivate();
    CardSession &session = CardSession::of(s);
    QVERIFY(session.pet());
    QTRY_VERIFY2(session.pet()->cardIn(), qPrintable(m_dev->mismatch));
    QCOMPARE(Dm->currentGono(), QStringLiteral("00012")); // the card's customer is current
    QVERIFY(s.btnRead->isEnabled() && s.btnInit->isEnabled());
    // Activations in between do not disturb the card dialogue.
    s.FormActivate();
    QVERIFY(session.pet()->cardIn());

    // The sale posts (here: its pending update) and the write-back prints.
    TFrmSales::setActionHandler(Action::Sale, [this](TFrmSales &) {
        m_sales << Dm->currentGono();
        CardUpdate u = saleUpdate("00012", 12000, 600);
        PendingCard::set(u);
    });
    const QByteArray line = ToCp949(" 1216 판매      12,000          600        1,600");
    m_dev->expect(pet("P08" "00001600" + ToJohab(line + QByteArray(50 - line.size(), ' '))), pet("oW"));
    m_dev->expect(ACK + pet("X"));
    s.btnSalesClick();
    QCOMPARE(m_sales, QStringList{"00012"});
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    QVERIFY(!PendingCard::isPending());
    QTRY_VERIFY(s.Memo->toPlainText().contains("NORMAL CARD PRINT COMPLETE"));
    QVERIFY(s.Memo->toPlainText().contains("PortOpen-> OK!!"));
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
}

void TstSession::tw2000CardPresenceAndCancelledSale()
{
    QVERIFY(m_pty->start());
    settings("ZP2000", "COM4", m_pty->program);
    QVERIFY(m_dev->open(m_pty->device));
    const QByteArray ACK(1, 0x06), ENQ(1, 0x05);
    m_dev->expect(tw("C20"), ACK);
    m_dev->expect(ENQ, tw("P0000"));
    bool present = false;
    TFrmSales s;
    s.FormActivate();
    CardSession &session = CardSession::of(s);
    QVERIFY(session.tw2000());
    // A pseudo-terminal has no DSR line: the probe stands in for it.
    session.transport().setPresenceProbe([&present] { return present; });
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    m_dev->expect(tw("C61"), ACK);
    m_dev->expect(ENQ, tw("P0000" "1000120307"));
    present = true;
    QTRY_VERIFY2_WITH_TIMEOUT(session.tw2000()->cardIn(), qPrintable(m_dev->mismatch), 4000);
    // The sale dialog is cancelled: nothing pending, the card goes back.
    m_dev->expect(tw("C30"));
    s.btnSalesClick();
    QCOMPARE(m_sales.size(), 1);
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    QVERIFY(!session.tw2000()->cardIn());
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
}

void TstSession::pausedStepDroppedWhenSettingsChange()
{
    QVERIFY(m_pty->start());
    settings("KB101S", "COM4", m_pty->program);
    QVERIFY(m_dev->open(m_pty->device));
    m_dev->expect(tw("C00"), FrameReader::frame(FrameReader::Check::None, "P1402"));
    TFrmSales s;
    s.FormActivate();
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    QTRY_VERIFY(CardSession::of(s).stepsWaiting() > 0);
    // The writer's one-second pause is pending when the device changes:
    // the old dialogue is gone and nothing of it runs afterwards.
    m_dev->expect(tw("C20"));
    settings("ZP2000", "COM4", m_pty->program);
    s.FormActivate();
    QVERIFY(!CardSession::of(s).kb101s());
    QVERIFY(CardSession::of(s).transport().isOpen());
    // Once the old pause is due, a late "C14" of the old writer would have
    // gone out; the port keeps order, so it would arrive before the eject.
    QTRY_COMPARE_WITH_TIMEOUT(CardSession::of(s).stepsWaiting(), 0, 5000);
    m_dev->expect(tw("C00"));
    CardSession::of(s).eject();
    QTRY_VERIFY2(m_dev->done() || !m_dev->mismatch.isEmpty(), qPrintable(m_dev->mismatch));
    QVERIFY2(m_dev->mismatch.isEmpty(), qPrintable(m_dev->mismatch));
}

void TstSession::mismatchedCheckBytesLoggedInDataFolder()
{
    QVERIFY(m_pty->start());
    settings("ZP2000", "COM4", m_pty->program);
    QVERIFY(m_dev->open(m_pty->device));
    const QByteArray ACK(1, 0x06), ENQ(1, 0x05);
    auto spoil = [](QByteArray f) {
        f[f.size() - 1] = char(f[f.size() - 1] ^ 0x55);
        return f;
    };
    m_dev->expect(tw("C20"), ACK);
    m_dev->expect(ENQ, spoil(tw("P0000")));
    bool present = false;
    TFrmSales s;
    s.FormActivate();
    CardSession &session = CardSession::of(s);
    session.transport().setPresenceProbe([&present] { return present; });
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    // The card's frame comes cut short once, then whole with a wrong check byte.
    m_dev->expect(tw("C61"), ACK);
    m_dev->expect(ENQ, QByteArray("\x02P00", 3) + spoil(tw("P0000" "1000120307")));
    present = true;
    QTRY_VERIFY2_WITH_TIMEOUT(session.tw2000()->cardIn(), qPrintable(m_dev->mismatch), 4000);
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));

    QFile f(QDir(m_env->dataDir()).filePath("device.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].contains(QStringLiteral("카드 장치(ZP2000): 검사 바이트 불일치")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("재동기화: 끝나지 않은 프레임을 버림 [P0")), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QStringLiteral("검사 바이트 불일치")) && lines[2].contains("[P00001000120307]"),
             qPrintable(lines[2]));
    // The main window's status bar shows the last one.
    QVERIFY(DeviceLog::shared().lastProblem().endsWith(lines[2].section(": ", 1, -1)));
}

namespace {
// Message boxes that stay up (running the event loop) until told to go,
// counting how many are up at once.
class HeldPrompt : public PromptHandler
{
public:
    std::function<bool()> until;
    int depth = 0, maxDepth = 0;
    QStringList texts;
    void info(QWidget *, const QString &text, const QString &) override
    {
        texts << text;
        maxDepth = qMax(maxDepth, ++depth);
        // A ticking timer so the loop never sleeps past the condition.
        QTimer tick;
        tick.start(20);
        QElapsedTimer t;
        t.start();
        while (!until() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        --depth;
    }
    void error(QWidget *p, const QString &text, const QString &title) override { info(p, text, title); }
    bool confirm(QWidget *, const QString &text, const QString &) override
    {
        texts << text;
        return false;
    }
    std::optional<QString> input(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    int execDialog(QDialog *) override { return 0; }
};
} // namespace

void TstSession::deviceNoiseRaisesOneBox_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("KB101S") << "KB101S";
    QTest::newRow("ZP2000") << "ZP2000";
}

void TstSession::deviceNoiseRaisesOneBox()
{
    QFETCH(QString, reader);
    // A megabyte of random bytes with unknown error frames strewn in.
    QRandomGenerator rng(20261217);
    QByteArray noise(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); i += 4) {
        const quint32 v = rng.generate();
        memcpy(noise.data() + i, &v, 4);
    }
    for (int i = 0; i < 100; ++i) {
        const QByteArray f = FrameReader::frame(reader == "KB101S" ? FrameReader::Check::None : FrameReader::Check::XorFromText,
                                                i % 2 ? "NC2077" : "NC20");
        noise.replace(qsizetype(rng.bounded(noise.size() - 16)), f.size(), f);
    }
    // The notices the bare dialogue gives for these bytes.
    FakeHost ref;
    int expected = 0;
    if (reader == "KB101S") {
        Kb101sWriter w(ref);
        w.start();
        w.feed(noise);
        expected = int(ref.shown.size());
    } else {
        Tw2000Writer w(ref);
        w.start();
        w.feed(noise);
        expected = int(ref.shown.size());
    }
    QVERIFY2(expected > 50, qPrintable(QString::number(expected)));

    QVERIFY(m_pty->start());
    settings(reader, "COM4", m_pty->program);
    QVERIFY(m_dev->open(m_pty->device));
    auto *held = new HeldPrompt;
    Prompt::setHandler(std::unique_ptr<PromptHandler>(held));
    TFrmSales s;
    s.FormActivate();
    CardSession &session = CardSession::of(s);
    session.transport().setPresenceProbe([] { return false; });
    qsizetype received = 0;
    QObject::connect(&session.transport(), &SerialTransport::received, &s,
                     [&received](const QByteArray &b) { received += b.size(); });
    held->until = [&] { return received >= noise.size(); };
    m_dev->send(noise);
    QTRY_VERIFY_WITH_TIMEOUT(received >= noise.size() && !session.noticeShowing(), 120000);
    // One box, never two at once; every other notice counted while it was up.
    QCOMPARE(held->maxDepth, 1);
    QCOMPARE(held->texts.size(), 1);
    QCOMPARE(held->texts[0], ref.shown[0]);
    QCOMPARE(session.noticesShown(), 1);
    // The other notices are counted, never more than the noise holds: how
    // the pseudo-terminal cuts the stream decides where frames resynchronise.
    QVERIFY2(session.noticeRepeats() > 0 && session.noticeRepeats() <= expected - 1,
             qPrintable(QStringLiteral("%1 of %2").arg(session.noticeRepeats()).arg(expected - 1)));
    QVERIFY(ref.shown.contains(QStringLiteral("알 수 없는 오류 코드 NC20")));
    if (reader == "KB101S")
        QVERIFY(ref.shown.contains(QStringLiteral("알 수 없는 오류 코드 NC2077")));
    QVERIFY(!ref.shown.contains(QString()));
    // The count is in the device log, and so the status bar.
    QVERIFY2(DeviceLog::shared().lastProblem().contains(QStringLiteral("장치 알림 %1건이 더").arg(session.noticeRepeats())),
             qPrintable(DeviceLog::shared().lastProblem()));
    QFile f(QDir(m_env->dataDir()).filePath("device.log"));
    QVERIFY(f.size() > 0 && f.size() <= DeviceLog::kMaxBytes);
    Prompt::setHandler(nullptr);
}

QTEST_MAIN(TstSession)
#include "tst_session.moc"
