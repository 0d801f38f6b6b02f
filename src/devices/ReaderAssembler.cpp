#include "ReaderAssembler.h"

ReaderAssembler::ReaderAssembler(qint64 pauseMs, int maxRecord)
    : m_pause(pauseMs)
    , m_max(maxRecord)
{
}

QString ReaderAssembler::feed(const QByteArray &bytes, qint64 nowMs)
{
    if (m_last >= 0 && nowMs - m_last > m_pause)
        m_buffer.clear();
    m_last = nowMs;
    QByteArray complete;
    for (const char c : bytes) {
        if (c == '\r') {
            if (!m_buffer.isEmpty())
                complete = m_buffer;
            m_buffer.clear();
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        if (m_buffer.size() >= m_max) {
            // No reader sends a record this long: it is noise.
            m_buffer.clear();
            continue;
        }
        m_buffer += c;
    }
    return QString::fromLatin1(complete);
}
