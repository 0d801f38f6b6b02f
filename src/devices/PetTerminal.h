#pragma once
#include "CardHost.h"
#include "PetProtocol.h"

#include <memory>

// The customer screen's dialogue with the PET card terminal: the terminal's
// events (an issued or a new card, completions, errors), the write-back
// after a money dialog and the "읽기" and "배출" buttons. Bytes come in
// through feed() and go out through the host.
class PetTerminal
{
public:
    explicit PetTerminal(CardHost &host);

    // After the port is open: the settings and the terminal check.
    void start();
    void read();  // "읽기"
    void eject(); // "배출"
    void writeBack(const CardWriteInput &in);
    // Bytes from the port; the events they finish are handled in order.
    void feed(const QByteArray &bytes);
    void handle(const PetEvent &e);

    bool cardIn() const { return m_cardIn; }
    bool blankCard() const { return m_blank; }
    QString cardCustomer() const { return m_cardCustomer; }
    int terminalId() const { return m_terminalId; }
    PetProtocol &protocol() { return m_protocol; }

    static QString errorText(int value);
    static PetSettings defaultSettings();
    // The greeting after the terminal reports its identifiers.
    static QString greetingLine1() { return QStringLiteral("WELCOME!!!"); }
    static QString greetingLine2() { return QStringLiteral("THANK YOU !!!"); }

private:
    bool terminalCheck();
    void printLine();
    void logResult(const QString &op, int code);
    void logCard(const PetCardRecord &c, const QStringList &heads);
    void clearCard();

    CardHost &m_host;
    PetProtocol m_protocol;
    bool m_cardIn = false;
    bool m_blank = false;
    QString m_cardCustomer;
    int m_terminalId = 0;
    PetCardRecord m_card;
    PetIssueRequest m_issue;
    PetPrintRequest m_print;
    // The transaction line kept from the write-back for after the issue.
    QString m_lineText;
    qint64 m_lineSum = 0;
};
