#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Cuts STX ... ETX frames out of a byte stream. The devices do not check
// the check byte and neither does this reader: a frame whose check byte
// differs from the one computed is still a frame, marked so that the
// mismatch can be written down. An STX always starts a new frame (a lost
// ETX costs one frame, not the stream), bytes outside a frame are skipped
// and a frame longer than the limit is dropped whole, so the buffer never
// grows past it. Skipped bytes and cut frames are reported as
// resynchronisations.
class FrameReader
{
public:
    static constexpr char STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06;
    enum class Check {
        None,        // the frame ends with its ETX
        XorFromText, // then the XOR of every byte after the STX through the ETX
        XorFromStx,  // then the XOR of every byte from the STX through the ETX
    };
    struct Event
    {
        enum Kind { Frame, Ack, Resync, Overflow } kind;
        QByteArray body; // the bytes between STX and ETX (a Resync: the cut frame's)
        // Frame: the check byte received and the one computed from the frame.
        bool checkOk = true;
        char received = 0, computed = 0;
        // Resync: bytes skipped outside a frame before this point.
        int skipped = 0;
        bool badCheck() const { return kind == Frame && !checkOk; }
    };

    // `quiet` bytes between frames are skipped without a report (the PET
    // terminal's own acknowledgements).
    explicit FrameReader(Check check, bool acks = false, int maxBody = 512, const QByteArray &quiet = QByteArray());
    QList<Event> feed(const QByteArray &bytes);
    void reset();
    int buffered() const { return int(m_body.size()); }

    // The check byte of a frame (STX, body, ETX) in this reader's form.
    static char checkByte(Check check, const QByteArray &body);
    static QByteArray frame(Check check, const QByteArray &body);
    // A line for the device log about a mismatched check byte, a cut frame,
    // skipped bytes or an overlong frame; empty for a good frame or an ACK.
    static QString describe(const Event &e);
    // Received bytes as text for the log: printable ASCII as it is, every
    // other byte as <hh>, cut after `max` bytes.
    static QString printable(const QByteArray &bytes, int max = 40);

private:
    enum class State { Hunt, Body, CheckByte };
    void flushSkipped(QList<Event> &out);
    Check m_check;
    bool m_acks;
    int m_max;
    QByteArray m_quiet;
    State m_state = State::Hunt;
    QByteArray m_body;
    int m_skipped = 0;
};
