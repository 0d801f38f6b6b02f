#pragma once
#include "FrameReader.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The PET card terminal's serial protocol: commands become frames (STX,
// letter, data, ETX, XOR of STX..ETX) and received frames become events in
// the order they came. Each command gives a result code; a value out of
// range gives its code and sends nothing.
struct PetSettings
{
    int customerMode = 0; // 0: 7-digit customer numbers, 1: 9-digit
    int printMode = 1;    // 1 or 2
    int downloadId = 1;   // 1-999
    QDateTime now;
};

struct PetCardRecord
{
    int cardType = 0;   // 1 normal, 3 mark card
    int issueDigit = 0; // 0-9
    qint64 customer = 0;
    int line = 0; // the stored line number minus 4
    qint64 sum = 0;
};

struct PetIssueRequest
{
    int cardType = 1;
    int issueDigit = 0;
    qint64 customer = 0;
    qint64 sum = 0;
    QStringList lines; // six print lines
};

struct PetPrintRequest
{
    int line = 0;
    qint64 sum = 0;
    QString text;
};

struct PetEvent
{
    enum Code {
        Error = 101,
        CardFull = 103,
        Identifiers = 105,
        NewCard = 106,
        Status = 111,
        Input = 113,
        IssuedCard = 114,
        DownloadWanted = 115,
        IssueDone = 116,
        PrintDone = 117,
    };
    int code = 0;
    int value = 0;
    PetCardRecord card;
};

class PetProtocol
{
public:
    enum Result {
        Ok = 0,
        Failed = -1,
        NotInitialized = 65,
        CustomerRange = 66,
        DownloadIdRange = 67,
        BuzzerRange = 68,
        SumRange = 69,
        ReadDataSize = 70,
        UnknownCardType = 71,
        MarkCard = 72,
        NoUseCommand = 73,
        PrintLineNo = 74,
        PortRange = 75,
    };
    using Sender = std::function<void(const QByteArray &)>;
    // Told of every device problem: a check byte that differs (the frame
    // is taken all the same), a resynchronisation, an unknown reply.
    using Reporter = std::function<void(const QString &)>;
    explicit PetProtocol(Sender send, Reporter report = Reporter());

    int setInitial(const PetSettings &settings);
    PetSettings settings() const { return m_settings; }
    int checkTerminal();
    int buzzer(int n);
    int showLcd(const QString &line1, const QString &line2);
    // Checks the request without sending anything.
    int checkIssue(const PetIssueRequest &r) const;
    int issueCard(const PetIssueRequest &r);
    // Stores the line number the terminal prints on back into r.
    int printCard(PetPrintRequest &r);
    int eject();

    QList<PetEvent> feed(const QByteArray &bytes);
    void resetFraming() { m_reader.reset(); }
    int buffered() const { return m_reader.buffered(); }
    QString inputText() const { return m_input; }
    QString pendingKind() const { return m_pending; }

    static QString resultText(int code);
    static QByteArray frame(char letter, const QByteArray &data = QByteArray());
    // A print text in its slot of `width` bytes (CP949): padded with
    // spaces, or cut, with '>' where the cut would split a character.
    static QByteArray slot(const QString &text, int width, bool markCut);
    static QString banner();

private:
    void send(char letter, const QByteArray &data = QByteArray());
    void cardData(QList<PetEvent> &out, int code, const QByteArray &data);
    void report(const QString &text);

    Sender m_send;
    Reporter m_report;
    FrameReader m_reader;
    PetSettings m_settings;
    bool m_initialized = false;
    QString m_pending;
    QString m_input;
};
