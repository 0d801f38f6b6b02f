#include "ReaderAssembler.h"

ReaderAssembler::ReaderAssembler(int maxRecord)
    : m_max(maxRecord)
{
}

QString ReaderAssembler::feed(const QByteArray &bytes, int *dropped)
{
    if (dropped)
        *dropped = 0;
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c != '\r' && (u < 0x20 || u == 0x7F))
            continue;
        if (m_buffer.size() >= m_max) {
            if (dropped)
                *dropped += int(m_buffer.size());
            m_buffer.clear();
        }
        m_buffer += c;
    }
    if (!m_buffer.endsWith('\r'))
        return QString();
    QByteArray reading = m_buffer;
    m_buffer.clear();
    reading.chop(1);
    if (reading.isEmpty())
        return QString();
    return QString::fromLatin1(reading);
}
