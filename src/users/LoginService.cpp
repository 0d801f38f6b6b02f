#include "LoginService.h"
#include "InstallSettings.h"
#include "PasswordHash.h"
#include "Session.h"
#include "data/Database.h"

LoginService::LoginService(Database &db)
    : m_db(db)
{
}

void LoginService::ensureFirstMaster()
{
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Damdang\"")).toInt() > 0)
        return;
    const QString initial = InstallSettings::initialPassword();
    if (initial.isEmpty())
        throw DbError(QStringLiteral("첫 관리자 계정을 만들 수 없습니다.\r\r설치 설정(Install.ini)에 초기 비밀번호가 없습니다."));
    m_db.insert(QStringLiteral("Damdang"), {{QStringLiteral("dName"), kLevelMaster},
                                            {QStringLiteral("Level"), kLevelMaster},
                                            {QStringLiteral("Passwd"), HashPassword(initial)}});
}

QStringList LoginService::userNames()
{
    QStringList r;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"dName\" FROM \"Damdang\" ORDER BY \"Num\""));
    while (q.next())
        r << q.value(0).toString();
    return r;
}

LoginService::Result LoginService::logIn(const QString &typedName, const QString &password)
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Passwd\", \"Level\" FROM \"Damdang\" WHERE \"dName\" = ? COLLATE NOCASE ORDER BY \"Num\" LIMIT 1"),
                            {typedName});
    if (!q.next())
        return Result::UnknownUser;
    if (!VerifyPassword(password, q.value(0).toString()))
        return Result::WrongPassword;
    Session::CurrentUser = typedName;
    Session::CurrentLevel = q.value(1).toString();
    Session::LoggedIn = true;
    return Result::Ok;
}

bool LoginService::usesInitialPassword(const QString &, const QString &password)
{
    const QString initial = InstallSettings::initialPassword();
    return !initial.isEmpty() && password == initial;
}

QString LoginService::messageFor(Result r)
{
    switch (r) {
    case Result::UnknownUser:
        return QStringLiteral("등록되지 않은 사용자.");
    case Result::WrongPassword:
        return QStringLiteral("비밀번호가 틀립니다.");
    case Result::Ok:
        break;
    }
    return QStringLiteral("로그인");
}
