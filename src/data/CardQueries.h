#pragma once
#include <QString>
#include <optional>

class Database;

// What the membership card devices read and write: the customer a card
// names, and the count of cards issued to a customer.
class CardQueries
{
public:
    explicit CardQueries(Database &db) : m_db(db) {}

    struct Customer
    {
        QString gono, name;
        int issueCnt = 0;
        double bonusJanPay = 0;
    };
    // The first customer (in entry order) numbered so, letter case ignored.
    std::optional<Customer> customer(const QString &gono);
    // Adds one to the customer's IssueCnt in one transaction and gives the
    // new count; nothing when the customer is gone.
    std::optional<int> bumpIssueCount(const QString &gono);
    // The shop title printed on issued cards (Setup.Title).
    QString cardTitle();

private:
    Database &m_db;
};
