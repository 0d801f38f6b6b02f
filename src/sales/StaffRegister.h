#pragma once
#include "core/Outcome.h"
#include "data/RowEditor.h"

#include <QVariant>
#include <optional>

class Database;

// The staff register's rules: who may add, edit and delete staff rows, the
// two password fields, and this year's birthday.
class StaffRegister
{
public:
    static QString masterOnlyMessage();   // "사용할 권한이 없습니다.\r\r마스터 권한 사용자만 ..."
    static QString ownRowOnlyMessage();   // "사용할 권한이 없습니다.\r\r본인의 정보만 ..."
    static QString inUseMessage();        // "현재 사용중인 담당자는 삭제할 수 없습니다."
    static QString mismatchMessage();     // "비밀번호가  일치 하지 않습니다."
    static QString noPasswordMessage();   // said after saving a row that cannot log in
    static QString deleteQuestion();

    // The logged-in user's name and level (Session) are passed in.
    static Outcome mayAdd(const QString &currentLevel);
    // A master edits every row; anyone else only the row named exactly as
    // they logged in, and then with the level locked (levelEditable).
    static Outcome mayEdit(const QString &rowName, const QString &currentUser, const QString &currentLevel);
    static bool levelEditable(const QString &currentLevel);
    // Your own row never; otherwise only a master (who is then asked).
    static Outcome mayDelete(const QString &rowName, const QString &currentUser, const QString &currentLevel);

    enum class PasswordChange { Keep, Set, Mismatch };
    // Both empty: keep the stored password; equal: set it; else mismatch.
    static PasswordChange checkPasswords(const QString &first, const QString &second);

    // This year's birthday (solar) of a birthday kept in the calendar "양" or
    // "음", today from Clock. Nothing when the birthday is not a date or the
    // conversion fails: the caller then leaves YBirthDay as it was.
    static std::optional<QString> yearBirthDay(const QString &birthDay, const QString &calendar);

    // The staff row a login name reaches (first match ignoring letter case,
    // as the login finds it); 0 when none.
    static qint64 loginRow(Database &db, const QString &name);
};

// The staff row being entered in TFrmDamdangInput. The stored password is
// never loaded; nothing is written before save().
class StaffEntry
{
public:
    // num 0: a new row. With levelEditable false the stored Level is kept.
    StaffEntry(Database &db, qint64 num, bool levelEditable);

    qint64 num() const { return m_row.key(); }
    bool passwordChanged() const { return m_passwordChanged; } // by the last save
    bool hasPassword() const; // as stored; without one the row cannot log in
    bool isNew() const { return m_isNew; }
    bool levelEditable() const { return m_levelEditable; }

    // Fields: dName, Level, BirthDay, Em, YBirthDay, Tel1, Tel2, handphone.
    QVariant value(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
    // The calendar choice changed: Em, and YBirthDay when BirthDay is a date.
    void setCalendar(const QString &em);

    // "확인": checks the two password fields, then writes the row; a set
    // password is stored as an Argon2id hash.
    Outcome save(const QString &password, const QString &confirm);

    static QStringList fields();

private:
    static QString fieldName(const QString &field); // one of fields(), or empty

    Database &m_db;
    bool m_isNew;
    bool m_levelEditable;
    bool m_passwordChanged = false;
    RowEditor m_row;
};
