#pragma once
#include <QByteArray>
#include <QList>

// Cuts STX ... ETX frames out of a byte stream. Every check byte is
// verified; a frame whose check byte is wrong gives no frame. An STX always
// starts a new frame (a lost ETX costs one frame, not the stream), bytes
// outside a frame are dropped and a frame longer than the limit is dropped
// whole, so the buffer never grows past it.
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
        enum Kind { Frame, Ack, BadCheck, Overflow } kind;
        QByteArray body; // the bytes between STX and ETX
    };

    explicit FrameReader(Check check, bool acks = false, int maxBody = 512);
    QList<Event> feed(const QByteArray &bytes);
    void reset();
    int buffered() const { return int(m_body.size()); }

    // The check byte of a frame (STX, body, ETX) in this reader's form.
    static char checkByte(Check check, const QByteArray &body);
    static QByteArray frame(Check check, const QByteArray &body);

private:
    enum class State { Hunt, Body, CheckByte };
    Check m_check;
    bool m_acks;
    int m_max;
    State m_state = State::Hunt;
    QByteArray m_body;
};
