#pragma once
#include <QList>
#include <QString>
#include <functional>

class QueryModel;

struct EmailRecipient
{
    QString name;    // "없음" when the customer has none
    QString address;
    QString gono; // customer number, when the list has it (advertising consent)
};

// The recipients of the list handed over in DmQuery: rows whose "email"
// passes IsValidEmail, in list order; progress(done, total) after each row.
QList<EmailRecipient> ReadEmailRecipients(QueryModel &list,
                                          const std::function<void(int, int)> &progress = {});
