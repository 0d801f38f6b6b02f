#include "StaffRegister.h"
#include "RowStore.h"
#include "calendar/SolarLunar.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Database.h"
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
    if (!IsValidDateText(birthDay))
        return std::nullopt;
    const QString text = DateText(ParseDateText(birthDay));
    try {
        TSolarLunar converter([] {
            const QDate t = Clock::today();
            return SlDate{t.year(), std::int16_t(t.month()), std::int16_t(t.day())};
        });
        // A birthday names no leap month: convert from the ordinary month,
        // whatever month the converter last landed on.
        converter.setIntercalaryMoon(false);
        const std::optional<std::string> r = converter.ThisYearDate(text.toStdString(), calendar.toStdString());
        if (!r)
            return std::nullopt;
        const QString result = QString::fromStdString(*r);
        if (calendar == QStringLiteral("음") && !ParseDateText(result).isValid())
            return std::nullopt;
        return result;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

qint64 StaffRegister::loginRow(Database &db, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT \"Num\" FROM \"Damdang\" WHERE \"dName\" = ? COLLATE NOCASE ORDER BY \"Num\" LIMIT 1"),
                     {name}).toLongLong();
}

// ------------------------------------------------------------------ StaffEntry

QStringList StaffEntry::fields()
{
    return {QStringLiteral("dName"), QStringLiteral("Level"),     QStringLiteral("BirthDay"),
            QStringLiteral("Em"),    QStringLiteral("YBirthDay"), QStringLiteral("Tel1"),
            QStringLiteral("Tel2"),  QStringLiteral("handphone")};
}

StaffEntry::StaffEntry(Database &db, qint64 num, bool levelEditable)
    : m_db(db), m_num(num), m_isNew(num == 0), m_levelEditable(levelEditable)
{
    if (num != 0) {
        m_values = RowStore(db).load(QStringLiteral("Damdang"), num, fields());
        if (m_values.isEmpty())
            throw DbError(QStringLiteral("담당자를 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
    }
}

void StaffEntry::setValue(const QString &field, const QVariant &value)
{
    for (const QString &f : fields()) {
        if (f.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (f == QStringLiteral("Level") && !m_levelEditable)
            return;
        m_values.insert(f, value);
    }
}

void StaffEntry::setCalendar(const QString &em)
{
    m_values.insert(QStringLiteral("Em"), em);
    if (const auto y = StaffRegister::yearBirthDay(m_values.value(QStringLiteral("BirthDay")).toString(), em))
        m_values.insert(QStringLiteral("YBirthDay"), *y);
}

Outcome StaffEntry::save(const QString &password, const QString &confirm)
{
    const StaffRegister::PasswordChange change = StaffRegister::checkPasswords(password, confirm);
    if (change == StaffRegister::PasswordChange::Mismatch)
        return Outcome::refused(StaffRegister::mismatchMessage());
    const QString birthDay = m_values.value(QStringLiteral("BirthDay")).toString();
    if (!birthDay.trimmed().isEmpty() && !IsValidDateText(birthDay))
        return Outcome::refused(QStringLiteral("생일이 올바른 날짜가 아닙니다.\r\r2000-01-31과 같이 입력하세요."));

    QVariantMap row = m_values;
    if (!m_levelEditable)
        row.remove(QStringLiteral("Level"));
    if (change == StaffRegister::PasswordChange::Set) {
        try {
            row.insert(QStringLiteral("Passwd"), HashPassword(password));
        } catch (const std::exception &) {
            return Outcome::refused(QStringLiteral("비밀번호를 저장하지 못했습니다.\r\r메모리가 부족합니다. 다른 프로그램을 닫고 다시 해 보세요."));
        }
    }
    qint64 num = m_num;
    const Outcome o = RowStore(m_db).save(QStringLiteral("Damdang"), num, row);
    if (o.ok()) {
        m_num = num;
        m_passwordChanged = change == StaffRegister::PasswordChange::Set;
    }
    return o;
}
