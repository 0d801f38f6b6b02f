#include "LoginService.h"
#include "InstallSettings.h"
#include "PasswordHash.h"
#include "Session.h"
#include "data/Database.h"
#include "data/StaffQueries.h"

LoginService::LoginService(Database &db)
    : m_db(db)
{
}

void LoginService::ensureFirstMaster()
{
    StaffQueries staff(m_db);
    if (staff.count() > 0)
        return;
    const QString initial = InstallSettings::initialPassword();
    if (initial.isEmpty())
        throw DbError(QStringLiteral("첫 관리자 계정을 만들 수 없습니다.\r\r설치 설정(Install.ini)에 초기 비밀번호가 없습니다."));
    const QString hash = HashPassword(initial);
    // Counted again under the lock: two counters starting at once make one master.
    Transaction tx(m_db);
    tx.lockNumbering(StaffQueries::firstMasterNumbering());
    if (staff.count() > 0)
        return;
    m_db.insert(QStringLiteral("Damdang"), {{QStringLiteral("dName"), kLevelMaster},
                                            {QStringLiteral("Level"), kLevelMaster},
                                            {QStringLiteral("Passwd"), hash}});
    tx.commit();
}

QStringList LoginService::userNames()
{
    return StaffQueries(m_db).names();
}

LoginService::Result LoginService::logIn(const QString &typedName, const QString &password)
{
    const std::optional<StaffQueries::Login> row = StaffQueries(m_db).staffForLogin(typedName);
    if (!row)
        return Result::UnknownUser;
    if (row->passwordHash.trimmed().isEmpty())
        return Result::NoPassword; // saved without one: no typed text can match
    if (!VerifyPassword(password, row->passwordHash))
        return Result::WrongPassword;
    Session::CurrentUser = typedName;
    Session::CurrentLevel = row->level;
    Session::LoggedIn = true;
    return Result::Ok;
}

bool LoginService::mustChangePassword(const QString &typedName, const QString &password)
{
    const QString initial = InstallSettings::initialPassword();
    if (!initial.isEmpty() && password == initial)
        return true;
    const std::optional<StaffQueries::Login> row = StaffQueries(m_db).staffForLogin(typedName);
    return row && StaffQueries(m_db).mustChangePassword(row->num);
}

QString LoginService::refusalFor(const QString &current, const QString &newPassword, const QString &confirm)
{
    if (newPassword.size() < kMinPasswordLength)
        return QStringLiteral("새 비밀번호는 %1자 이상이어야 합니다.").arg(kMinPasswordLength);
    if (newPassword != confirm)
        return QStringLiteral("비밀번호가  일치 하지 않습니다.");
    // Every copy of the program knows the initial password.
    const QString initial = InstallSettings::initialPassword();
    if (!initial.isEmpty() && newPassword == initial)
        return QStringLiteral("초기 비밀번호는 쓸 수 없습니다.\r\r다른 비밀번호를 정하세요.");
    if (newPassword == current)
        return QStringLiteral("지금 쓰는 비밀번호와 다른 비밀번호를 정하세요.");
    return QString();
}

QString LoginService::changeOwnPassword(const QString &typedName, const QString &current, const QString &newPassword,
                                        const QString &confirm)
{
    const QString refusal = refusalFor(current, newPassword, confirm);
    if (!refusal.isEmpty())
        return refusal;
    StaffQueries staff(m_db);
    const std::optional<StaffQueries::Login> row = staff.staffForLogin(typedName);
    if (!row)
        return messageFor(Result::UnknownUser);
    staff.setOwnPassword(row->num, HashPassword(newPassword));
    return QString();
}

QString LoginService::messageFor(Result r)
{
    switch (r) {
    case Result::UnknownUser:
        return QStringLiteral("등록되지 않은 사용자.");
    case Result::WrongPassword:
        return QStringLiteral("비밀번호가 틀립니다.");
    case Result::NoPassword:
        return QStringLiteral("비밀번호가 없는 계정입니다.");
    case Result::Ok:
        break;
    }
    return QStringLiteral("로그인");
}
