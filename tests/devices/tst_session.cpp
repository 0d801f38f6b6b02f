// The card devices on the customer screen, over pseudo-terminals: set-up
// from the settings and Tamvo.ini, a reader swipe, a PET terminal visit
// through the screen's sale, and failures reported once.
#include "PtyDevice.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/PortNames.h"
#include "customers/TFrmSales.h"
#include "devices/CardDevices.h"
#include "devices/CardSession.h"
#include "devices/PetTerminal.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QPlainTextEdit>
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
} // namespace

class TstSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portNames();
    void readerSwipeStartsOneSale();
    void failuresReportedOnce();
    void strayKeysBeforeAPauseAreDropped();
    void petVisitThroughTheScreen();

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

    m_dev->send(";000");
    QTest::qWait(30);
    m_dev->send("12=99\r");
    QTRY_COMPARE(m_sales, QStringList{"00012"});
    QCOMPARE(Dm->currentGono(), QStringLiteral("00012"));
    // Two swipes in one burst: one sale, for the last one.
    m_dev->send(";00012=1\r;00001=2\r");
    QTRY_COMPARE(m_sales.size(), 2);
    QTest::qWait(200);
    QCOMPARE(m_sales, (QStringList{"00012", "00001"}));
    // Activations leave the open port as it is.
    s.FormActivate();
    s.FormActivate();
    QVERIFY(session.transport().isOpen());
    QVERIFY2(m_env->prompt()->shown.isEmpty(), qPrintable(m_env->prompt()->lastText()));
    s.reject();
    QVERIFY(!session.transport().isOpen());
}

void TstSession::strayKeysBeforeAPauseAreDropped()
{
    const int pause = TFrmSales::readerPauseMs;
    TFrmSales::readerPauseMs = 100;
    TFrmSales s;
    QTest::keyClicks(s.DBGrid, "77");
    QTest::qWait(250);
    QTest::keyClicks(s.DBGrid, "00012");
    QCOMPARE(s.readerBuffer(), QStringLiteral("00012"));
    QTest::keyClick(s.DBGrid, Qt::Key_Return);
    TFrmSales::readerPauseMs = pause;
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

QTEST_MAIN(TstSession)
#include "tst_session.moc"
