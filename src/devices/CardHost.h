#pragma once
#include <QByteArray>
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
// Right-aligned in `width` characters; a value too wide loses its
// separators and, if still too wide, shows as '*', so the next column
// never moves.
QString fitRight(const QString &text, int width);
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
