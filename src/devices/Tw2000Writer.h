#pragma once
#include "CardHost.h"
#include "FrameReader.h"

// The TW2000 / ZP2000 magnetic card writer: frames STX, command, ETX, XOR
// of command and ETX; each command is acknowledged (ACK), its result asked
// for with ENQ and returned as a "P" (done) or "N" (error) frame. Card
// presence comes from the DSR line, polled once a second by the host.
class Tw2000Writer
{
public:
    enum Operation { Idle = 0, Read = 4, Write = 5 };
    explicit Tw2000Writer(CardHost &host);

    void start();    // set-up
    void read();     // "읽기"
    void eject();    // "배출"
    void writeBack(const CardWriteInput &in);
    void feed(const QByteArray &bytes);
    // One poll of the DSR line; only while polling() is true.
    void presence(bool dsr);
    bool polling() const { return m_polling; }

    bool cardIn() const { return m_cardIn; }
    bool blankCard() const { return m_blank; }
    int operation() const { return m_op; }
    int awaiting() const { return m_awaiting; }
    int nextLine() const { return m_nextLine; }
    int buffered() const { return m_reader.buffered(); }
    void resetFraming() { m_reader.reset(); }

    static QByteArray command(const QString &cmd, const QString &data = QString());
    static QString errorText(const QByteArray &code);
    // What an error frame shows: the text of its code, or for a code the
    // table does not have, the code named as it came.
    static QString errorMessage(const QByteArray &body);
    static constexpr int kLastLine = 26;

private:
    void send(const QString &cmd, const QString &data = QString());
    void frame(const QByteArray &body);
    void errorReport(const QByteArray &body);
    void checkCard(const QByteArray &body);
    void writeStep();
    void refuse(const QString &message);
    void giveBack();

    CardHost &m_host;
    FrameReader m_reader;
    int m_op = Idle;
    int m_awaiting = 1;
    int m_printStep = 1;
    bool m_cardIn = false;
    bool m_blank = false;
    QString m_cardCustomer;
    int m_cardIssue = 0;
    int m_nextLine = 5;
    bool m_polling = false;
    bool m_waitOff = false;
    QStringList m_headers; // lines 00-04 of an issue
    QString m_line;        // the transaction line
};
