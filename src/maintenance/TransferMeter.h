#pragma once
#include <QString>

// The figures a download dialog shows: the bar's maximum, the speed in KB/s
// and the time left, as the second status panel words them.
class TransferMeter
{
public:
    // expected < 1: the server named no size, the last known size stays.
    void start(qint64 expected);
    // Bytes so far after elapsedMs since the start; returns the panel text
    // "Download Speed 12.34 KB/s; 남은 시간 :  0: 1: 5".
    QString update(qint64 received, qint64 elapsedMs);
    void finish(); // speed back to 0

    qint64 maximum() const { return m_maximum; }
    double speed() const { return m_speed; } // KB/s

private:
    qint64 m_maximum = 0;
    double m_speed = 0;
};
