#include "StaffRegister.h"
#include "PostRow.h"
#include "calendar/AnniversaryDate.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/StaffQueries.h"
#include "users/LoginService.h"
#include "users/PasswordHash.h"
#include "users/Session.h"

#include <exception>

QString StaffRegister::masterOnlyMessage()
{
    return QStringLiteral("사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다.");
}

QString StaffRegister::ownRowOnlyMessage()
{
    return QStringLiteral("사용할 권한이 없습니다.\r\r본인의 정보만 수정이 가능합니다.");
}

QString StaffRegister::inUseMessage()
{
    return QStringLiteral("현재 사용중인 담당자는 삭제할 수 없습니다.");
}

QString StaffRegister::mismatchMessage()
{
    return QStringLiteral("비밀번호가  일치 하지 않습니다.");
}

QString StaffRegister::noPasswordMessage()
{
    return QStringLiteral("비밀번호가 없어 이 담당자는 로그인할 수 없습니다.\r\r비밀번호를 정하면 로그인할 수 있습니다.");
}

QString StaffRegister::deleteQuestion()
{
    return QStringLiteral("선택된 담당자가 삭제됩니다.\r\r담당자를 삭제할까요?");
}

Outcome StaffRegister::mayAdd(const QString &currentLevel)
{
    return currentLevel == kLevelMaster ? Outcome::done() : Outcome::refused(masterOnlyMessage());
}

Outcome StaffRegister::mayEdit(const QString &rowName, const QString &currentUser, const QString &currentLevel)
{
    if (currentLevel == kLevelMaster || rowName == currentUser)
        return Outcome::done();
    return Outcome::refused(ownRowOnlyMessage());
}

bool StaffRegister::levelEditable(const QString &currentLevel)
{
    return currentLevel == kLevelMaster;
}

Outcome StaffRegister::mayDelete(const QString &rowName, const QString &currentUser, const QString &currentLevel)
{
    if (rowName == currentUser)
        return Outcome::refused(inUseMessage());
    if (currentLevel != kLevelMaster)
        return Outcome::refused(masterOnlyMessage());
    return Outcome::done();
}

StaffRegister::PasswordChange StaffRegister::checkPasswords(const QString &first, const QString &second)
{
    if (first != second)
        return PasswordChange::Mismatch;
    return first.isEmpty() ? PasswordChange::Keep : PasswordChange::Set;
}

std::optional<QString> StaffRegister::yearBirthDay(const QString &birthDay, const QString &calendar)
{
    return AnniversaryThisYear(birthDay, calendar);
}

qint64 StaffRegister::loginRow(Database &db, const QString &name)
{
    const std::optional<StaffQueries::Login> row = StaffQueries(db).staffForLogin(name);
    return row ? row->num : 0;
}

// ------------------------------------------------------------------ StaffEntry

QStringList StaffEntry::fields()
{
    return {QStringLiteral("dName"), QStringLiteral("Level"),     QStringLiteral("BirthDay"),
            QStringLiteral("Em"),    QStringLiteral("YBirthDay"), QStringLiteral("Tel1"),
            QStringLiteral("Tel2"),  QStringLiteral("handphone")};
}

QString StaffEntry::fieldName(const QString &field)
{
    for (const QString &f : fields())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

StaffEntry::StaffEntry(Database &db, qint64 num, bool levelEditable)
    : m_db(db), m_isNew(num == 0), m_levelEditable(levelEditable)
{
    if (num == 0) {
        m_row = RowEditor::forInsert(QStringLiteral("Damdang"), {});
        return;
    }
    // Without the stored password: it never leaves the table.
    const QSqlRecord r = StaffQueries(db).entryRow(num);
    if (r.isEmpty())
        throw DbError(QStringLiteral("담당자를 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    m_row = RowEditor::forEdit(QStringLiteral("Damdang"), r);
}

QVariant StaffEntry::value(const QString &field) const
{
    const QString f = fieldName(field);
    return f.isEmpty() ? QVariant() : m_row.value(f);
}

void StaffEntry::setValue(const QString &field, const QVariant &value)
{
    const QString f = fieldName(field);
    if (f.isEmpty() || (f == QStringLiteral("Level") && !m_levelEditable))
        return;
    m_row.setValue(f, value);
}

void StaffEntry::setCalendar(const QString &em)
{
    m_row.setValue(QStringLiteral("Em"), em);
    if (const auto y = StaffRegister::yearBirthDay(m_row.text(QStringLiteral("BirthDay")), em))
        m_row.setValue(QStringLiteral("YBirthDay"), *y);
}

bool StaffEntry::hasPassword() const
{
    return num() > 0 && StaffQueries(m_db).hasPassword(num());
}

Outcome StaffEntry::save(const QString &password, const QString &confirm)
{
    // A nameless row would show up blank in the login list.
    if (m_row.text(QStringLiteral("dName")).trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("담당성명을 입력하세요."));
    if (m_row.text(QStringLiteral("Level")).trimmed().isEmpty() && (m_row.isInserting() || levelEditable()))
        return Outcome::refused(QStringLiteral("권한을 선택하세요."));
    const StaffRegister::PasswordChange change = StaffRegister::checkPasswords(password, confirm);
    if (change == StaffRegister::PasswordChange::Mismatch)
        return Outcome::refused(StaffRegister::mismatchMessage());
    const QString birthDay = m_row.text(QStringLiteral("BirthDay"));
    if (!birthDay.trimmed().isEmpty() && !IsValidDateText(birthDay))
        return Outcome::refused(QStringLiteral("생일이 올바른 날짜가 아닙니다.\r\r2000-01-31과 같이 입력하세요."));

    // A password set on one's own row is the user's own choice; set on any
    // other row (by the master) it is a temporary one, changed at that
    // user's next login.
    bool own = false;
    if (change == StaffRegister::PasswordChange::Set) {
        try {
            own = Session::LoggedIn && !m_isNew && num() == StaffRegister::loginRow(m_db, Session::CurrentUser);
        } catch (const DbError &e) {
            return Outcome::failed(e);
        }
        if (own) {
            const QString refusal = LoginService::refusalFor(QString(), password, confirm);
            if (!refusal.isEmpty())
                return Outcome::refused(refusal);
        }
    }
    QString hash;
    if (change == StaffRegister::PasswordChange::Set) {
        try {
            hash = HashPassword(password);
        } catch (const std::exception &) {
            return Outcome::refused(QStringLiteral("비밀번호를 저장하지 못했습니다.\r\r메모리가 부족합니다. 다른 프로그램을 닫고 다시 해 보세요."));
        }
    }
    const RowEditor before = m_row;
    Outcome o = Outcome::done();
    try {
        // The row and its reset mark land together.
        Transaction tx(m_db);
        o = PostRow(m_db, m_row, [&](Transaction &) {
            if (!hash.isEmpty())
                m_row.setValue(QStringLiteral("Passwd"), hash);
            return Outcome::done();
        });
        if (!o.ok())
            return o;
        if (!hash.isEmpty())
            StaffQueries(m_db).setMustChangePassword(num(), !own);
        tx.commit();
    } catch (const DbError &e) {
        m_row = before;
        return Outcome::failed(e);
    }
    m_passwordChanged = change == StaffRegister::PasswordChange::Set;
    return o;
}
