#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A customer as a card dialogue sees it.
struct CardCustomer
{
    QString gono, name;
    int issueCnt = 0;
    double bonusJanPay = 0;
};

// What a card dialogue needs from the program around it: the port, the
// messages, the device log, the customer table and timers. The customer
// screen's session gives the real ones, tests their own.
class CardHost
{
public:
    virtual ~CardHost() = default;
    virtual void send(const QByteArray &bytes) = 0;
    virtual void show(const QString &text) = 0;
    virtual void log(const QString &line) = 0;
    // A device problem (a check byte that differs, an unknown reply, a
    // resynchronisation, an error the device reports) for the device log.
    virtual void problem(const QString &text) { Q_UNUSED(text); }
    virtual std::optional<CardCustomer> customer(const QString &gono) = 0;
    // Adds one to the customer's IssueCnt and gives the new count.
    virtual std::optional<int> bumpIssueCount(const QString &gono) = 0;
    // Makes the customer current on the screen (the PET terminal does).
    virtual void makeCurrent(const QString &gono) { Q_UNUSED(gono); }
    virtual void raise() {}
    // Runs fn after ms milliseconds on the same thread; never blocks.
    virtual void later(int ms, std::function<void()> fn) = 0;
};

// What the write-back after a money dialog hands to a dialogue: the
// current customer as the posting left them and the shop's title.
struct CardWriteInput
{
    CardCustomer customer;
    QString title;
};

namespace CardText {
// An amount rounded to whole won with thousands separators ("1,234,567").
QString money(double v);
// One column of a card-face line: the fixed text before it, then the value
// right-aligned in `width` characters.
struct Column
{
    QString gap;
    QString value;
    int width;
};
// `lead` followed by the columns, each value ending where its column ends.
// A value too wide for its column is printed in full: it takes the blanks
// before it down to one, and past that pushes the rest of the line right;
// a value never touches the text before it.
QString columns(const QString &lead, const QList<Column> &cols);
// Text stored by the program (a name, the shop title) as it may go on the
// card face: every control character becomes a blank, so none reaches a
// frame (an ETX would end it early).
QString cardFace(const QString &text);
// MMDD of a "YYYY-MM-DD" date.
QString monthDay(const QString &date);
// Two digits "00"-"99" of a number in range.
QString twoDigits(int n);
bool isDigits(const QByteArray &b);
// A customer number a card can carry: exactly five digits.
bool isCardNumber(const QString &gono);
// Why a member's card read from a writer cannot take more lines: full (its
// next line past the last) or stopped (re-issued since); empty when usable.
QString writerCardProblem(int nextLine, int lastLine, int cardIssue, int issueCnt);
} // namespace CardText
