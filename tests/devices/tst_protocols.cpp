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
        if (bad && e.badCheck())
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
    void badCheckByteFrameAccepted_data() { framesSplitAtEveryByte_data(); }
    void badCheckByteFrameAccepted();
    void stxResynchronisesAndBufferIsBounded();
    void writersAcceptMismatchedCheckBytes_data();
    void writersAcceptMismatchedCheckBytes();
    void unknownRepliesAreLogged_data();
    void unknownRepliesAreLogged();
    void unknownErrorCodesNamed_data();
    void unknownErrorCodesNamed();
    void cardFaceAmounts_data();
    void cardFaceAmounts();
    void controlCharactersNeverReachAFrame_data();
    void controlCharactersNeverReachAFrame();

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

void TstProtocols::badCheckByteFrameAccepted()
{
    QFETCH(Check, check);
    if (check == Check::None)
        QSKIP("frames without a check byte");
    // The devices never verify the check byte: a frame whose check byte
    // differs is a frame all the same, marked so that it can be logged.
    for (int flip = 1; flip < 256; flip <<= 1) {
        QByteArray bad = FrameReader::frame(check, "P0000");
        const char good = bad[bad.size() - 1];
        bad[bad.size() - 1] = char(good ^ flip);
        FrameReader r(check);
        int bads = 0;
        const auto events = r.feed(bad + FrameReader::frame(check, "P1111"));
        QCOMPARE(frames(events, &bads), (QList<QByteArray>{"P0000", "P1111"}));
        QCOMPARE(bads, 1);
        QCOMPARE(events[0].received, char(good ^ flip));
        QCOMPARE(events[0].computed, good);
        QVERIFY(FrameReader::describe(events[0]).startsWith(QStringLiteral("검사 바이트 불일치")));
        QVERIFY(FrameReader::describe(events[1]).isEmpty());
    }
    // A check byte that is an STX or an ACK is still the check byte.
    for (char c : {char(0x02), char(0x06)}) {
        QByteArray f = FrameReader::frame(check, "P0000");
        f[f.size() - 1] = c;
        FrameReader r(check, true);
        QCOMPARE(frames(r.feed(f + FrameReader::frame(check, "P2222"))), (QList<QByteArray>{"P0000", "P2222"}));
    }
}

void TstProtocols::stxResynchronisesAndBufferIsBounded()
{
    FrameReader r(Check::XorFromText, false, 64);
    // A frame cut short by a new STX is dropped (and reported); the new one is read.
    const auto cut = r.feed(QByteArray("\x02P12", 4) + twFrame("P3456"));
    QCOMPARE(frames(cut), QList<QByteArray>{QByteArray("P3456")});
    QCOMPARE(cut[0].kind, FrameReader::Event::Resync);
    QCOMPARE(FrameReader::describe(cut[0]), QStringLiteral("재동기화: 끝나지 않은 프레임을 버림 [P12]"));
    // Bytes between frames are counted and reported once, at the next STX.
    const auto skipped = r.feed(QByteArray("xyz\r\n") + twFrame("P0001"));
    QCOMPARE(skipped[0].kind, FrameReader::Event::Resync);
    QCOMPARE(skipped[0].skipped, 5);
    QCOMPARE(FrameReader::describe(skipped[0]), QStringLiteral("재동기화: 프레임 밖의 5바이트를 건너뜀"));
    // Quiet bytes (the PET terminal's own acknowledgements) are no resynchronisation.
    FrameReader q(Check::XorFromStx, false, 64, QByteArray("\x06\x0F", 2));
    const auto quiet = q.feed(QByteArray("\x06\x0F", 2) + petFrame("j"));
    QCOMPARE(quiet.size(), 1);
    QCOMPARE(quiet[0].body, QByteArray("j"));
    // An endless frame never grows the buffer past its limit.
    const QByteArray flood = QByteArray(1, 0x02) + QByteArray(10000, 'A');
    int overflows = 0;
    for (int i = 0; i < flood.size(); i += 100) {
        for (const auto &e : r.feed(flood.mid(i, 100)))
            overflows += e.kind == FrameReader::Event::Overflow;
        QVERIFY(r.buffered() <= 64);
    }
    QCOMPARE(overflows, 1);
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
    // Each chunk is one data event of the port.
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("readings");
    QTest::newRow("one swipe in pieces") << QList<QByteArray>{";123", "45=99", "\r"}
                                         << QStringList{{}, {}, ";12345=99"};
    QTest::newRow("two swipes in one burst: the number is cut from the first")
        << QList<QByteArray>{";11111=1\r;22222=2\r"} << QStringList{";11111=1\r;22222=2"};
    QTest::newRow("second swipe started in the same event: the first waits for it")
        << QList<QByteArray>{";11111=1\r;222", "22=2\r"} << QStringList{{}, ";11111=1\r;22222=2"};
    QTest::newRow("two swipes in two events: two readings")
        << QList<QByteArray>{";11111=1\r", ";22222=2\r"} << QStringList{";11111=1", ";22222=2"};
    QTest::newRow("noise stays in front of the next swipe")
        << QList<QByteArray>{"x7", ";12345=99\r"} << QStringList{{}, "x7;12345=99"};
    QTest::newRow("line feed and controls dropped") << QList<QByteArray>{"\x01" "12345\r\n"} << QStringList{"12345"};
    QTest::newRow("bare carriage return is nothing") << QList<QByteArray>{"\r", "\r"} << QStringList{{}, {}};
}

void TstProtocols::readerRecords()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, readings);
    // No clock: how long the reader pauses between characters changes nothing.
    ReaderAssembler a;
    for (int i = 0; i < chunks.size(); ++i)
        QCOMPARE(a.feed(chunks[i]), readings[i]);
    QCOMPARE(a.buffered(), 0);
    ReaderAssembler bounded(32);
    int dropped = 0;
    bounded.feed(QByteArray(1000, '9'), &dropped);
    QVERIFY(bounded.buffered() <= 32);
    QCOMPARE(dropped + bounded.buffered(), 1000);
    QCOMPARE(bounded.feed(";00012=9\r"), QString(QByteArray(1000 % 32, '9') + ";00012=9"));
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
        {"25", "장비 이상 사용불가"}, {"35", "MARK 번호 이상"}, {"99", "알 수 없는 오류 코드 N0099"}};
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
        {"23", "인쇄 바이트 크기 지정 이상 "}, {"77", "알 수 없는 오류 코드 N0077"}};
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

namespace {
enum Device { Pet, Tw, Kb };

// A card of customer 00012 (issue 3, last line 7) in the device, ready to
// be written; `blank` puts a blank card in instead.
void insertCard(FakeHost &h, Device d, PetTerminal *pet, Tw2000Writer *tw, Kb101sWriter *kb, bool blank = false)
{
    if (d == Pet) {
        pet->start();
        pet->feed(petFrame("i00001"));
        pet->feed(petFrame(blank ? QByteArray("j") : QByteArray("r13abcde00000121000001600")));
        QVERIFY(pet->cardIn());
    } else if (d == Tw) {
        tw->start();
        tw->presence(true);
        tw->feed(QByteArray(1, 0x06) + twFrame("P0000" + QByteArray(blank ? "0000000000" : "1000120307")));
        QVERIFY(tw->cardIn());
    } else {
        kb->feed(kbFrame(blank ? QByteArray("P6002") : "P3000" "1000120307" + QByteArray(20, '0')));
        kb->feed(kbFrame("P1000"));
        QVERIFY(kb->cardIn());
    }
    h.sent.clear();
}

// Writes the pending update and answers every step as done; every frame sent.
QList<QByteArray> writeAll(FakeHost &h, Device d, PetTerminal *pet, Tw2000Writer *tw, Kb101sWriter *kb,
                           const CardWriteInput &in)
{
    QList<QByteArray> out;
    auto collect = [&] {
        out += h.sent;
        h.sent.clear();
    };
    if (d == Pet) {
        pet->writeBack(in);
        collect();
        for (int i = 0; i < 2; ++i) {
            pet->feed(petFrame("oW"));
            collect();
        }
    } else if (d == Tw) {
        tw->writeBack(in);
        collect();
        for (int i = 0; i < 7 && tw->operation() == Tw2000Writer::Write; ++i) {
            tw->feed(QByteArray(1, 0x06));
            tw->feed(twFrame("P0000"));
            collect();
        }
    } else {
        kb->writeBack(in);
        collect();
        for (int i = 0; i < 8 && kb->operation() != Kb101sWriter::Eject; ++i) {
            kb->feed(kbFrame("P1000"));
            collect();
        }
    }
    return out;
}
} // namespace
Q_DECLARE_METATYPE(Device)

void TstProtocols::writersAcceptMismatchedCheckBytes_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<int>("flip");
    for (int flip : {0x01, 0x40, 0xFF}) {
        QTest::addRow("PET terminal, check byte ^ 0x%02x", flip) << Pet << flip;
        QTest::addRow("TW2000, check byte ^ 0x%02x", flip) << Tw << flip;
    }
}

void TstProtocols::writersAcceptMismatchedCheckBytes()
{
    QFETCH(Device, device);
    QFETCH(int, flip);
    FakeHost h;
    h.customers.insert("00012", CardCustomer{"00012", "김", 3, 1600});
    auto spoil = [flip](QByteArray f) {
        f[f.size() - 1] = char(f[f.size() - 1] ^ flip);
        return f;
    };
    if (device == Pet) {
        PetTerminal t(h);
        t.start();
        t.feed(spoil(petFrame("i00001")));
        h.sent.clear();
        t.feed(spoil(petFrame("r13abcde00000121000001600")));
        // Acknowledged and acted on: the card's customer is current.
        QCOMPARE(h.sent.value(0), QByteArray(1, 0x06));
        QVERIFY(t.cardIn());
        QCOMPARE(h.made, QStringList{"00012"});
    } else {
        Tw2000Writer w(h);
        w.start();
        w.presence(true);
        w.feed(QByteArray(1, 0x06) + spoil(twFrame("P0000" "1000120307")));
        QVERIFY(w.cardIn());
        QCOMPARE(w.nextLine(), 8);
    }
    QVERIFY(h.shown.isEmpty());
    QCOMPARE(h.problems.size(), device == Pet ? 2 : 1);
    for (const QString &p : h.problems)
        QVERIFY2(p.startsWith(QStringLiteral("검사 바이트 불일치(받음 0x")) && p.contains(QStringLiteral("받아들임")),
                 qPrintable(p));
}

void TstProtocols::unknownRepliesAreLogged_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("problem");
    QTest::newRow("PET: unknown letter") << Pet << QByteArray("zz") << "알 수 없는 응답 [zz]";
    QTest::newRow("PET: unknown error letter") << Pet << QByteArray("ex") << "알 수 없는 오류 응답 [ex]";
    QTest::newRow("PET: unknown status") << Pet << QByteArray("oZ") << "알 수 없는 상태 응답 [oZ]";
    QTest::newRow("PET: empty frame") << Pet << QByteArray() << "빈 프레임";
    QTest::newRow("TW2000: neither P nor N") << Tw << QByteArray("Q1234") << "알 수 없는 응답 [Q1234]";
    QTest::newRow("KB101S: neither P nor N") << Kb << QByteArray("Z\x01") << "알 수 없는 응답 [Z<01>]";
    QTest::newRow("KB101S: empty frame") << Kb << QByteArray() << "알 수 없는 응답 []";
}

void TstProtocols::unknownRepliesAreLogged()
{
    QFETCH(Device, device);
    QFETCH(QByteArray, body);
    QFETCH(QString, problem);
    FakeHost h;
    PetTerminal pet(h);
    Tw2000Writer tw(h);
    Kb101sWriter kb(h);
    if (device == Pet) {
        pet.feed(petFrame(body));
    } else if (device == Tw) {
        tw.start();
        tw.feed(QByteArray(1, 0x06)); // a result frame is awaited
        h.sent.clear();
        tw.feed(twFrame(body));
    } else {
        kb.feed(kbFrame(body));
    }
    QCOMPARE(h.problems, QStringList{problem});
    QVERIFY(h.shown.isEmpty());
    // Nothing is sent for it but the PET terminal's acknowledgement.
    QCOMPARE(h.take(), device == Pet ? QByteArray(1, 0x06) : QByteArray());
}

void TstProtocols::unknownErrorCodesNamed_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("KB101S NC2077") << Kb << QByteArray("NC2077") << "알 수 없는 오류 코드 NC2077";
    QTest::newRow("KB101S short NC20") << Kb << QByteArray("NC20") << "알 수 없는 오류 코드 NC20";
    QTest::newRow("KB101S bare N") << Kb << QByteArray("N") << "알 수 없는 오류 코드 N";
    QTest::newRow("KB101S known 15") << Kb << QByteArray("N0015") << "쓰기 데이터 길이 이상(30 byte 가 아닐 경우)";
    QTest::newRow("TW2000 short NC20") << Tw << QByteArray("NC20") << "알 수 없는 오류 코드 NC20";
    QTest::newRow("TW2000 NC2099") << Tw << QByteArray("NC2099") << "알 수 없는 오류 코드 NC2099";
    QTest::newRow("TW2000 control bytes") << Tw << QByteArray("N\x01\xFF", 3) << "알 수 없는 오류 코드 N<01><ff>";
    QTest::newRow("TW2000 known 07") << Tw << QByteArray("NC2077") << "기기 종류 이상 (SID ERROR)";
    QTest::newRow("TW2000 long noise cut")
        << Tw << QByteArray("N9") + QByteArray(30, 'x') << "알 수 없는 오류 코드 N9xxxxxxxxxxxxxx…(32바이트)";
}

void TstProtocols::unknownErrorCodesNamed()
{
    QFETCH(Device, device);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    FakeHost h;
    Tw2000Writer tw(h);
    Kb101sWriter kb(h);
    if (device == Tw) {
        tw.start();
        tw.feed(QByteArray(1, 0x06));
        h.sent.clear();
        tw.feed(twFrame(body));
        QCOMPARE(h.take(), Tw2000Writer::command("C00"));
    } else {
        kb.feed(kbFrame(body));
        QCOMPARE(h.take(), Kb101sWriter::command("C20"));
    }
    QCOMPARE(h.shown, QStringList{shown});
    // Every error frame is in the device log, with the frame as it came.
    QCOMPARE(h.problems.size(), 1);
    QCOMPARE(h.problems[0], QStringLiteral("오류 응답 [%1]: %2").arg(FrameReader::printable(body), shown));
}

void TstProtocols::cardFaceAmounts_data()
{
    QTest::addColumn<Device>("device");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("line");
    QTest::newRow("TW2000 as usual") << Tw << 12000.0 << 600.0 << 1600.0 << "1216 판매  12,000     600   1,600";
    QTest::newRow("TW2000 a million takes the blanks beside it")
        << Tw << 1234567.0 << 61728.0 << 1600.0 << "1216 판매 1,234,567 61,728  1,600";
    QTest::newRow("TW2000 every column too wide")
        << Tw << 12345678.0 << 1234567.0 << 98765432.0 << "1216 판매 12,345,678 1,234,567 98,765,432";
    QTest::newRow("TW2000 a value that fills its column keeps a blank")
        << Tw << -999999.0 << -50000.0 << 1600.0 << "1216 판매 -999,999 -50,000  1,600";
    QTest::newRow("KB101S millions fit") << Kb << 12345678.0 << 617284.0 << 1234567.0
                                         << "1216 판매   12,345,678    617,284  1,234,567";
    QTest::newRow("KB101S billions") << Kb << 1234567890.0 << 61728.0 << 1600.0
                                     << "1216 판매 1,234,567,890    61,728      1,600";
    QTest::newRow("PET as usual") << Pet << 12000.0 << 600.0 << 1600.0
                                  << " 1216 판매      12,000          600        1,600";
    QTest::newRow("PET billions") << Pet << 1234567890.0 << 61728.0 << 1600.0
                                  << " 1216 판매 1,234,567,890     61,728        1,600";
}

void TstProtocols::cardFaceAmounts()
{
    QFETCH(Device, device);
    QFETCH(double, amount);
    QFETCH(double, points);
    QFETCH(double, balance);
    QFETCH(QString, line);
    QVERIFY(!line.contains('*'));
    FakeHost h;
    h.customers.insert("00012", CardCustomer{"00012", "김", 3, balance});
    PetTerminal pet(h);
    Tw2000Writer tw(h);
    Kb101sWriter kb(h);
    insertCard(h, device, &pet, &tw, &kb);
    PendingCard::set(saleUpdate("00012", amount, points));
    const QList<QByteArray> sent = writeAll(h, device, &pet, &tw, &kb, {h.customers.value("00012"), "가게"});
    QByteArray expected;
    if (device == Pet)
        expected = petFrame("P08" + QByteArray::number(qint64(balance)).rightJustified(8, '0') +
                            ToJohab(PetProtocol::slot(line, 50, true)));
    else if (device == Tw)
        expected = Tw2000Writer::command("C91", "08" + QString(QChar(0x1F)) + "2" + line);
    else
        expected = Kb101sWriter::command("C50", "08\x1E" "04" + ToJohab(line));
    QVERIFY2(sent.contains(expected), qPrintable(QString::fromLatin1(sent.value(sent.size() - 2).toHex(' '))));
}

void TstProtocols::controlCharactersNeverReachAFrame_data()
{
    QTest::addColumn<Device>("device");
    QTest::newRow("PET terminal issue") << Pet;
    QTest::newRow("TW2000 issue") << Tw;
    QTest::newRow("KB101S issue") << Kb;
}

void TstProtocols::controlCharactersNeverReachAFrame()
{
    QFETCH(Device, device);
    // Stored before text fields refused control characters, or restored.
    const QString name = QStringLiteral("김\x03철\x02수\x1B\x07");
    FakeHost h;
    h.customers.insert("00012", CardCustomer{"00012", name, 3, 1600});
    PetTerminal pet(h);
    Tw2000Writer tw(h);
    Kb101sWriter kb(h);
    insertCard(h, device, &pet, &tw, &kb, true);
    PendingCard::set(saleUpdate("00012"));
    const QList<QByteArray> sent = writeAll(h, device, &pet, &tw, &kb, {h.customers.value("00012"), "가\x03게\x06"});
    QVERIFY(sent.size() >= 2);
    QCOMPARE(h.bumps, 1);
    bool sawName = false;
    for (const QByteArray &f : sent) {
        if (f.size() == 1) // ACK or ENQ on its own
            continue;
        const int tail = device == Kb ? 1 : 2;
        QCOMPARE(f.at(0), char(0x02));
        QCOMPARE(f.at(f.size() - tail), char(0x03));
        const QByteArray body = f.mid(1, f.size() - 1 - tail);
        for (char c : body) {
            const unsigned char u = static_cast<unsigned char>(c);
            // Only the attribute bytes the writers define are below a blank.
            QVERIFY2(u >= 0x20 || (device != Pet && (u == 0x1F || u == 0x1E)),
                     qPrintable(QString::fromLatin1(f.toHex(' '))));
        }
        sawName = sawName || body.contains(ToJohab(ToCp949(QStringLiteral("김 철 수  ")))) ||
                  body.contains(ToCp949(QStringLiteral("김 철 수  ")));
    }
    QVERIFY(sawName);
    QVERIFY(h.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TstProtocols)
#include "tst_protocols.moc"
