#include "DeviceTestUtil.h"
#include "common/Cp949.h"
#include "devices/FrameReader.h"
#include "devices/Kb101sWriter.h"
#include "devices/PetTerminal.h"
#include "devices/ReaderAssembler.h"
#include "devices/Tw2000Writer.h"

#include <QTest>

using Check = FrameReader::Check;
Q_DECLARE_METATYPE(FrameReader::Check)

namespace {
QList<QByteArray> frames(const QList<FrameReader::Event> &events, int *bad = nullptr)
{
    QList<QByteArray> r;
    for (const auto &e : events) {
        if (e.kind == FrameReader::Event::Frame)
            r << e.body;
        else if (bad && e.kind == FrameReader::Event::BadCheck)
            ++*bad;
    }
    return r;
}

QByteArray petFrame(const QByteArray &body)
{
    return FrameReader::frame(Check::XorFromStx, body);
}
QByteArray twFrame(const QByteArray &body)
{
    return FrameReader::frame(Check::XorFromText, body);
}
QByteArray kbFrame(const QByteArray &body)
{
    return FrameReader::frame(Check::None, body);
}
} // namespace

class TstProtocols : public QObject
{
    Q_OBJECT
private slots:
    void init() { PendingCard::clear(); }

    void framesSplitAtEveryByte_data();
    void framesSplitAtEveryByte();
    void badCheckByteGivesNoFrame_data() { framesSplitAtEveryByte_data(); }
    void badCheckByteGivesNoFrame();
    void stxResynchronisesAndBufferIsBounded();

    void readerRecords_data();
    void readerRecords();

    void petCommandFrames();
    void petRangeCodes_data();
    void petRangeCodes();
    void petIssueBytes();
    void petPrintLines_data();
    void petPrintLines();
    void petEveryErrorCode();
    void petResponses_data();
    void petResponses();
    void petCardChecks_data();
    void petCardChecks();

    void twFrameAndErrors();
    void twCardChecks_data();
    void twCardChecks();
    void twWriteRefusals_data();
    void twWriteRefusals();

    void kbErrorsAndPauses();
    void kbCardChecks_data();
    void kbCardChecks();
};

void TstProtocols::framesSplitAtEveryByte_data()
{
    QTest::addColumn<Check>("check");
    QTest::newRow("no check byte") << Check::None;
    QTest::newRow("xor of text") << Check::XorFromText;
    QTest::newRow("xor from stx") << Check::XorFromStx;
}

void TstProtocols::framesSplitAtEveryByte()
{
    QFETCH(Check, check);
    // Noise before the first STX, then two frames back to back.
    const QByteArray one("P000011234505"), two("N0003");
    const QByteArray stream = QByteArray("zz\x03\xFF", 4) + FrameReader::frame(check, one) + FrameReader::frame(check, two);
    for (int cut = 0; cut <= stream.size(); ++cut) {
        FrameReader r(check);
        QList<FrameReader::Event> ev = r.feed(stream.left(cut));
        ev += r.feed(stream.mid(cut));
        QCOMPARE(frames(ev), (QList<QByteArray>{one, two}));
        QCOMPARE(r.buffered(), 0);
    }
    // Byte by byte.
    FrameReader r(check);
    QList<FrameReader::Event> ev;
    for (char c : stream)
        ev += r.feed(QByteArray(1, c));
    QCOMPARE(frames(ev), (QList<QByteArray>{one, two}));
}

void TstProtocols::badCheckByteGivesNoFrame()
{
    QFETCH(Check, check);
    if (check == Check::None)
        QSKIP("frames without a check byte");
    for (int flip = 1; flip < 256; flip <<= 1) {
        QByteArray bad = FrameReader::frame(check, "P0000");
        bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ flip);
        FrameReader r(check);
        int bads = 0;
        const auto got = frames(r.feed(bad + FrameReader::frame(check, "P1111")), &bads);
        QCOMPARE(got, QList<QByteArray>{QByteArray("P1111")});
        QCOMPARE(bads, 1);
    }
    // A changed body byte is caught the same way.
    QByteArray bad = FrameReader::frame(check, "P0000");
    bad[2] = 'Q';
    FrameReader r(check);
    QVERIFY(frames(r.feed(bad)).isEmpty());
}

void TstProtocols::stxResynchronisesAndBufferIsBounded()
{
    FrameReader r(Check::XorFromText, false, 64);
    // A frame cut short by a new STX is dropped; the new one is read.
    QCOMPARE(frames(r.feed(QByteArray("\x02P12", 4) + twFrame("P3456"))), QList<QByteArray>{QByteArray("P3456")});
    // An endless frame never grows the buffer past its limit.
    const QByteArray flood = QByteArray(1, 0x02) + QByteArray(10000, 'A');
    for (int i = 0; i < flood.size(); i += 100) {
        r.feed(flood.mid(i, 100));
        QVERIFY(r.buffered() <= 64);
    }
    QCOMPARE(frames(r.feed(QByteArray(1, 0x03) + twFrame("P0000"))), QList<QByteArray>{QByteArray("P0000")});
    // ACKs between frames, as the TW2000 sends them.
    FrameReader a(Check::XorFromText, true);
    const auto ev = a.feed(QByteArray(1, 0x06) + twFrame("P0000") + QByteArray(1, 0x06));
    QCOMPARE(ev.size(), 3);
    QCOMPARE(ev[0].kind, FrameReader::Event::Ack);
    QCOMPARE(ev[2].kind, FrameReader::Event::Ack);
}

void TstProtocols::readerRecords_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("one swipe in pieces") << QList<QByteArray>{";123", "45=99", "\r"} << QList<int>{0, 20, 40}
                                         << QStringList{{}, {}, ";12345=99"};
    QTest::newRow("noise before a pause is dropped") << QList<QByteArray>{"x7", ";12345=99\r"} << QList<int>{0, 2000}
                                                     << QStringList{{}, ";12345=99"};
    QTest::newRow("two swipes in one burst: the last counts")
        << QList<QByteArray>{";11111=1\r;22222=2\r"} << QList<int>{0} << QStringList{";22222=2"};
    QTest::newRow("line feed and controls dropped") << QList<QByteArray>{"\x01" "12345\r\n"} << QList<int>{0}
                                                    << QStringList{"12345"};
    QTest::newRow("bare carriage return is nothing") << QList<QByteArray>{"\r", "\r"} << QList<int>{0, 10}
                                                     << QStringList{{}, {}};
}

void TstProtocols::readerRecords()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, times);
    QFETCH(QStringList, readings);
    ReaderAssembler a(500);
    for (int i = 0; i < chunks.size(); ++i)
        QCOMPARE(a.feed(chunks[i], times[i]), readings[i]);
    ReaderAssembler bounded(500, 16);
    bounded.feed(QByteArray(1000, '9'), 0);
    QVERIFY(bounded.buffered() <= 16);
}

void TstProtocols::petCommandFrames()
{
    FakeHost h;
    PetProtocol p([&h](const QByteArray &b) { h.send(b); });
    QCOMPARE(p.checkTerminal(), 0);
    QCOMPARE(h.take(), QByteArray("\x02O\x03", 3) + char(0x02 ^ 'O' ^ 0x03));
    QCOMPARE(p.eject(), 0);
    QCOMPARE(h.take(), petFrame("X"));
    QCOMPARE(p.buzzer(2), 0);
    QCOMPARE(h.take(), petFrame("F2"));
    QCOMPARE(p.showLcd("WELCOME", "HI"), 0);
    QCOMPARE(h.take(), petFrame("CWELCOME        HI" + QByteArray(13, ' ')));
    QCOMPARE(p.showLcd({}, {}), 0);
    QCOMPARE(h.take(), petFrame("C" + PetProtocol::banner().toLatin1()));
    QCOMPARE(PetProtocol::banner().size(), 30);
}

void TstProtocols::petRangeCodes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("customer");
    QTest::addColumn<qint64>("sum");
    QTest::addColumn<int>("code");
    QTest::newRow("mark card") << 0 << 3 << qint64(1) << qint64(0) << 72;
    QTest::newRow("unknown type") << 0 << 2 << qint64(1) << qint64(0) << 71;
    QTest::newRow("7 digits: 10,000,000") << 0 << 1 << qint64(10000000) << qint64(0) << 66;
    QTest::newRow("9 digits: 999,999,999") << 1 << 1 << qint64(999999999) << qint64(0) << 0;
    QTest::newRow("9 digits: 1,000,000,000") << 1 << 1 << qint64(1000000000) << qint64(0) << 66;
    QTest::newRow("sum 100,000,000") << 0 << 1 << qint64(1) << qint64(100000000) << 69;
    QTest::newRow("negative sum") << 0 << 1 << qint64(1) << qint64(-1) << 69;
}

void TstProtocols::petRangeCodes()
{
    QFETCH(int, mode);
    QFETCH(int, type);
    QFETCH(qint64, customer);
    QFETCH(qint64, sum);
    QFETCH(int, code);
    FakeHost h;
    PetProtocol p([&h](const QByteArray &b) { h.send(b); });
    PetIssueRequest r;
    r.cardType = type;
    r.customer = customer;
    r.sum = sum;
    QCOMPARE(p.issueCard(r), int(PetProtocol::NotInitialized));
    PetSettings s;
    s.customerMode = mode;
    p.setInitial(s);
    QCOMPARE(p.issueCard(r), code);
    QCOMPARE(h.sent.isEmpty(), code != 0);
    // Buzzer digits out of range send nothing either.
    h.sent.clear();
    for (int n : {0, 10, -1})
        QCOMPARE(p.buzzer(n), 68);
    QVERIFY(h.sent.isEmpty());
    QCOMPARE(PetProtocol::resultText(68), QStringLiteral("-> BUZZER RANGE( 1 ~ 9 )"));
    QCOMPARE(PetProtocol::resultText('Z'), QStringLiteral("-> Z"));
}

void TstProtocols::petIssueBytes()
{
    FakeHost h;
    PetProtocol p([&h](const QByteArray &b) { h.send(b); });
    p.setInitial(PetTerminal::defaultSettings());
    PetIssueRequest r;
    r.issueDigit = 3;
    r.customer = 12345;
    r.sum = 1500;
    r.lines = {QStringLiteral("회원번호: 12345"), QStringLiteral("회원성명: 똠방각하"), QStringLiteral("가게"),
               QString(49, '='), QString(), QString(60, 'x')};
    QCOMPARE(p.issueCard(r), 0);
    QByteArray text;
    for (const QString &l : r.lines) {
        const QByteArray w = ToCp949(l).left(50);
        text += w + QByteArray(50 - w.size(), ' ');
    }
    QCOMPARE(h.take(), petFrame("I130010012345060000150" "0" + ToJohab(text)));
    QCOMPARE(p.pendingKind(), QStringLiteral("ISSUE"));
}

void TstProtocols::petPrintLines_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data"); // after the letter; the text part in CP949 before Johab
    const QString t49 = QString(49, 'a') + QStringLiteral("가");
    QTest::newRow("line 5 refused") << 1 << 5 << "x" << 74 << QByteArray();
    QTest::newRow("mode 1: 6 prints on 8") << 1 << 6 << "x" << 0 << QByteArray("0800000100x" + QByteArray(49, ' '));
    QTest::newRow("mode 1: cut before a split character") << 1 << 6 << t49 << 0
                                                         << QByteArray("0800000100" + QByteArray(49, 'a') + ">");
    QTest::newRow("mode 2: 6 prints on 8, even") << 2 << 6 << "x" << 0
                                                 << QByteArray("0800000100x" + QByteArray(24 + 25, ' '));
    QTest::newRow("mode 2: 8 prints on 9, odd") << 2 << 8 << "x" << 0
                                                << QByteArray("0900000100" + QByteArray(25, ' ') + "x" + QByteArray(24, ' '));
    QTest::newRow("other mode") << 3 << 6 << "x" << 65 << QByteArray();
}

void TstProtocols::petPrintLines()
{
    QFETCH(int, mode);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    FakeHost h;
    PetProtocol p([&h](const QByteArray &b) { h.send(b); });
    PetSettings s;
    s.printMode = mode;
    p.setInitial(s);
    PetPrintRequest r{line, 100, text};
    QCOMPARE(p.printCard(r), code);
    if (code) {
        QVERIFY(h.sent.isEmpty());
        return;
    }
    QCOMPARE(h.take(), petFrame("P" + data));
    QCOMPARE(r.line, data.left(2).toInt());
}

void TstProtocols::petEveryErrorCode()
{
    const QByteArray codes("abcdefghijklmqv");
    for (char c : codes) {
        FakeHost h;
        PetTerminal t(h);
        t.feed(petFrame(QByteArray("e") + c));
        QCOMPARE(h.sent.value(0), QByteArray(1, 0x06)); // every good frame is acknowledged
        QCOMPARE(h.shown.size(), 1);
        QCOMPARE(h.shown[0], PetTerminal::errorText(c));
        QVERIFY(h.shown[0].startsWith("ERROR: ") && h.shown[0].size() > 8);
        QCOMPARE(h.sent.value(1), petFrame("F2"));
    }
    QCOMPARE(PetTerminal::errorText('d'), QStringLiteral("ERROR: 카드 걸림"));
    QCOMPARE(PetTerminal::errorText(70), QStringLiteral("ERROR: 데이터 길이 오류"));
    // Unknown letters and an empty error frame are ignored (but acknowledged).
    for (const QByteArray body : {QByteArray("en"), QByteArray("e"), QByteArray("")}) {
        FakeHost h;
        PetTerminal t(h);
        t.feed(petFrame(body));
        QVERIFY(h.shown.isEmpty());
    }
    // A frame with a bad check byte is neither acknowledged nor acted on.
    FakeHost h;
    PetTerminal t(h);
    QByteArray bad = petFrame("ea");
    bad[bad.size() - 1] = char(bad[bad.size() - 1] ^ 0x20);
    t.feed(bad);
    QVERIFY(h.sent.isEmpty() && h.shown.isEmpty());
}

void TstProtocols::petResponses_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("pending"); // "I", "P" or none before the frame
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::newRow("issued card") << 0 << QByteArray("r13abcde00123451000001500") << "" << 114 << 0;
    QTest::newRow("issued card, 9 digits") << 1 << QByteArray("r13abcde0000123451000001500") << "" << 114 << 0;
    QTest::newRow("full card") << 0 << QByteArray("g13abcde00123459900001500") << "" << 103 << 0;
    QTest::newRow("short card data") << 0 << QByteArray("r13abcde0012345100000150") << "" << 101 << 70;
    QTest::newRow("card type 2") << 0 << QByteArray("r23abcde00123451000001500") << "" << 101 << 71;
    QTest::newRow("letters in the number") << 0 << QByteArray("r13abcde0012x451000001500") << "" << 101 << 70;
    QTest::newRow("identifiers") << 0 << QByteArray("i00001") << "" << 105 << 1;
    QTest::newRow("new card") << 0 << QByteArray("j") << "" << 106 << 0;
    QTest::newRow("complete after issue") << 0 << QByteArray("oW") << "I" << 116 << int('W');
    QTest::newRow("complete after print") << 0 << QByteArray("oW") << "P" << 117 << int('W');
    QTest::newRow("complete, nothing pending") << 0 << QByteArray("oW") << "" << 111 << int('W');
    QTest::newRow("status X") << 0 << QByteArray("oX") << "" << 111 << int('X');
    QTest::newRow("input") << 0 << QByteArray("q 12 34 ") << "" << 113 << 4;
    QTest::newRow("download wanted") << 0 << QByteArray("s") << "" << 115 << 0;
}

void TstProtocols::petResponses()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, body);
    QFETCH(QString, pending);
    QFETCH(int, code);
    QFETCH(int, value);
    FakeHost h;
    PetProtocol p([&h](const QByteArray &b) { h.send(b); });
    PetSettings s;
    s.customerMode = mode;
    p.setInitial(s);
    if (pending == "I")
        p.issueCard(PetIssueRequest{1, 1, 1, 0, {}});
    if (pending == "P") {
        PetPrintRequest r{6, 0, "x"};
        p.printCard(r);
    }
    h.sent.clear();
    const QList<PetEvent> ev = p.feed(petFrame(body));
    QCOMPARE(ev.size(), 1);
    QCOMPARE(ev[0].code, code);
    QCOMPARE(ev[0].value, value);
    QCOMPARE(h.sent.value(0), QByteArray(1, 0x06));
    if (code == 114 || code == 103) {
        QCOMPARE(ev[0].card.cardType, 1);
        QCOMPARE(ev[0].card.issueDigit, 3);
        QCOMPARE(ev[0].card.customer, qint64(12345));
        QCOMPARE(ev[0].card.line, code == 114 ? 6 : 95);
        QCOMPARE(ev[0].card.sum, qint64(1500));
    }
    if (code == 101) // a refused card goes back at once
        QCOMPARE(h.sent.value(1), petFrame("X"));
    if (code == 113)
        QCOMPARE(p.inputText(), QStringLiteral("1234"));
    QVERIFY(p.pendingKind().isEmpty() || pending.isEmpty());
}

void TstProtocols::petCardChecks_data()
{
    QTest::addColumn<int>("terminal");  // identifier the terminal reported
    QTest::addColumn<int>("issueCnt");  // the customer's, -1: no such customer
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cardIn");
    QTest::newRow("accepted") << 1 << 13 << "" << true;
    QTest::newRow("older issue stopped") << 1 << 14 << "재 발급되어 사용이 중지된 카드입니다." << false;
    QTest::newRow("unknown customer") << 1 << -1 << "고객번호[12345]을 찾을 수 없습니다." << false;
    QTest::newRow("other terminal") << 2 << 13 << "단말기 ID[2] 와 설정된 ID[1]가 다릅니다." << false;
}

void TstProtocols::petCardChecks()
{
    QFETCH(int, terminal);
    QFETCH(int, issueCnt);
    QFETCH(QString, shown);
    QFETCH(bool, cardIn);
    FakeHost h;
    if (issueCnt >= 0)
        h.customers.insert("12345", CardCustomer{"12345", "김", issueCnt, 0});
    PetTerminal t(h);
    t.feed(petFrame("i0000" + QByteArray::number(terminal)));
    PendingCard::set(saleUpdate("99999"));
    h.sent.clear();
    t.feed(petFrame("r13abcde00123451000001500"));
    QCOMPARE(h.shown.value(0), shown);
    QCOMPARE(t.cardIn(), cardIn);
    QVERIFY(!PendingCard::isPending()); // an earlier card-less sale is not printed on this card
    QCOMPARE(h.take().endsWith(petFrame("X")), !cardIn);
    if (issueCnt >= 0 && terminal == 1)
        QCOMPARE(h.made, QStringList{"12345"});
}

void TstProtocols::twFrameAndErrors()
{
    QCOMPARE(Tw2000Writer::command("C00"), QByteArray("\x02" "C00\x03", 5) + char('C' ^ '0' ^ '0' ^ 0x03));
    const QList<QPair<QByteArray, QString>> texts = {
        {"00", "명령 선두 문자가 틀렸습니다."}, {"04", "장비내 카드가 없는 상태에서 명령 실행"},
        {"11", "마그네틱이 손상되어 사용할 수 없습니다."}, {"12", "마그네틱이 손상되어 사용할 수 없습니다."},
        {"25", "장비 이상 사용불가"}, {"35", "MARK 번호 이상"}, {"99", ""}};
    for (const auto &[code, text] : texts) {
        FakeHost h;
        Tw2000Writer w(h);
        w.start();
        w.feed(QByteArray(1, 0x06));
        QCOMPARE(w.awaiting(), 2);
        h.sent.clear();
        w.feed(twFrame("N00" + code));
        QCOMPARE(h.shown, QStringList{text});
        QCOMPARE(h.take(), Tw2000Writer::command("C00"));
        QCOMPARE(w.awaiting(), 1);
    }
    // Every code of the table has its text.
    for (const char *c : {"01", "02", "03", "05", "06", "07", "10", "13", "14", "15", "20", "21", "22", "23", "24",
                          "30", "31", "32", "33", "34"})
        QVERIFY(!Tw2000Writer::errorText(c).isEmpty());
    // A frame where an ACK is awaited is an error too.
    FakeHost h;
    Tw2000Writer w(h);
    w.start();
    h.sent.clear();
    w.feed(twFrame("P0000"));
    QCOMPARE(h.take(), Tw2000Writer::command("C00"));
}

void TstProtocols::twCardChecks_data()
{
    QTest::addColumn<QByteArray>("magnetic");
    QTest::addColumn<int>("issueCnt"); // -1: nobody has the number
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cardIn");
    QTest::addColumn<bool>("blank");
    QTest::newRow("next line 26 accepted") << QByteArray("1000120325") << 3 << "" << true << false;
    QTest::newRow("next line 27 full") << QByteArray("1000120326") << 3 << "새로운 카드를 삽입 하세요." << false << false;
    QTest::newRow("older issue stopped") << QByteArray("1000120205") << 3 << "재 발급되어 사용이 중지된 카드입니다." << false
                                         << false;
    QTest::newRow("unknown number issued anew") << QByteArray("1000120305") << -1 << "" << true << true;
    QTest::newRow("blank") << QByteArray("0000000000") << 3 << "" << true << true;
    QTest::newRow("damaged record refused") << QByteArray("100A120305") << 3
                                            << "카드 자료를 읽을 수 없습니다. 카드를 다시 넣어 주세요." << false << false;
}

void TstProtocols::twCardChecks()
{
    QFETCH(QByteArray, magnetic);
    QFETCH(int, issueCnt);
    QFETCH(QString, shown);
    QFETCH(bool, cardIn);
    QFETCH(bool, blank);
    FakeHost h;
    if (issueCnt >= 0)
        h.customers.insert("00012", CardCustomer{"00012", "김", issueCnt, 0});
    Tw2000Writer w(h);
    w.start();
    w.presence(true);
    w.feed(QByteArray(1, 0x06));
    h.sent.clear();
    w.feed(twFrame("P0000" + magnetic));
    QCOMPARE(h.shown.value(0), shown);
    QCOMPARE(w.cardIn(), cardIn);
    QCOMPARE(w.blankCard(), blank);
    QCOMPARE(h.take(), cardIn ? QByteArray() : Tw2000Writer::command("C30"));
}

void TstProtocols::twWriteRefusals_data()
{
    QTest::addColumn<QString>("gono");
    QTest::addColumn<int>("issueCnt");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number of six digits") << "123456" << 0 << "고객번호[123456]는 다섯 자리 숫자가 아니어서 카드에 기록할 수 없습니다.";
    QTest::newRow("issue count 99") << "00012" << 99 << "발급횟수가 99회를 넘어 카드를 발급할 수 없습니다.";
}

void TstProtocols::twWriteRefusals()
{
    QFETCH(QString, gono);
    QFETCH(int, issueCnt);
    QFETCH(QString, shown);
    for (int kb = 0; kb < 2; ++kb) {
        FakeHost h;
        h.customers.insert(gono, CardCustomer{gono, "김", issueCnt, 0});
        PendingCard::set(saleUpdate(gono));
        const CardWriteInput in{h.customers.value(gono), "가게"};
        if (kb) {
            Kb101sWriter w(h);
            w.feed(kbFrame("P6002"));
            QVERIFY(w.cardIn() && w.blankCard());
            PendingCard::set(saleUpdate(gono));
            h.sent.clear();
            w.writeBack(in);
            QCOMPARE(h.take(), Kb101sWriter::command("C20"));
        } else {
            Tw2000Writer w(h);
            w.start();
            w.presence(true);
            w.feed(QByteArray(1, 0x06) + twFrame("P00000"));
            QVERIFY(w.cardIn() && w.blankCard());
            PendingCard::set(saleUpdate(gono));
            h.sent.clear();
            w.writeBack(in);
            QCOMPARE(h.take(), Tw2000Writer::command("C30"));
        }
        QCOMPARE(h.shown, QStringList{shown});
        QCOMPARE(h.bumps, 0); // nothing counted for a card not issued
        QVERIFY(!PendingCard::isPending());
    }
}

void TstProtocols::kbErrorsAndPauses()
{
    FakeHost h;
    Kb101sWriter w(h);
    w.start();
    QCOMPARE(h.take(), Tw2000Writer::command("C00"));
    // Status 1402: C14 again after one second, on a timer.
    w.feed(kbFrame("P1402"));
    QVERIFY(h.sent.isEmpty());
    QCOMPARE(h.delays, QList<int>{1000});
    h.runTimers();
    QCOMPARE(h.take(), Kb101sWriter::command("C14"));
    w.feed(kbFrame("P6100"));
    QCOMPARE(h.take(), Kb101sWriter::command("C61"));
    // Every error code shows its text and ejects.
    const QList<QPair<QByteArray, QString>> texts = {
        {"00", "명령 선두 문자(C)가 틀렸습니다."}, {"15", "쓰기 데이터 길이 이상(30 byte 가 아닐 경우)"},
        {"23", "인쇄 바이트 크기 지정 이상 "}, {"77", ""}};
    for (const auto &[code, text] : texts) {
        h.shown.clear();
        w.feed(kbFrame("N00" + code));
        QCOMPARE(h.shown, QStringList{text});
        QCOMPARE(h.take(), Kb101sWriter::command("C20"));
        QCOMPARE(w.operation(), int(Kb101sWriter::Eject));
    }
    for (const char *c : {"01", "02", "03", "10", "11", "12", "13", "14", "20", "21", "22"})
        QVERIFY(!Kb101sWriter::errorText(c).isEmpty());
}

void TstProtocols::kbCardChecks_data()
{
    QTest::addColumn<QByteArray>("magnetic");
    QTest::addColumn<int>("issueCnt");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("cardIn");
    QTest::newRow("next line 25 accepted") << QByteArray("1000120324") << 3 << "" << true;
    QTest::newRow("next line 26 full") << QByteArray("1000120325") << 3 << "새로운 카드를 삽입 하세요." << false;
    QTest::newRow("older issue stopped") << QByteArray("1000120205") << 3 << "재 발급되어 사용이 중지된 카드입니다." << false;
    QTest::newRow("unknown number refused") << QByteArray("1000120305") << -1 << "고객이 등록되어 있지 않은 카드입니다."
                                            << false;
    QTest::newRow("damaged record") << QByteArray("1000120x05") << 3
                                    << "카드 자료를 읽을 수 없습니다. 카드를 다시 넣어 주세요." << false;
}

void TstProtocols::kbCardChecks()
{
    QFETCH(QByteArray, magnetic);
    QFETCH(int, issueCnt);
    QFETCH(QString, shown);
    QFETCH(bool, cardIn);
    FakeHost h;
    if (issueCnt >= 0)
        h.customers.insert("00012", CardCustomer{"00012", "김", issueCnt, 0});
    Kb101sWriter w(h);
    w.feed(kbFrame("P3000" + magnetic + QByteArray(20, '0')));
    QCOMPARE(h.take(), Kb101sWriter::command("C10"));
    PendingCard::set(saleUpdate("00012"));
    w.feed(kbFrame("P1000"));
    QCOMPARE(h.shown.value(0), shown);
    QCOMPARE(w.cardIn(), cardIn);
    QCOMPARE(h.take(), cardIn ? QByteArray() : Kb101sWriter::command("C20"));
    QCOMPARE(PendingCard::isPending(), !cardIn);
}

QTEST_GUILESS_MAIN(TstProtocols)
#include "tst_protocols.moc"
