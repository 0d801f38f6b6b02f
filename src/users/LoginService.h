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
    // True when the user must choose a new password before any screen
    // opens: the password typed is the installation's initial one, or the
    // master set or reset the row's password.
    bool mustChangePassword(const QString &typedName, const QString &password);
    // The user's own new password, typed twice: at least 4 characters, not
    // the initial password, not the one in use. Returns the refusal in
    // Korean, or an empty text once the new password is stored and the
    // reset mark cleared. Throws DbError.
    QString changeOwnPassword(const QString &typedName, const QString &current, const QString &newPassword,
                              const QString &confirm);
    // The same rules without storing anything.
    static QString refusalFor(const QString &current, const QString &newPassword, const QString &confirm);
    static constexpr int kMinPasswordLength = 4;

    static QString messageFor(Result r); // the login button's caption

private:
    Database &m_db;
};
