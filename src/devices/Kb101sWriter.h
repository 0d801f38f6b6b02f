#pragma once
#include "CardHost.h"
#include "FrameReader.h"

// The KB101S magnetic card writer: frames STX, command, ETX without a check
// byte (print text in Johab); every command answers with a "P" (done, with a
// status) or an "N" (error) frame.
class Kb101sWriter
{
public:
    enum Operation { WaitCard = 0, WriteBlank = 1, ReadCard = 2, Eject = 3, WriteCard = 4 };
    explicit Kb101sWriter(CardHost &host);

    void start();  // set-up
    void read();   // "읽기"
    void eject();  // "배출"
    void close();  // the screen closes: "C70"
    void writeBack(const CardWriteInput &in);
    void feed(const QByteArray &bytes);

    bool cardIn() const { return m_cardIn; }
    bool blankCard() const { return m_blank; }
    int operation() const { return m_op; }
    int buffered() const { return m_reader.buffered(); }

    static QByteArray command(const QString &cmd, const QByteArray &data = QByteArray());
    static QString errorText(const QByteArray &code);
    // The text of an error frame's code, or the code named when unknown.
    static QString errorMessage(const QByteArray &body);
    static constexpr int kLastLine = 25;

private:
    void send(const QString &cmd, const QByteArray &data = QByteArray());
    void printLine(int line, char attribute, const QString &code, const QString &text);
    void frame(const QByteArray &body);
    void readResult();
    void refuse(const QString &message);
    void waitForCard(int ms);
    void headerLine(int i);
    void transactionLine();

    CardHost &m_host;
    FrameReader m_reader;
    int m_op = WaitCard;
    int m_printStep = 1;
    bool m_cardIn = false;
    bool m_blank = false;
    QByteArray m_cardData;
    QString m_cardCustomer;
    int m_cardIssue = 0;
    int m_nextLine = 5;
    QString m_name, m_title;
    QString m_line;
};
