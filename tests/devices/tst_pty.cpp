#include "PtyDevice.h"
#include "common/Cp949.h"
#include "devices/FrameReader.h"
#include "devices/Kb101sWriter.h"
#include "devices/PetTerminal.h"
#include "devices/ReaderAssembler.h"
#include "devices/Tw2000Writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Card visits over a pseudo-terminal pair, byte for byte: the program's
// dialogue on one end through SerialTransport, a scripted device on the other.
namespace {
const QByteArray ACK(1, 0x06), ENQ(1, 0x05);
const char US = 0x1F, RS = 0x1E;

QByteArray pet(const QByteArray &body)
{
    return FrameReader::frame(FrameReader::Check::XorFromStx, body);
}
QByteArray tw(const QString &text)
{
    return FrameReader::frame(FrameReader::Check::XorFromText, ToCp949(text));
}
QByteArray kb(const QByteArray &text)
{
    return FrameReader::frame(FrameReader::Check::None, text);
}
} // namespace

class TstPty : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lineSettingsByReader();
    void readerSwipe();
    void petIssuedCardVisit();
    void petNewCardVisit();
    void tw2000Visits_data();
    void tw2000Visits();
    void kb101sVisits_data();
    void kb101sVisits();
    void mismatchedCheckBytesAccepted_data();
    void mismatchedCheckBytesAccepted();

private:
    bool connectPair(const LineSettings &line = LineSettings());
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<ScriptedDevice> m_dev;
    std::unique_ptr<PortHost> m_host;
};

void TstPty::init()
{
    PendingCard::clear();
    m_pty = std::make_unique<PtyPair>();
    m_dev = std::make_unique<ScriptedDevice>();
    m_host = std::make_unique<PortHost>();
    m_host->customers.insert("00012", CardCustomer{"00012", "김철수", 3, 1600});
}

void TstPty::cleanup()
{
    m_host.reset();
    m_dev.reset();
    m_pty.reset();
}

bool TstPty::connectPair(const LineSettings &line)
{
    if (!m_pty->start())
        return false;
    QString err;
    if (!m_host->transport.open(m_pty->program, line, &err)) {
        qWarning() << err;
        return false;
    }
    return m_dev->open(m_pty->device);
}

void TstPty::lineSettingsByReader()
{
    const QList<std::tuple<QString, QSerialPort::DataBits, QSerialPort::Parity, QSerialPort::StopBits>> rows = {
        {"KT2220", QSerialPort::Data7, QSerialPort::EvenParity, QSerialPort::TwoStop},
        {"MST1222", QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop},
        {"WMR-100", QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop},
        {"JST1320", QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::TwoStop},
        {"TW2000", QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop}};
    for (const auto &[reader, bits, parity, stop] : rows) {
        const LineSettings s = LineSettings::forReader(reader);
        QCOMPARE(s.dataBits, bits);
        QCOMPARE(s.parity, parity);
        QCOMPARE(s.stopBits, stop);
    }
    // A pseudo-terminal takes 7E2 too; an open port with the same settings stays as it is.
    QVERIFY(connectPair(LineSettings::forReader("KT2220")));
    QVERIFY(m_host->transport.open(m_pty->program, LineSettings::forReader("KT2220")));
    QVERIFY(m_host->transport.isOpen());
    // Card presence comes from the probe where there is no DSR line.
    bool present = false;
    m_host->transport.setPresenceProbe([&present] { return present; });
    QVERIFY(!m_host->transport.cardPresent());
    present = true;
    QVERIFY(m_host->transport.cardPresent());
    QString err;
    SerialTransport none;
    QVERIFY(!none.open("/dev/tamvo-no-such-port", LineSettings(), &err));
    QVERIFY(err.contains("/dev/tamvo-no-such-port"));
}

void TstPty::readerSwipe()
{
    QVERIFY(connectPair(LineSettings::forReader("MST1222")));
    ReaderAssembler a;
    int received = 0;
    QStringList readings;
    QObject::connect(&m_host->transport, &SerialTransport::received, [&](const QByteArray &b) {
        received += int(b.size());
        const QString r = a.feed(b);
        if (!r.isEmpty())
            readings << r;
    });
    // Half a swipe arrives on its own; the rest, whenever it comes, completes it.
    m_dev->send(";000");
    QTRY_COMPARE(received, 4);
    QCOMPARE(a.buffered(), 4);
    m_dev->send("12=99\r");
    QTRY_COMPARE(readings, QStringList{";00012=99"});
    // Two swipes written at once: the number is cut from the first.
    m_dev->send(";00001=1\r;00002=2\r");
    QTRY_COMPARE(received, 4 + 6 + 18);
    QTRY_VERIFY(readings.size() >= 2);
    QVERIFY2(readings[1].startsWith(";00001=1"), qPrintable(readings[1]));
}

void TstPty::petIssuedCardVisit()
{
    QVERIFY(connectPair());
    PetTerminal t(*m_host);
    QObject::connect(&m_host->transport, &SerialTransport::received, [&t](const QByteArray &b) { t.feed(b); });
    m_dev->expect(pet("O"), pet("i00001"));
    m_dev->expect(ACK);
    m_dev->expect(pet("C" + ToJohab(QByteArray("WELCOME!!!     THANK YOU !!!  "))),
                  pet("r13abcde00000121000001600")); // issued card of customer 12, issue digit 3, line 10
    m_dev->expect(ACK);
    t.start();
    QTRY_VERIFY2(t.cardIn(), qPrintable(m_dev->mismatch));
    QCOMPARE(m_host->made, QStringList{"00012"});
    QVERIFY(m_host->shown.isEmpty());
    QCOMPARE(m_host->delays, QList<int>{100});

    PendingCard::set(saleUpdate("00012", 12000, 600));
    const QByteArray line = ToCp949(" 1216 판매      12,000          600        1,600");
    m_dev->expect(pet("P08" "00001600" + ToJohab(line + QByteArray(50 - line.size(), ' '))), pet("oW"));
    m_dev->expect(ACK + pet("X"));
    t.writeBack({m_host->customers.value("00012"), "가게"});
    QVERIFY(!t.cardIn());
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    QVERIFY(m_dev->mismatch.isEmpty());
    QVERIFY(!PendingCard::isPending());
    QCOMPARE(m_host->bumps, 0);
}

void TstPty::petNewCardVisit()
{
    QVERIFY(connectPair());
    PetTerminal t(*m_host);
    QObject::connect(&m_host->transport, &SerialTransport::received, [&t](const QByteArray &b) { t.feed(b); });
    m_dev->expect(pet("O"), pet("i00001"));
    m_dev->expect(ACK);
    m_dev->expect(pet("C" + ToJohab(QByteArray("WELCOME!!!     THANK YOU !!!  "))), pet("j"));
    m_dev->expect(ACK);
    t.start();
    QTRY_VERIFY2(t.cardIn() && t.blankCard(), qPrintable(m_dev->mismatch));

    PendingCard::set(saleUpdate("00012", 12000, 600));
    QByteArray lines;
    for (const QString &l : {QStringLiteral("회원번호: 00012                       ( 4 )"), QStringLiteral("회원성명: 김철수"),
                             QStringLiteral("가게"), QString(49, '='),
                             QStringLiteral(" 월일 구분      금 액         적 립        누계"), QString(49, '=')}) {
        const QByteArray w = ToCp949(l);
        lines += w + QByteArray(50 - w.size(), ' ');
    }
    const QByteArray line = ToCp949(" 1216 판매      12,000          600        1,600");
    m_dev->expect(pet("I14001" "0000012" "06" "00001600" + ToJohab(lines)), pet("oW"));
    m_dev->expect(ACK + pet("P08" "00001600" + ToJohab(line + QByteArray(50 - line.size(), ' '))), pet("oW"));
    m_dev->expect(ACK + pet("X"));
    t.writeBack({m_host->customers.value("00012"), "가게"});
    QTRY_VERIFY2(m_dev->done(), qPrintable(m_dev->mismatch));
    QVERIFY(m_dev->mismatch.isEmpty());
    QCOMPARE(m_host->customers.value("00012").issueCnt, 4);
    QVERIFY(!t.cardIn());
}

void TstPty::tw2000Visits_data()
{
    QTest::addColumn<QByteArray>("magnetic");
    QTest::addColumn<QString>("shown");
    QTest::newRow("blank card") << QByteArray("0000000000") << "";
    QTest::newRow("issued card") << QByteArray("1000120307") << "";
    QTest::newRow("full card") << QByteArray("1000120326") << "새로운 카드를 삽입 하세요.";
}

void TstPty::tw2000Visits()
{
    QFETCH(QByteArray, magnetic);
    QFETCH(QString, shown);
    QVERIFY(connectPair());
    Tw2000Writer w(*m_host);
    QObject::connect(&m_host->transport, &SerialTransport::received, [&w](const QByteArray &b) { w.feed(b); });
    const QByteArray P = tw("P0000");
    // Set-up, then the card goes in (DSR on).
    m_dev->expect(tw("C20"), ACK);
    m_dev->expect(ENQ, P);
    w.start();
    QTRY_VERIFY2(m_dev->done() && w.awaiting() == 1, qPrintable(m_dev->mismatch));
    m_dev->expect(tw("C61"), ACK);
    m_dev->expect(ENQ, tw("P0000" + QString::fromLatin1(magnetic)));
    w.presence(true);
    if (!shown.isEmpty()) {
        m_dev->expect(tw("C30"));
        QTRY_VERIFY2(m_dev->done() && !m_host->shown.isEmpty(), qPrintable(m_dev->mismatch));
        QCOMPARE(m_host->shown, QStringList{shown});
        QVERIFY(!w.cardIn());
        return;
    }
    QTRY_VERIFY2(w.cardIn(), qPrintable(m_dev->mismatch));
    const bool blank = magnetic.startsWith('0');
    QCOMPARE(w.blankCard(), blank);

    PendingCard::set(saleUpdate("00012", 12000, 600));
    const QString line = QStringLiteral("1216 판매  12,000     600   1,600");
    if (blank) {
        m_dev->expect(tw("C70" "1000120405"), ACK);
        m_dev->expect(ENQ, P);
        const QStringList heads = {QString(US) + "2회원번호:" + US + "300012" + US + "2          (04)",
                                   QString(US) + "2회원이름:" + US + "3김철수", QString(US) + "2가게",
                                   QString(US) + "2" + QString(31, '-'),
                                   QString(US) + "2 월 일 구분     금 액     적 립     누계"};
        for (int i = 0; i < 5; ++i) {
            m_dev->expect(tw("C90" + CardText::twoDigits(i) + heads[i]), ACK);
            m_dev->expect(ENQ, P);
        }
        m_dev->expect(tw("C91" "05" + QString(US) + "2" + line), ACK);
    } else {
        m_dev->expect(tw("C70" "1000120308"), ACK);
        m_dev->expect(ENQ, P);
        m_dev->expect(tw("C91" "08" + QString(US) + "2" + line), ACK);
    }
    m_dev->expect(ENQ, P);
    w.writeBack({m_host->customers.value("00012"), "가게"});
    QTRY_VERIFY2(m_dev->done() && w.operation() == Tw2000Writer::Idle && w.awaiting() == 1, qPrintable(m_dev->mismatch));
    QVERIFY(m_dev->mismatch.isEmpty());
    QCOMPARE(m_host->customers.value("00012").issueCnt, blank ? 4 : 3);
    QVERIFY(!w.cardIn() && !PendingCard::isPending());
}

void TstPty::kb101sVisits_data()
{
    tw2000Visits_data();
    QTest::newRow("full card, next line 26") << QByteArray("1000120325") << "새로운 카드를 삽입 하세요.";
}

void TstPty::kb101sVisits()
{
    QFETCH(QByteArray, magnetic);
    QFETCH(QString, shown);
    QVERIFY(connectPair());
    Kb101sWriter w(*m_host);
    QObject::connect(&m_host->transport, &SerialTransport::received, [&w](const QByteArray &b) { w.feed(b); });
    const bool blank = magnetic.startsWith('0');
    m_dev->expect(tw("C00"));
    w.start();
    m_dev->expect(kb("C14"), kb(blank ? QByteArray("P6002") : "P3000" + magnetic + QByteArray(20, '0')));
    m_dev->expect(kb("C10"), kb("P1000"));
    w.read();
    if (!shown.isEmpty()) {
        m_dev->expect(kb("C20"), kb("P2000"));
        QTRY_VERIFY2(m_dev->done() && !m_host->shown.isEmpty(), qPrintable(m_dev->mismatch));
        QCOMPARE(m_host->shown, QStringList{shown});
        QVERIFY(!w.cardIn());
        // After the eject, one second on, the writer waits for a card again.
        m_dev->expect(kb("C14"));
        QTRY_VERIFY2_WITH_TIMEOUT(m_dev->done(), qPrintable(m_dev->mismatch), 3000);
        return;
    }
    QTRY_VERIFY2(w.cardIn(), qPrintable(m_dev->mismatch));
    QCOMPARE(w.blankCard(), blank);

    PendingCard::set(saleUpdate("00012", 12000, 600));
    const QByteArray P = kb("P1000");
    auto c50 = [](const QByteArray &head, const QString &text) { return kb("C50" + head + ToJohab(text)); };
    const QString line = QStringLiteral("1216 판매       12,000        600      1,600");
    if (blank) {
        m_dev->expect(kb("C40" "1000120405" + QByteArray(20, '0')), P);
        m_dev->expect(c50(QByteArray("00") + US + "03", "회원번호:00012      (04)"), P);
        m_dev->expect(c50(QByteArray("01") + US + "03", "회원이름:김철수"), P);
        m_dev->expect(c50(QByteArray("02") + RS + "04", "가게"), P);
        m_dev->expect(c50(QByteArray("03") + RS + "03", QString(47, '-')), P);
        m_dev->expect(c50(QByteArray("04") + RS + "03", " 월일 구분        금 액      적 립      누 계"), P);
        m_dev->expect(c50(QByteArray("05") + RS + "04", line), P);
    } else {
        m_dev->expect(kb("C40" "1000120308" + QByteArray(20, '0')), P);
        m_dev->expect(c50(QByteArray("08") + RS + "04", line), P);
    }
    m_dev->expect(kb("C20"), kb("P2000"));
    m_dev->expect(kb("C14"));
    w.writeBack({m_host->customers.value("00012"), "가게"});
    QTRY_VERIFY2_WITH_TIMEOUT(m_dev->done(), qPrintable(m_dev->mismatch), 4000);
    QVERIFY(m_dev->mismatch.isEmpty());
    QCOMPARE(m_host->customers.value("00012").issueCnt, blank ? 4 : 3);
    QVERIFY(!w.cardIn() && !PendingCard::isPending());
}

void TstPty::mismatchedCheckBytesAccepted_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("flip");
    for (int flip : {0x01, 0x80})
        for (const char *d : {"TP3700", "TW2000"})
            QTest::addRow("%s, check byte ^ 0x%02x", d, flip) << QString::fromLatin1(d) << flip;
}

void TstPty::mismatchedCheckBytesAccepted()
{
    QFETCH(QString, device);
    QFETCH(int, flip);
    auto spoil = [flip](QByteArray f) {
        f[f.size() - 1] = char(f[f.size() - 1] ^ flip);
        return f;
    };
    QTemporaryDir dir;
    m_host->deviceLog.setFolder(dir.path());
    m_host->deviceName = device;
    QVERIFY(connectPair());
    if (device == "TP3700") {
        PetTerminal t(*m_host);
        QObject::connect(&m_host->transport, &SerialTransport::received, [&t](const QByteArray &b) { t.feed(b); });
        // Every reply of the terminal carries a check byte we would not have sent.
        m_dev->expect(pet("O"), spoil(pet("i00001")));
        m_dev->expect(ACK);
        m_dev->expect(pet("C" + ToJohab(QByteArray("WELCOME!!!     THANK YOU !!!  "))),
                      spoil(pet("r13abcde00000121000001600")));
        m_dev->expect(ACK);
        t.start();
        QTRY_VERIFY2(t.cardIn() && m_dev->done(), qPrintable(m_dev->mismatch));
        QCOMPARE(m_host->made, QStringList{"00012"});
    } else {
        Tw2000Writer w(*m_host);
        QObject::connect(&m_host->transport, &SerialTransport::received, [&w](const QByteArray &b) { w.feed(b); });
        m_dev->expect(tw("C20"), ACK);
        m_dev->expect(ENQ, spoil(tw("P0000")));
        w.start();
        QTRY_VERIFY2(m_dev->done() && w.awaiting() == 1, qPrintable(m_dev->mismatch));
        m_dev->expect(tw("C61"), ACK);
        m_dev->expect(ENQ, spoil(tw("P0000" "1000120307")));
        w.presence(true);
        QTRY_VERIFY2(w.cardIn() && m_dev->done(), qPrintable(m_dev->mismatch));
        QCOMPARE(w.nextLine(), 8);
    }
    QVERIFY(m_dev->mismatch.isEmpty());
    QVERIFY(m_host->shown.isEmpty());
    // One line per frame in the device log, naming the device and both bytes.
    QFile f(dir.filePath("device.log"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    for (const QString &l : lines) {
        QVERIFY2(l.contains(QStringLiteral("카드 장치(%1): 검사 바이트 불일치(받음 0x").arg(device)), qPrintable(l));
        QVERIFY2(l.contains(QStringLiteral("프레임은 받아들임")), qPrintable(l));
    }
    QVERIFY(m_host->deviceLog.lastProblem().contains(QStringLiteral("검사 바이트 불일치")));
}

QTEST_GUILESS_MAIN(TstPty)
#include "tst_pty.moc"
