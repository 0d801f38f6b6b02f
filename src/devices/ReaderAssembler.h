#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Assembles the records of a read-only serial card reader: each ends with a
// carriage return. A pause longer than `pauseMs` empties what came before
// (line noise, half a swipe), and of several records in one burst only the
// last complete one counts, so one swipe is one reading. The buffer is
// bounded; control bytes other than the carriage return are dropped.
class ReaderAssembler
{
public:
    explicit ReaderAssembler(qint64 pauseMs = 500, int maxRecord = 128);
    // The bytes received at `nowMs` (a monotonic clock); the complete
    // reading they finish, or an empty string.
    QString feed(const QByteArray &bytes, qint64 nowMs);
    void reset() { m_buffer.clear(); }
    int buffered() const { return int(m_buffer.size()); }

private:
    qint64 m_pause;
    int m_max;
    qint64 m_last = -1;
    QByteArray m_buffer;
};
