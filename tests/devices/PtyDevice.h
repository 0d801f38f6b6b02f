#pragma once
#include "DeviceTestUtil.h"
#include "devices/DeviceLog.h"
#include "devices/SerialTransport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>

// Two connected pseudo-terminals made by socat for as long as this lives.
class PtyPair
{
public:
    QString program, device; // the program's end and the simulated device's end
    bool start()
    {
        m_socat.setProgram(QStringLiteral("socat"));
        m_socat.setArguments({"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        m_socat.start();
        if (!m_socat.waitForStarted(5000))
            return false;
        static const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
        QStringList found;
        QByteArray err;
        for (int i = 0; i < 50 && found.size() < 2; ++i) {
            m_socat.waitForReadyRead(100);
            err += m_socat.readAllStandardError();
            found.clear();
            for (auto it = re.globalMatch(QString::fromLatin1(err)); it.hasNext();)
                found << it.next().captured(1);
        }
        if (found.size() < 2)
            return false;
        program = found[0];
        device = found[1];
        return true;
    }
    ~PtyPair()
    {
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate();
            if (!m_socat.waitForFinished(2000))
                m_socat.kill();
            m_socat.waitForFinished(1000);
        }
    }

private:
    QProcess m_socat;
};

// The device end: it waits for exactly the bytes of each step and answers
// with the step's reply. A byte that differs stops the script.
class ScriptedDevice : public QObject
{
    Q_OBJECT
public:
    struct Step
    {
        QByteArray expect, reply;
    };
    QList<Step> steps;
    QString mismatch;
    QByteArray received; // everything, for the record

    bool open(const QString &dev)
    {
        m_port.setPortName(dev);
        m_port.setBaudRate(QSerialPort::Baud9600);
        connect(&m_port, &QSerialPort::readyRead, this, &ScriptedDevice::onData);
        return m_port.open(QIODevice::ReadWrite);
    }
    void send(const QByteArray &b)
    {
        m_port.write(b);
        m_port.flush();
    }
    void expect(const QByteArray &e, const QByteArray &reply = QByteArray()) { steps << Step{e, reply}; }
    bool done() const { return steps.isEmpty() && m_inbox.isEmpty(); }
    QByteArray inbox() const { return m_inbox; }

private:
    void onData()
    {
        const QByteArray b = m_port.readAll();
        received += b;
        m_inbox += b;
        while (!steps.isEmpty() && mismatch.isEmpty()) {
            const Step &s = steps.first();
            const int n = int(qMin(m_inbox.size(), s.expect.size()));
            if (m_inbox.left(n) != s.expect.left(n)) {
                mismatch = QStringLiteral("expected %1, got %2").arg(QString(s.expect.toHex(' ')), QString(m_inbox.toHex(' ')));
                return;
            }
            if (m_inbox.size() < s.expect.size())
                return;
            m_inbox.remove(0, s.expect.size());
            const QByteArray reply = s.reply;
            steps.removeFirst();
            if (!reply.isEmpty())
                send(reply);
        }
        if (steps.isEmpty() && !m_inbox.isEmpty() && mismatch.isEmpty())
            mismatch = QStringLiteral("unexpected bytes %1").arg(QString(m_inbox.toHex(' ')));
    }
    QSerialPort m_port;
    QByteArray m_inbox;
};

// The program's end: a recording host whose bytes go over a real port and
// whose pauses are real timers.
class PortHost : public FakeHost
{
public:
    SerialTransport transport;
    // Problems go to a device log as the card session writes them.
    DeviceLog deviceLog;
    QString deviceName;
    void problem(const QString &p) override
    {
        FakeHost::problem(p);
        deviceLog.write(deviceName, p);
    }
    void send(const QByteArray &b) override { transport.write(b); }
    void later(int ms, std::function<void()> fn) override
    {
        delays << ms;
        QTimer::singleShot(ms, &transport, std::move(fn));
    }
};
