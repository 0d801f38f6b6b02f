#include "FrameReader.h"

FrameReader::FrameReader(Check check, bool acks, int maxBody, const QByteArray &quiet)
    : m_check(check)
    , m_acks(acks)
    , m_max(maxBody)
    , m_quiet(quiet)
{
    m_body.reserve(maxBody);
}

void FrameReader::reset()
{
    m_state = State::Hunt;
    m_body.clear();
    m_skipped = 0;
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

void FrameReader::flushSkipped(QList<Event> &out)
{
    if (m_skipped > 0) {
        Event e{Event::Resync, QByteArray()};
        e.skipped = m_skipped;
        out.append(e);
    }
    m_skipped = 0;
}

QList<FrameReader::Event> FrameReader::feed(const QByteArray &bytes)
{
    QList<Event> out;
    for (const char c : bytes) {
        if (m_state == State::CheckByte) {
            // Any byte, an STX too, is the check byte here; the frame is
            // taken whatever it says, as the devices take theirs.
            Event e{Event::Frame, m_body};
            e.received = c;
            e.computed = checkByte(m_check, m_body);
            e.checkOk = e.received == e.computed;
            out.append(e);
            m_state = State::Hunt;
            m_body.clear();
            continue;
        }
        if (c == STX) {
            flushSkipped(out);
            if (m_state == State::Body)
                out.append({Event::Resync, m_body}); // a frame cut short by the next one
            m_body.clear();
            m_state = State::Body;
            continue;
        }
        if (m_acks && c == ACK) {
            // A bare acknowledgement; it ends an unfinished frame.
            flushSkipped(out);
            if (m_state == State::Body)
                out.append({Event::Resync, m_body});
            m_state = State::Hunt;
            m_body.clear();
            out.append({Event::Ack, QByteArray()});
            continue;
        }
        if (m_state == State::Hunt) {
            if (!m_quiet.contains(c))
                ++m_skipped;
            continue;
        }
        if (c == ETX) {
            if (m_check == Check::None) {
                out.append({Event::Frame, m_body});
                m_state = State::Hunt;
                m_body.clear();
            } else {
                m_state = State::CheckByte;
            }
            continue;
        }
        if (m_body.size() >= m_max) {
            out.append({Event::Overflow, m_body.left(16)});
            m_state = State::Hunt;
            m_body.clear();
            continue;
        }
        m_body += c;
    }
    return out;
}

QString FrameReader::printable(const QByteArray &bytes, int max)
{
    QString r;
    const int n = int(qMin<qsizetype>(bytes.size(), max));
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '<')
            r += QLatin1Char(char(c));
        else
            r += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > max)
        r += QStringLiteral("…(%1바이트)").arg(bytes.size());
    return r;
}

QString FrameReader::describe(const Event &e)
{
    auto hex = [](char c) { return QStringLiteral("0x%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')); };
    switch (e.kind) {
    case Event::Frame:
        if (e.checkOk)
            return QString();
        return QStringLiteral("검사 바이트 불일치(받음 %1, 계산 %2), 프레임은 받아들임 [%3]")
            .arg(hex(e.received), hex(e.computed), printable(e.body));
    case Event::Resync:
        if (e.skipped > 0)
            return QStringLiteral("재동기화: 프레임 밖의 %1바이트를 건너뜀").arg(e.skipped);
        return QStringLiteral("재동기화: 끝나지 않은 프레임을 버림 [%1]").arg(printable(e.body));
    case Event::Overflow:
        return QStringLiteral("재동기화: 너무 긴 프레임을 버림 [%1]").arg(printable(e.body));
    case Event::Ack:
        break;
    }
    return QString();
}
