#include "SerialTransport.h"

LineSettings LineSettings::forReader(const QString &reader)
{
    LineSettings s;
    if (reader == QLatin1String("KT2220")) {
        s.dataBits = QSerialPort::Data7;
        s.parity = QSerialPort::EvenParity;
        s.stopBits = QSerialPort::TwoStop;
    } else if (reader == QLatin1String("JST1320")) {
        s.stopBits = QSerialPort::TwoStop;
    }
    return s;
}

SerialTransport::SerialTransport(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray b = m_port.readAll();
        if (!b.isEmpty())
            emit received(b);
    });
}

SerialTransport::~SerialTransport()
{
    close();
}

bool SerialTransport::open(const QString &device, const LineSettings &line, QString *error)
{
    if (m_port.isOpen() && device == m_device && line == m_line)
        return true;
    close();
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(line.dataBits);
    m_port.setParity(line.parity);
    m_port.setStopBits(line.stopBits);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = QStringLiteral("카드 장치의 포트(%1)를 열 수 없습니다.\r\r%2").arg(device, m_port.errorString());
        return false;
    }
    m_device = device;
    m_line = line;
    return true;
}

void SerialTransport::close()
{
    if (m_port.isOpen()) {
        m_port.flush();
        m_port.close();
    }
    m_device.clear();
}

bool SerialTransport::isOpen() const
{
    return m_port.isOpen();
}

void SerialTransport::write(const QByteArray &bytes)
{
    if (m_port.isOpen())
        m_port.write(bytes);
}

bool SerialTransport::cardPresent() const
{
    if (m_probe)
        return m_probe();
    return m_port.isOpen() && (m_port.pinoutSignals() & QSerialPort::DataSetReadySignal);
}
