#include "TransferMeter.h"

void TransferMeter::start(qint64 expected)
{
    if (expected > 0)
        m_maximum = expected;
    m_speed = 0;
}

QString TransferMeter::update(qint64 received, qint64 elapsedMs)
{
    if (elapsedMs > 0)
        m_speed = double(received) / 1024.0 / (double(elapsedMs) / 1000.0);
    QString text = QStringLiteral("Download Speed ") + QString::number(m_speed, 'f', 2) + QStringLiteral(" KB/s");
    if (m_speed > 0) {
        const qint64 left = qMax<qint64>(0, qint64(double(m_maximum - received) / 1024.0 / m_speed));
        text += QStringLiteral("; 남은 시간 : ") +
                QString::asprintf("%2d:%2d:%2d", int(left / 3600), int(left / 60 % 60), int(left % 60));
    }
    return text;
}

void TransferMeter::finish()
{
    m_speed = 0;
}
