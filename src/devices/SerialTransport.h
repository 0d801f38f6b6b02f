#pragma once
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

// Line parameters of a serial device (always 9600 baud).
struct LineSettings
{
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool operator==(const LineSettings &o) const
    {
        return dataBits == o.dataBits && parity == o.parity && stopBits == o.stopBits;
    }
    // By the reader setting: KT2220 7E2, JST1320 8N2, every other 8N1.
    static LineSettings forReader(const QString &reader);
};

// One serial port: bytes in as a signal on this thread, bytes out. Card
// presence is the DSR line unless a probe is set (a pseudo-terminal has no
// modem lines, so tests drive it).
class SerialTransport : public QObject
{
    Q_OBJECT
public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    // Opens the device (an open port with other settings is closed first).
    // False with a Korean message when the system cannot open it.
    bool open(const QString &device, const LineSettings &line, QString *error = nullptr);
    void close();
    bool isOpen() const;
    QString device() const { return m_device; }
    LineSettings line() const { return m_line; }
    void write(const QByteArray &bytes);

    bool cardPresent() const;
    void setPresenceProbe(std::function<bool()> probe) { m_probe = std::move(probe); }

signals:
    void received(const QByteArray &bytes);

private:
    mutable QSerialPort m_port;
    QString m_device;
    LineSettings m_line;
    std::function<bool()> m_probe;
};
