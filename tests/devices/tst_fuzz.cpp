#include "DeviceTestUtil.h"
#include "devices/FrameReader.h"
#include "devices/Kb101sWriter.h"
#include "devices/PetTerminal.h"
#include "devices/ReaderAssembler.h"
#include "devices/Tw2000Writer.h"

#include <QRandomGenerator>
#include <QTest>

// A seeded loop of random and mutated frames through every frame parser:
// nothing crashes, no buffer grows past its bound, and a frame whose check
// byte is wrong is taken as the devices take it (the PET terminal
// acknowledges it) and reported as a mismatch.
class TstFuzz : public QObject
{
    Q_OBJECT
private slots:
    void frames();
};

namespace {
using Check = FrameReader::Check;

QByteArray body(QRandomGenerator &rng)
{
    // Mostly what the devices send: letters of the replies, digits, controls.
    static const QByteArray alphabet("PNeogrijqsWXCUVQR0123456789 abcdm13\x02\x03\x06\x0F\x1F", 45);
    QByteArray b;
    const int n = int(rng.bounded(40));
    for (int i = 0; i < n; ++i)
        b += rng.bounded(8) == 0 ? char(rng.bounded(256)) : alphabet[int(rng.bounded(alphabet.size()))];
    // Often a well-formed card reply.
    switch (rng.bounded(6)) {
    case 0: return "r13abcde" + QByteArray::number(rng.bounded(10000000)).rightJustified(7, '0') + "1000001500";
    case 1: return "P0000" + QByteArray::number(rng.bounded(2)) + "000" + QByteArray::number(rng.bounded(10)) + "0" +
                   QByteArray::number(10 + rng.bounded(20));
    case 2: return QByteArray("P3000");
    default: b.replace('\x02', 'x'); return b;
    }
}

enum Mutation { Valid, BadCheck, Flip, Cut, Noise, Count };

QByteArray mutate(QRandomGenerator &rng, Check check, const QByteArray &b, Mutation m)
{
    QByteArray f = FrameReader::frame(check, b);
    switch (m) {
    case Valid:
        break;
    case BadCheck:
        f[f.size() - 1] = char(f[f.size() - 1] ^ (1 + rng.bounded(255)));
        break;
    case Flip:
        f[int(rng.bounded(f.size()))] = char(rng.bounded(256));
        break;
    case Cut:
        f = f.left(int(rng.bounded(f.size())));
        break;
    default: {
        f.clear();
        const int n = int(rng.bounded(64));
        for (int i = 0; i < n; ++i)
            f += char(rng.bounded(256));
    }
    }
    return f;
}
} // namespace

void TstFuzz::frames()
{
    const int rounds = qEnvironmentVariableIntValue("TAMVO_FUZZ_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TAMVO_FUZZ_ROUNDS")
                           : 1000000;
    QRandomGenerator rng(20261216);
    FakeHost pet, tw, kb;
    for (auto *h : {&pet, &tw, &kb}) {
        h->customers.insert("12345", CardCustomer{"12345", "김", 3, 100});
        h->customers.insert("00012", CardCustomer{"00012", "이", 0, 0});
    }
    PetTerminal petT(pet);
    petT.protocol().setInitial(PetTerminal::defaultSettings());
    Tw2000Writer twW(tw);
    Kb101sWriter kbW(kb);
    FrameReader raw[3] = {FrameReader(Check::XorFromStx), FrameReader(Check::XorFromText, true), FrameReader(Check::None)};
    ReaderAssembler reader;
    qint64 events = 0, badChecks = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto m = Mutation(rng.bounded(int(Count)));
        QByteArray b = body(rng);
        if (m == BadCheck) {
            // Framing bytes inside would make another frame, with its own check byte.
            for (char c : {'\x02', '\x03', '\x06'})
                b.replace(c, 'x');
        }
        const QByteArray fp = mutate(rng, Check::XorFromStx, b, m);
        const QByteArray ft = mutate(rng, Check::XorFromText, b, m);
        const QByteArray fk = mutate(rng, Check::None, b, m);
        if (m == BadCheck) {
            ++badChecks;
            // From a clean start, a wrong check byte gives the frame, marked.
            petT.protocol().resetFraming();
            twW.resetFraming();
            raw[0].reset();
            raw[1].reset();
            pet.sent.clear();
            pet.problems.clear();
            tw.logged.clear();
            tw.problems.clear();
            for (int k = 0; k < 2; ++k) {
                const auto ev = raw[k].feed(k == 0 ? fp : ft);
                QCOMPARE(ev.size(), 1);
                QVERIFY(ev[0].badCheck());
                QCOMPARE(ev[0].body, b);
            }
            petT.protocol().feed(fp);
            QCOMPARE(pet.sent.value(0), QByteArray(1, 0x06));
            QVERIFY(pet.problems.value(0).startsWith(QStringLiteral("검사 바이트 불일치")));
            twW.feed(ft);
            QCOMPARE(tw.logged.value(0), QString::fromLatin1(b));
            QVERIFY(tw.problems.value(0).startsWith(QStringLiteral("검사 바이트 불일치")));
        } else {
            // Split at a random point, as the port delivers bytes.
            const int cut = int(rng.bounded(fp.size() + 1));
            petT.feed(fp.left(cut));
            petT.feed(fp.mid(cut));
            twW.feed(ft);
            kbW.feed(fk);
            events += raw[0].feed(fp).size() + raw[1].feed(ft).size() + raw[2].feed(fk).size();
        }
        reader.feed(fk);
        if (rng.bounded(50) == 0) {
            // Now and then the program's side acts too.
            PendingCard::set(saleUpdate(rng.bounded(2) ? "12345" : "00012"));
            const CardWriteInput in{pet.customers.value("12345"), "가게"};
            petT.writeBack(in);
            twW.writeBack(in);
            kbW.writeBack(in);
            twW.presence(rng.bounded(2));
        }
        QVERIFY(petT.protocol().buffered() <= 400);
        QVERIFY(twW.buffered() <= 256);
        QVERIFY(kbW.buffered() <= 256);
        QVERIFY(reader.buffered() <= 256);
        for (auto &r : raw)
            QVERIFY(r.buffered() <= 512);
        for (auto *h : {&pet, &tw, &kb}) {
            h->sent.clear();
            h->shown.clear();
            h->logged.clear();
            h->made.clear();
            h->problems.clear();
            if (h->timers.size() > 8)
                h->runTimers();
        }
    }
    qInfo("%d rounds, %lld frames per parser with a wrong check byte, %lld frame events", rounds, badChecks, events);
    QVERIFY(events > rounds / 2);
}

QTEST_GUILESS_MAIN(TstFuzz)
#include "tst_fuzz.moc"
