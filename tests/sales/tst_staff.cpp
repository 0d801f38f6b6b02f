// The staff register: who may add, edit and delete, the two password fields,
// the stored hash, this year's birthday, and the own-password path.
#include "SalesTestUtil.h"
#include "common/Clock.h"
#include "sales/StaffRegister.h"
#include "data/StaffQueries.h"
#include "sales/TFrmDamdang.h"
#include "sales/TFrmDamdangInput.h"
#include "users/PasswordHash.h"
#include "users/Session.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace salestest;

namespace {
const QString kMaster = QStringLiteral("마스터");
const QString kRestricted = QStringLiteral("사용제한");
const QString kNone = QStringLiteral("사용불가");

template <class T>
T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

qint64 addStaff(TestEnv &env, const QString &name, const QString &level, const QString &password)
{
    return env.db().insert("Damdang", {{"dName", name}, {"Level", level}, {"Passwd", HashPassword(password)},
                                       {"Tel1", "02-123-4567"}});
}

QString storedPassword(TestEnv &env, qint64 num)
{
    return row(env, "Damdang", "\"Num\" = ?", {num}).value("Passwd").toString();
}

void logIn(const QString &user, const QString &level)
{
    Session::LoggedIn = true;
    Session::CurrentUser = user;
    Session::CurrentLevel = level;
}
} // namespace

class TstStaff : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void addRule_data();
    void addRule();
    void editRule_data();
    void editRule();
    void deleteRule_data();
    void deleteRule();
    void rulesThroughTheRegister_data();
    void rulesThroughTheRegister();
    void passwords_data();
    void passwords();
    void passwordSetInTheRegisterLogsIn();
    void savedWithoutPasswordIsWarned_data();
    void savedWithoutPasswordIsWarned();
    void ownRowAsRestrictedKeepsTheLevel();
    void masterChangesAnyLevel();
    void yearBirthDay_data();
    void yearBirthDay();
    void yearBirthDayOnADayOfALeapMonth();
    void calendarChoiceFillsThisYearsBirthday();
    void birthdayMustBeADate();
    void changeOwnPasswordFromTheToolbar();
    void passwordSetByTheMasterIsTemporary();
    void listHidesPasswordAndBirthday();
};

void TstStaff::cleanup()
{
    Clock::clearFixed();
    logIn(QString(), QString());
    Session::LoggedIn = false;
}

void TstStaff::addRule_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("master") << kMaster << true;
    QTest::newRow("restricted") << kRestricted << false;
    QTest::newRow("not allowed") << kNone << false;
    QTest::newRow("unknown level") << "관리자" << false;
    QTest::newRow("master in other case or spacing") << "마스터 " << false;
}

void TstStaff::addRule()
{
    QFETCH(QString, level);
    QFETCH(bool, allowed);
    const Outcome o = StaffRegister::mayAdd(level);
    QCOMPARE(o.ok(), allowed);
    if (!allowed)
        QCOMPARE(o.message, QStringLiteral("사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다."));
}

void TstStaff::editRule_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("levelEditable");
    QTest::newRow("master, another row") << kMaster << "마스터" << "김철수" << true << true;
    QTest::newRow("master, own row") << kMaster << "마스터" << "마스터" << true << true;
    QTest::newRow("restricted, own row") << kRestricted << "김철수" << "김철수" << true << false;
    QTest::newRow("not allowed, own row") << kNone << "김철수" << "김철수" << true << false;
    QTest::newRow("restricted, another row") << kRestricted << "김철수" << "홍길동" << false << false;
    QTest::newRow("typed in other letter case") << kRestricted << "kim" << "Kim" << false << false;
}

void TstStaff::editRule()
{
    QFETCH(QString, level);
    QFETCH(QString, user);
    QFETCH(QString, rowName);
    QFETCH(bool, allowed);
    QFETCH(bool, levelEditable);
    const Outcome o = StaffRegister::mayEdit(rowName, user, level);
    QCOMPARE(o.ok(), allowed);
    if (!allowed)
        QCOMPARE(o.message, QStringLiteral("사용할 권한이 없습니다.\r\r본인의 정보만 수정이 가능합니다."));
    else
        QCOMPARE(StaffRegister::levelEditable(level), levelEditable);
}

void TstStaff::deleteRule_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<QString>("message"); // empty: allowed (the question follows)
    const QString inUse = QStringLiteral("현재 사용중인 담당자는 삭제할 수 없습니다.");
    const QString masterOnly = QStringLiteral("사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다.");
    QTest::newRow("master, own row") << kMaster << "마스터" << "마스터" << inUse;
    QTest::newRow("master, another row") << kMaster << "마스터" << "김철수" << "";
    QTest::newRow("restricted, own row: checked first") << kRestricted << "김철수" << "김철수" << inUse;
    QTest::newRow("restricted, another row") << kRestricted << "김철수" << "홍길동" << masterOnly;
    QTest::newRow("master typed in other case") << kMaster << "admin" << "Admin" << "";
}

void TstStaff::deleteRule()
{
    QFETCH(QString, level);
    QFETCH(QString, user);
    QFETCH(QString, rowName);
    QFETCH(QString, message);
    const Outcome o = StaffRegister::mayDelete(rowName, user, level);
    QCOMPARE(o.ok(), message.isEmpty());
    QCOMPARE(o.message, message);
}

// Each rule once more through the window: the message shown and nothing
// opened, asked or changed when refused.
void TstStaff::rulesThroughTheRegister_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("text");
    QTest::newRow("add as restricted") << "추가" << kRestricted << "김철수" << 0 << QStringList{"info"}
                                       << "사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다.";
    QTest::newRow("add as master") << "추가" << kMaster << "마스터" << 0 << QStringList{"dialog"} << "담당자 등록";
    QTest::newRow("edit another as restricted") << "수정" << kRestricted << "김철수" << 0 << QStringList{"info"}
                                                << "사용할 권한이 없습니다.\r\r본인의 정보만 수정이 가능합니다.";
    QTest::newRow("edit own as restricted") << "수정" << kRestricted << "김철수" << 1 << QStringList{"dialog"} << "담당자 등록";
    QTest::newRow("delete own as master") << "삭제" << kMaster << "마스터" << 0 << QStringList{"info"}
                                          << "현재 사용중인 담당자는 삭제할 수 없습니다.";
    QTest::newRow("delete another as restricted") << "삭제" << kRestricted << "김철수" << 0 << QStringList{"info"}
                                                  << "사용할 권한이 없습니다.\r\r마스터 권한 사용자만 허용되는 기능입니다.";
    QTest::newRow("delete another as master") << "삭제" << kMaster << "마스터" << 1 << QStringList{"confirm"}
                                              << "선택된 담당자가 삭제됩니다.\r\r담당자를 삭제할까요?";
}

void TstStaff::rulesThroughTheRegister()
{
    QFETCH(QString, action);
    QFETCH(QString, level);
    QFETCH(QString, user);
    QFETCH(int, row);
    QFETCH(QStringList, kinds);
    QFETCH(QString, text);
    TestEnv env;
    addStaff(env, "마스터", kMaster, "1234");
    addStaff(env, "김철수", kRestricted, "5678");
    logIn(user, level);
    TFrmDamdang w;
    w.show();
    w.grid()->setCurrentRow(row);
    env.prompt()->onDialog([](QDialog *) { return int(QDialog::Rejected); });
    env.prompt()->no();
    clickTool(&w, action);
    QStringList shownKinds;
    for (const ScriptedPrompt::Shown &s : env.prompt()->shown)
        shownKinds << s.kind;
    QCOMPARE(shownKinds, kinds);
    QCOMPARE(env.prompt()->lastText(), text);
    QCOMPARE(count(env, "Damdang"), 2);
}

void TstStaff::passwords_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("outcome"); // "set", "keep" or "mismatch"
    QTest::newRow("both equal") << "새비번99" << "새비번99" << "set";
    QTest::newRow("both empty keep the old") << "" << "" << "keep";
    QTest::newRow("only the first") << "abcd" << "" << "mismatch";
    QTest::newRow("only the second") << "" << "abcd" << "mismatch";
    QTest::newRow("different") << "abcd" << "abce" << "mismatch";
    QTest::newRow("letter case differs") << "abcd" << "ABCD" << "mismatch";
}

void TstStaff::passwords()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, outcome);
    TestEnv env;
    const qint64 num = addStaff(env, "김철수", kRestricted, "old-pass");
    const QString before = storedPassword(env, num);

    StaffEntry e(env.db(), num, false);
    e.setValue("Tel1", "010-9999-0000");
    const Outcome o = e.save(first, second);
    const QSqlRecord r = row(env, "Damdang", "\"Num\" = ?", {num});
    if (outcome == "mismatch") {
        QCOMPARE(o.kind, Outcome::Kind::Refused);
        QCOMPARE(o.message, QStringLiteral("비밀번호가  일치 하지 않습니다."));
        QCOMPARE(r.value("Tel1").toString(), QStringLiteral("02-123-4567")); // nothing saved
        QCOMPARE(r.value("Passwd").toString(), before);
        return;
    }
    QVERIFY(o.ok());
    QCOMPARE(r.value("Tel1").toString(), QStringLiteral("010-9999-0000"));
    QCOMPARE(e.passwordChanged(), outcome == "set");
    if (outcome == "keep") {
        QCOMPARE(r.value("Passwd").toString(), before);
        QVERIFY(VerifyPassword("old-pass", r.value("Passwd").toString()));
    } else {
        const QString stored = r.value("Passwd").toString();
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(!stored.contains(first));
        QVERIFY(VerifyPassword(first, stored));
        QVERIFY(!VerifyPassword("old-pass", stored));
    }
}

// The password typed twice in the register is the one the login checks
// (against the stored row); the old one stops working. The password is
// never put into a message.
void TstStaff::passwordSetInTheRegisterLogsIn()
{
    TestEnv env;
    const qint64 master = addStaff(env, "마스터", kMaster, "0000");
    const qint64 clerk = addStaff(env, "김철수", kRestricted, "clerk-old");
    logIn("마스터", kMaster);
    TFrmDamdang w;
    w.show();
    w.grid()->locate("Num", clerk);
    bool masked = false;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *p1 = child<QLineEdit>(d, "edtPasswd");
        auto *p2 = child<QLineEdit>(d, "edtPasswd2");
        masked = p1->echoMode() == QLineEdit::Password && p2->echoMode() == QLineEdit::Password && p1->text().isEmpty();
        QTest::keyClicks(p1, "Clerk#2024");
        QTest::keyClicks(p2, "Clerk#2025");
        child<QPushButton>(d, "btnOk")->click(); // mismatch: stays
        p2->clear();
        QTest::keyClicks(p2, "Clerk#2024");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "수정");
    QVERIFY(masked);
    QCOMPARE(env.prompt()->texts(), (QStringList{"담당자 등록", "비밀번호가  일치 하지 않습니다."}));
    const QString stored = storedPassword(env, clerk);
    QVERIFY(VerifyPassword("Clerk#2024", stored));
    QVERIFY(!VerifyPassword("clerk-old", stored));
    QVERIFY(!VerifyPassword("Clerk#2025", stored));
    QVERIFY(VerifyPassword("0000", storedPassword(env, master)));
    for (const QString &t : env.prompt()->texts())
        QVERIFY(!t.contains("Clerk#"));
}

// A new row saved with no password cannot log in: the register says so, and
// says nothing once a password is given.
void TstStaff::savedWithoutPasswordIsWarned_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("warned");
    QTest::newRow("no password") << "" << true;
    QTest::newRow("with a password") << "Pw#2024" << false;
}

void TstStaff::savedWithoutPasswordIsWarned()
{
    QFETCH(QString, password);
    QFETCH(bool, warned);
    TestEnv env;
    addStaff(env, "마스터", kMaster, "1234");
    logIn("마스터", kMaster);
    TFrmDamdang w;
    w.show();
    env.prompt()->onDialog([&](QDialog *d) {
        child<QLineEdit>(d, "edtName")->setText(QStringLiteral("박새봄"));
        child<QComboBox>(d, "cbLevel")->setCurrentText(kRestricted);
        QTest::keyClicks(child<QLineEdit>(d, "edtPasswd"), password);
        QTest::keyClicks(child<QLineEdit>(d, "edtPasswd2"), password);
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "추가");
    QCOMPARE(count(env, "Damdang"), 2);
    QCOMPARE(env.prompt()->texts().contains(StaffRegister::noPasswordMessage()), warned);
}

void TstStaff::ownRowAsRestrictedKeepsTheLevel()
{
    TestEnv env;
    addStaff(env, "마스터", kMaster, "0000");
    const qint64 own = addStaff(env, "김철수", kRestricted, "pw");
    logIn("김철수", kRestricted);
    TFrmDamdang w;
    w.show();
    w.grid()->locate("Num", own);
    bool levelLocked = false;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *level = child<QComboBox>(d, "cbLevel");
        levelLocked = !level->isEnabled() && level->currentText() == kRestricted;
        level->setCurrentIndex(level->findText(kMaster)); // even if it were changed
        child<QLineEdit>(d, "edtHandphone")->setText("010-1111-2222");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "수정");
    QVERIFY(levelLocked);
    const QSqlRecord r = row(env, "Damdang", "\"Num\" = ?", {own});
    QCOMPARE(r.value("Level").toString(), kRestricted);
    QCOMPARE(r.value("handphone").toString(), QStringLiteral("010-1111-2222"));

    // The entry itself refuses the level as well.
    StaffEntry e(env.db(), own, StaffRegister::levelEditable(kRestricted));
    e.setValue("Level", kMaster);
    QVERIFY(e.save(QString(), QString()).ok());
    QCOMPARE(row(env, "Damdang", "\"Num\" = ?", {own}).value("Level").toString(), kRestricted);
}

void TstStaff::masterChangesAnyLevel()
{
    TestEnv env;
    const qint64 master = addStaff(env, "마스터", kMaster, "0000");
    const qint64 clerk = addStaff(env, "김철수", kRestricted, "pw");
    logIn("마스터", kMaster);
    TFrmDamdang w;
    w.show();
    for (const auto &[num, level] : {std::pair{clerk, kNone}, std::pair{master, kRestricted}}) {
        w.grid()->locate("Num", num);
        env.prompt()->onDialog([level = level](QDialog *d) {
            auto *box = child<QComboBox>(d, "cbLevel");
            box->setCurrentIndex(box->findText(level));
            child<QPushButton>(d, "btnOk")->click();
            return int(QDialog::Accepted);
        });
        clickTool(&w, "수정");
        QCOMPARE(row(env, "Damdang", "\"Num\" = ?", {num}).value("Level").toString(), level);
    }
    // The level read at login stays for this session.
    QCOMPARE(Session::CurrentLevel, kMaster);
}

void TstStaff::yearBirthDay_data()
{
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("expected"); // empty: nothing (leave YBirthDay)
    QTest::newRow("solar") << "1980-03-15" << "양" << "2024-03-15";
    QTest::newRow("solar 29 February kept as typed") << "1992-02-29" << "양" << "2024-02-29";
    QTest::newRow("lunar") << "1985-08-15" << "음" << "2024-09-17";
    QTest::newRow("lunar twelfth month falls in January") << "1990-12-20" << "음" << "2024-01-30";
    QTest::newRow("blanks around the date") << " 1980-03-15 " << "양" << "2024-03-15";
    QTest::newRow("not a date") << "1980-13-45" << "양" << "";
    QTest::newRow("empty") << "" << "음" << "";
    QTest::newRow("no calendar") << "1980-03-15" << "" << "";
}

void TstStaff::yearBirthDay()
{
    QFETCH(QString, birthDay);
    QFETCH(QString, calendar);
    QFETCH(QString, expected);
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    const std::optional<QString> y = StaffRegister::yearBirthDay(birthDay, calendar);
    QCOMPARE(y.value_or(QString()), expected);
}

void TstStaff::yearBirthDayOnADayOfALeapMonth()
{
    // 2023-04-15 is in the leap 2nd month; lunar 02-10 is the ordinary one's.
    Clock::setFixed(QDateTime(QDate(2023, 4, 15), QTime(10, 0)));
    QCOMPARE(StaffRegister::yearBirthDay("1985-02-10", "음").value_or(QString()), QString("2023-03-01"));
    QCOMPARE(StaffRegister::yearBirthDay("1985-02-10", "음").value_or(QString()), QString("2023-03-01"));
}

void TstStaff::calendarChoiceFillsThisYearsBirthday()
{
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    TestEnv env;
    const qint64 own = addStaff(env, "마스터", kMaster, "0000");
    env.db().update("Damdang", {{"BirthDay", "1970-01-01"}, {"Em", "양"}, {"YBirthDay", "2023-01-01"}}, "\"Num\" = ?", {own});
    logIn("마스터", kMaster);
    TFrmDamdang w;
    w.show();
    QStringList seen;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *birth = child<QLineEdit>(d, "edtBirthDay");
        auto *em = child<QComboBox>(d, "cbEm");
        auto *year = child<QLineEdit>(d, "edtYBirthDay");
        seen << birth->text() << em->currentText() << year->text();
        birth->setText("1990-12-20");
        em->setCurrentText("음");
        seen << year->text();
        birth->setText("1990-99-99"); // not a date: YBirthDay stays
        em->setCurrentText("양");
        seen << year->text();
        birth->setText("1990-12-20");
        em->setCurrentText("음");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "수정");
    QCOMPARE(seen, (QStringList{"1970-01-01", "양", "2023-01-01", "2024-01-30", "2024-01-30"}));
    const QSqlRecord r = row(env, "Damdang", "\"Num\" = ?", {own});
    QCOMPARE(r.value("BirthDay").toString(), QStringLiteral("1990-12-20"));
    QCOMPARE(r.value("Em").toString(), QStringLiteral("음"));
    QCOMPARE(r.value("YBirthDay").toString(), QStringLiteral("2024-01-30"));
    QCOMPARE(w.currentValue("YBirthDay").toString(), QStringLiteral("2024-01-30"));
}

void TstStaff::birthdayMustBeADate()
{
    TestEnv env;
    const qint64 num = addStaff(env, "김철수", kRestricted, "pw");
    StaffEntry e(env.db(), num, true);
    e.setValue("BirthDay", "1990-02-30");
    const Outcome o = e.save(QString(), QString());
    QCOMPARE(o.kind, Outcome::Kind::Refused);
    QVERIFY(o.message.contains("생일"));
    QVERIFY(row(env, "Damdang", "\"Num\" = ?", {num}).value("BirthDay").isNull());
}

// The owner changes the initial master password from the register: the
// toolbar's "비밀번호 변경" opens their own row on the password fields.
void TstStaff::changeOwnPasswordFromTheToolbar()
{
    TestEnv env;
    const qint64 master = addStaff(env, "마스터", kMaster, "0000");
    addStaff(env, "김철수", kRestricted, "pw");
    logIn("마스터", kMaster);
    TFrmDamdang w(nullptr, true);
    w.show();
    QVERIFY(w.notice()->isVisible());
    QVERIFY(w.notice()->text().contains("비밀번호 변경"));
    w.grid()->setCurrentRow(1); // another row is current: the button still takes one's own
    QString focused, name;
    env.prompt()->onDialog([&](QDialog *d) {
        focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        name = child<QLineEdit>(d, "edtName")->text();
        child<QLineEdit>(d, "edtPasswd")->setText("Shop!Owner");
        child<QLineEdit>(d, "edtPasswd2")->setText("Shop!Owner");
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    clickTool(&w, "비밀번호 변경");
    QCOMPARE(focused, QStringLiteral("edtPasswd"));
    QCOMPARE(name, QStringLiteral("마스터"));
    QVERIFY(VerifyPassword("Shop!Owner", storedPassword(env, master)));
    QVERIFY(!VerifyPassword("0000", storedPassword(env, master)));
    QVERIFY(!w.notice()->isVisible());

    // Saving without typing a password changes nothing and keeps the notice's reason.
    env.prompt()->onDialog([](QDialog *d) {
        child<QPushButton>(d, "btnOk")->click();
        return int(QDialog::Accepted);
    });
    QVERIFY(!TFrmDamdang::ChangeOwnPassword(nullptr));
    QVERIFY(VerifyPassword("Shop!Owner", storedPassword(env, master)));
}

// A password the master sets on another row (new or reset) marks it to be
// changed at that user's next login; the user's own change clears the mark
// and follows the rules for a new password.
void TstStaff::passwordSetByTheMasterIsTemporary()
{
    TestEnv env;
    const qint64 master = addStaff(env, "마스터", kMaster, "Owner#1");
    const qint64 clerk = addStaff(env, "김철수", kRestricted, "Clerk#1");
    StaffQueries staff(env.db());
    logIn("마스터", kMaster);
    {
        StaffEntry e(env.db(), clerk, true);
        QVERIFY(e.save("Temp#1", "Temp#1").ok());
    }
    QVERIFY(staff.mustChangePassword(clerk));
    StaffEntry added(env.db(), 0, true);
    added.setValue("dName", "이영희");
    added.setValue("Level", kRestricted);
    QVERIFY(added.save("Temp#2", "Temp#2").ok());
    QVERIFY(staff.mustChangePassword(added.num()));
    {
        // The master's own row: their own choice.
        StaffEntry own(env.db(), master, true);
        QVERIFY(own.save("Owner#2", "Owner#2").ok());
    }
    QVERIFY(!staff.mustChangePassword(master));

    logIn("김철수", kRestricted);
    {
        StaffEntry own(env.db(), clerk, false);
        QVERIFY(own.save(QString(), QString()).ok()); // nothing typed: still marked
        QVERIFY(staff.mustChangePassword(clerk));
        const Outcome tooShort = own.save("abc", "abc");
        QCOMPARE(tooShort.kind, Outcome::Kind::Refused);
        QVERIFY(tooShort.message.contains("4자 이상"));
        QVERIFY(VerifyPassword("Temp#1", storedPassword(env, clerk)));
        QVERIFY(own.save("Clerk#2", "Clerk#2").ok());
    }
    QVERIFY(!staff.mustChangePassword(clerk));
    QVERIFY(VerifyPassword("Clerk#2", storedPassword(env, clerk)));
    QVERIFY(staff.mustChangePassword(added.num())); // another's mark stays
}

void TstStaff::listHidesPasswordAndBirthday()
{
    TestEnv env;
    addStaff(env, "마스터", kMaster, "0000");
    logIn("마스터", kMaster);
    TFrmDamdang w;
    QCOMPARE(w.windowTitle(), QStringLiteral("담당자 관리"));
    QStringList captions;
    const QHeaderView *h = w.grid()->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!w.grid()->isColumnHidden(h->logicalIndex(v)))
            captions << w.grid()->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"성명", "권한", "금년생일", "전화 1", "전화 2", "이동전화"}));
}

QTEST_MAIN(TstStaff)
#include "tst_staff.moc"
