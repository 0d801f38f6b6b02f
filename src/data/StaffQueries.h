#pragma once
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The staff table (Damdang), which is also the list of users who log in.
class StaffQueries
{
public:
    explicit StaffQueries(Database &db) : m_db(db) {}

    // Held while the first master account is made, so two counters starting
    // on an empty table make one.
    static QString firstMasterNumbering() { return QStringLiteral("Damdang"); }

    struct Login
    {
        qint64 num = 0;
        QString passwordHash;
        QString level;
    };

    int count();
    QStringList names(); // every dName, in entry order
    // The first row (in entry order) named so, letter case ignored.
    std::optional<Login> staffForLogin(const QString &name);
    bool hasPassword(qint64 num); // a row with no password cannot log in
    // A row for the entry dialog: Num and every field but the stored
    // password. An empty record when the row is gone.
    QSqlRecord entryRow(qint64 num);

    // The master set or reset this row's password: its user chooses a new
    // one at the next login (table PasswdReset).
    bool mustChangePassword(qint64 num);
    void setMustChangePassword(qint64 num, bool mustChange);
    // The user's own new password: stored and the reset mark cleared, together.
    void setOwnPassword(qint64 num, const QString &hash);

private:
    Database &m_db;
};
