#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The rules every stored row keeps, looked for in data that came in before
// they were enforced (an old data folder) or from outside (a restore):
// unique, non-empty keys; whole won in money fields; transactions whose
// lines and customers are there. Nothing here changes a row: what breaks a
// rule is listed for the master to mend.
struct RuleBreak
{
    QString table;     // the file name the shop knows ("Gomast.DB")
    QString what;      // Korean: the rule and the value that breaks it
    QStringList rows;  // "번호 12" per row, at most a screenful
    qint64 count = 0;  // rows breaking it in all
};

// Two rows sharing a key (letter case aside) and rows with an empty key.
QList<RuleBreak> KeyBreaks(Database &db);
// Money with a fraction of a won.
QList<RuleBreak> FractionBreaks(Database &db);
// Sale lines without their transaction, sales and returns without lines,
// transactions and lines of a customer number no customer has.
QList<RuleBreak> ReferenceBreaks(Database &db);

// The breaks as lines of a message, each with its table, rule and rows.
QString DescribeBreaks(const QList<RuleBreak> &breaks);

// What start-up tells the master: keys and fractions; empty when clean.
QString StoredDataReport(Database &db);
