#pragma once
#include <QString>
#include <QStringList>

class Database;

// Who may log in, checked against the staff table.
class LoginService
{
public:
    enum class Result { Ok, UnknownUser, WrongPassword, NoPassword };

    explicit LoginService(Database &db);

    // An empty staff table gets the first master account ("마스터"/"마스터")
    // with the installation's initial password. Throws DbError when the
    // initial password is not set.
    void ensureFirstMaster();
    QStringList userNames(); // every dName, in table order

    // Names match ignoring letter case (the first such row); on Ok the
    // session holds the typed name and the row's level.
    Result logIn(const QString &typedName, const QString &password);
    // True when the row's password is still the installation's initial one.
    bool usesInitialPassword(const QString &typedName, const QString &password);

    static QString messageFor(Result r); // the login button's caption

private:
    Database &m_db;
};
