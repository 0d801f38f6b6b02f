#include "FrameReader.h"

FrameReader::FrameReader(Check check, bool acks, int maxBody)
    : m_check(check)
    , m_acks(acks)
    , m_max(maxBody)
{
    m_body.reserve(maxBody);
}

void FrameReader::reset()
{
    m_state = State::Hunt;
    m_body.clear();
}

char FrameReader::checkByte(Check check, const QByteArray &body)
{
    char x = check == Check::XorFromStx ? STX : 0;
    for (char c : body)
        x ^= c;
    return char(x ^ ETX);
}

QByteArray FrameReader::frame(Check check, const QByteArray &body)
{
    QByteArray f;
    f.reserve(body.size() + 3);
    f += STX;
    f += body;
    f += ETX;
    if (check != Check::None)
        f += checkByte(check, body);
    return f;
}

QList<FrameReader::Event> FrameReader::feed(const QByteArray &bytes)
{
    QList<Event> out;
    for (const char c : bytes) {
        if (m_state == State::CheckByte) {
            // Any byte, an STX too, is the check byte here.
            const bool good = c == checkByte(m_check, m_body);
            out.append({good ? Event::Frame : Event::BadCheck, good ? m_body : QByteArray()});
            reset();
            continue;
        }
        if (c == STX) {
            m_body.clear();
            m_state = State::Body;
            continue;
        }
        if (m_acks && c == ACK) {
            // A bare acknowledgement; it ends an unfinished frame.
            reset();
            out.append({Event::Ack, QByteArray()});
            continue;
        }
        if (m_state == State::Hunt)
            continue;
        if (c == ETX) {
            if (m_check == Check::None) {
                out.append({Event::Frame, m_body});
                reset();
            } else {
                m_state = State::CheckByte;
            }
            continue;
        }
        if (m_body.size() >= m_max) {
            reset();
            out.append({Event::Overflow, QByteArray()});
            continue;
        }
        m_body += c;
    }
    return out;
}
