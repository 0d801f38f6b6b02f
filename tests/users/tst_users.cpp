/*
 * Tests login, user levels, password changes and the user and setup dialogs. Most tests build a
 * TestEnv, which is a fresh program folder, database and scripted prompt, and many write
 * Install.ini with the initial password 4321. They drive the dialogs through their slots or with
 * QTest key events, while ScriptedPrompt records every message. Password-change dialogs run
 * through the prompt's execDialog, so a handler must be queued with onDialog before the login
 * starts. Session is process-wide state, so init() clears it before every test function.
 */
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "common/AppPaths.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "users/InstallSettings.h"
#include "users/LoginService.h"
#include "data/StaffQueries.h"
#include "users/MenuGating.h"
#include "users/PasswordHash.h"
#include "users/Scramble.h"
#include "users/Session.h"
#include "users/TFrmLogIn.h"
#include "users/TFrmPasswordChange.h"
#include "users/TFrmSetup.h"
#include "common/PortNames.h"
#include "users/TFrmUser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// A failed QVERIFY here returns from this helper only, and the calling test carries on. The
// ScrambleKey line gives the installation a key beside its initial password.
void writeInstall(const QString &programDir, const QString &password)
{
    QFile f(programDir + "/Install.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QString("[Login]\nInitialPassword=%1\nScrambleKey=tamvokey\n").arg(password).toUtf8());
}
// Answers the password change that a login with the initial password
// demands: the new password typed twice, then "변경".
void changeTo(ScriptedPrompt *prompt, const QString &password, QString *reason = nullptr)
{
    // Captures by copy, so the password and the reason pointer are copied; the string that reason
    // points to must outlive the login that runs the handler. Any dialog other than the change
    // dialog is rejected.
    prompt->onDialog([=](QDialog *d) {
        auto *change = qobject_cast<TFrmPasswordChange *>(d);
        if (!change)
            return int(QDialog::Rejected);
        if (reason)
            *reason = change->lblReason->text();
        QTest::keyClicks(change->edtNew, password);
        QTest::keyClicks(change->edtConfirm, password);
        change->btnOk->click();
        return change->result();
    });
}

QString storedHash(TestEnv &env, const QString &name)
{
    return env.db().scalar("SELECT Passwd FROM Damdang WHERE dName = ?", {name}).toString();
}
} // namespace

class TstUsers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleKnownValue();
    void hashes();
    void firstMasterAndLogin();
    void loginDialogFlows();
    void loginWithoutInstallSettings();
    void gating_data();
    void gating();
    void userDetailsPostOnlyOnApply();
    void entryKeys();
    void setupRefusesNonNumbersAndKeepsOld();
    void setupTitleLimit();
    void setupOffersThisComputersPorts();
    void setupBackupKeep();
    void setupRefusals_data();
    void setupRefusals();
    void loginEnterInUserNameMovesToPassword();
    void newPasswordRules_data();
    void newPasswordRules();
    void firstLoginDemandsANewPassword();
    void cancellingThePasswordChangeEndsTheLogin();
    void passwordSetByTheMasterIsChangedAtLogin();
    void setupMessagesNameFieldsByCaption_data();
    void setupMessagesNameFieldsByCaption();
    void setupTitleRefusesEmojiWhole();
};

// Every test starts logged out; without this, a login left by an earlier test would satisfy later
// LoggedIn checks.
void TstUsers::init()
{
    Session::LoggedIn = false;
    Session::CurrentUser.clear();
    Session::CurrentLevel.clear();
}

void TstUsers::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("digits, key") << "1234" << "tamvokey";
    QTest::newRow("empty key") << "secret" << "";
    QTest::newRow("hangul") << "비밀번호" << "abcdefgh";
    QTest::newRow("long text wraps key") << "a long password text!" << "xyz";
    QTest::newRow("empty text") << "" << "tamvokey";
}

// The text goes to CP949 bytes because scrambling works on bytes. A Hangul syllable becomes two
// bytes, so the "hangul" row scrambles 8 bytes with an 8-byte key.
void TstUsers::scrambleRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const QByteArray plain = ToCp949(text);
    const QByteArray s = ScramblePassword(plain, ToCp949(key), true);
    QCOMPARE(s.size(), plain.size());
    QCOMPARE(ScramblePassword(s, ToCp949(key), false), plain);
    if (!plain.isEmpty() && !key.isEmpty())
        QVERIFY(s != plain || key.isEmpty());
}

void TstUsers::scrambleKnownValue()
{
    // key "a": sum 97, amount 97+97 = 194, 194 mod 8 = 2.
    // Position 1 (odd) rotates right by 2, position 2 (even) left by 2.
    const QByteArray s = ScramblePassword(QByteArray("\x01\x01"), QByteArray("a"), true);
    QCOMPARE(s, QByteArray("\x40\x04"));
    // Empty key: k = j, sum 0. Position 1 right by 1, position 2 left by 2.
    QCOMPARE(ScramblePassword(QByteArray("\x02\x01"), QByteArray(), true), QByteArray("\x01\x04"));
    // A zero byte stays zero.
    QCOMPARE(ScramblePassword(QByteArray(3, '\0'), QByteArray("key"), true), QByteArray(3, '\0'));
}

// The hash string starts with the PHC argon2id prefix, never contains the password and stays
// within 128 characters. An empty stored hash verifies nothing.
void TstUsers::hashes()
{
    const QString h = HashPassword("0000");
    QVERIFY(h.startsWith("$argon2id$"));
    QVERIFY(!h.contains("0000"));
    QVERIFY(h.size() <= 128);
    QVERIFY(VerifyPassword("0000", h));
    QVERIFY(!VerifyPassword("0001", h));
    QVERIFY(!VerifyPassword("0000", ""));
    QVERIFY(HashPassword("0000") != h); // salted
}

void TstUsers::firstMasterAndLogin()
{
    TestEnv env;
    writeInstall(env.programDir(), "4321");
    LoginService svc(env.db());
    // A second call must not add another master, so the table ends with one row.
    svc.ensureFirstMaster();
    svc.ensureFirstMaster();
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Damdang").toInt(), 1);
    QCOMPARE(svc.userNames(), QStringList{"마스터"});
    QCOMPARE(env.db().scalar("SELECT Level FROM Damdang").toString(), QString("마스터"));
    QVERIFY(!env.db().scalar("SELECT Passwd FROM Damdang").toString().contains("4321"));

    // The checks tell an unknown name apart from a known name with a wrong password, and neither
    // logs anyone in.
    QCOMPARE(svc.logIn("손님", "4321"), LoginService::Result::UnknownUser);
    QCOMPARE(svc.logIn("마스터", "1111"), LoginService::Result::WrongPassword);
    QVERIFY(!Session::LoggedIn);
    // Saved without a password: said so, not taken for a wrong one.
    env.db().insert("Damdang", {{"dName", "이영희"}, {"Level", "사용제한"}});
    QCOMPARE(svc.logIn("이영희", ""), LoginService::Result::NoPassword);
    QCOMPARE(LoginService::messageFor(LoginService::Result::NoPassword), QString("비밀번호가 없는 계정입니다."));
    QVERIFY(!Session::LoggedIn);
    env.db().insert("Damdang", {{"dName", "Kim"}, {"Level", "사용제한"}, {"Passwd", HashPassword("pw")}});
    // The name matches regardless of case ("KIM" finds "Kim"), but the session keeps the name as
    // typed.
    QCOMPARE(svc.logIn("KIM", "pw"), LoginService::Result::Ok);
    QVERIFY(Session::LoggedIn);
    QCOMPARE(Session::CurrentUser, QString("KIM")); // as typed
    QCOMPARE(Session::CurrentLevel, QString("사용제한"));
}

void TstUsers::loginDialogFlows()
{
    TestEnv env;
    writeInstall(env.programDir(), "4321");
    TFrmLogIn dlg;
    dlg.show();
    // A fresh dialog offers the master's name and masks the password.
    QCOMPARE(dlg.edtUser->currentText(), QString("마스터"));
    QCOMPARE(dlg.edtPasswd->echoMode(), QLineEdit::Password);

    // Unknown user: caption on the button, dialog stays.
    dlg.edtUser->setEditText("누구");
    dlg.edtPasswd->setText("4321");
    dlg.btnLoginClick();
    QCOMPARE(dlg.btnLogin->text(), QString("등록되지 않은 사용자."));
    QVERIFY(dlg.isVisible());

    // Wrong password: caption, password emptied, name kept.
    dlg.edtUser->setEditText("마스터");
    dlg.edtPasswd->setText("9999");
    dlg.btnLoginClick();
    QCOMPARE(dlg.btnLogin->text(), QString("비밀번호가 틀립니다."));
    QVERIFY(dlg.edtPasswd->text().isEmpty());
    QCOMPARE(dlg.edtUser->currentText(), QString("마스터"));
    QVERIFY(!Session::LoggedIn);

    // Enter in the password field logs in, through the change of the
    // initial password.
    changeTo(env.prompt(), "Shop#2026");
    QTest::keyClicks(dlg.edtPasswd, "4321");
    QTest::keyClick(dlg.edtPasswd, Qt::Key_Return);
    QVERIFY(Session::LoggedIn);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // Cancel: nobody logged in.
    TFrmLogIn again;
    again.show();
    // A new login dialog starts with nobody logged in, even though the previous dialog logged the
    // master in.
    QVERIFY(!Session::LoggedIn);
    again.btnCancel->click();
    QVERIFY(!Session::LoggedIn);
    QCOMPARE(again.result(), int(QDialog::Rejected));
}

void TstUsers::loginWithoutInstallSettings()
{
    TestEnv env;
    // No Install.ini means no initial password, so no master is created and the message names the
    // missing file.
    QVERIFY(!InstallSettings::exists());
    TFrmLogIn dlg;
    dlg.show();
    QVERIFY(env.prompt()->lastText().contains("Install.ini"));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM Damdang").toInt(), 0);
}

void TstUsers::gating_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("on");
    // The master enables every gated item, restricted enables the listed nine, and the level not
    // allowed enables none.
    const QStringList all = MenuGating::gatedItems();
    QTest::newRow("master") << "마스터" << all;
    QTest::newRow("restricted") << "사용제한"
                                << QStringList{"menuSales", "menuSchecdule", "menuSangpum", "menuSaunpum", "menuDamdang",
                                               "menuZipcode", "menuUser", "menuAbout", "menuUpdate"};
    QTest::newRow("not allowed") << "사용불가" << QStringList{};
    // The level must match exactly: the master's name with a trailing space enables nothing.
    QTest::newRow("other text") << "마스터 " << QStringList{};
}

void TstUsers::gating()
{
    QFETCH(QString, level);
    QFETCH(QStringList, on);
    // Every gated item is checked against the row's list, both ways.
    QCOMPARE(MenuGating::gatedItems().size(), 18);
    for (const QString &item : MenuGating::gatedItems())
        QVERIFY2(MenuGating::isEnabled(item, level) == on.contains(item), qPrintable(item));
    // These items stay enabled for every level, including unknown text.
    for (const char *always : {"menuLogoff", "menuQuit", "menuBackup", "menuDataRebuild", "menuEventDay", "menuHelp",
                               "menuUtilDown", "menuZipcodeDown"})
        QVERIFY(MenuGating::isEnabled(always, level));
}

void TstUsers::userDetailsPostOnlyOnApply()
{
    TestEnv env;
    {
        TFrmUser dlg;
        QCOMPARE(dlg.windowTitle(), QString("사용자 정보"));
        // Opening the dialog appends the single User row when none exists.
        QCOMPARE(env.db().scalar("SELECT count(*) FROM \"User\"").toInt(), 1); // appended on open
        dlg.edit("Sangho")->setText("탐보상회");
        dlg.edit("Tel")->setText("02-123-4567");
        QVERIFY(dlg.btnOkClick());
    }
    QCOMPARE(env.dm()->user().value("Sangho").toString(), QString("탐보상회"));
    {
        TFrmUser dlg;
        QCOMPARE(dlg.edit("Sangho")->text(), QString("탐보상회"));
        dlg.edit("Sangho")->setText("바뀐이름");
        // Cancelling discards the edit, and the second open appended no second row.
        dlg.reject();
    }
    QCOMPARE(env.dm()->user().value("Sangho").toString(), QString("탐보상회"));
    QCOMPARE(env.db().scalar("SELECT count(*) FROM \"User\"").toInt(), 1);
}

void TstUsers::entryKeys()
{
    TestEnv env;
    TFrmUser dlg;
    dlg.show();
    // The window is activated so that focus moves from key events register offscreen.
    QApplication::setActiveWindow(&dlg);
    dlg.edit("Sangho")->setFocus();
    // Enter and Down move to the next field, and Up moves back.
    QTest::keyClick(dlg.edit("Sangho"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.edit("SaNo"));
    QTest::keyClick(dlg.edit("SaNo"), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), dlg.edit("Uptae"));
    QTest::keyClick(dlg.edit("Uptae"), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), dlg.edit("SaNo"));
    // Enter on the last field reaches "적용"; F9 posts from anywhere.
    QTest::keyClick(dlg.edit("Juso2"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dlg.btnOk));
    dlg.edit("SaNo")->setText("123-45-67890");
    // F9 applies from any field; the dialog accepts and stores the edited value.
    QTest::keyClick(dlg.edit("SaNo"), Qt::Key_F9);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(env.dm()->user().value("SaNo").toString(), QString("123-45-67890"));
}

void TstUsers::setupOffersThisComputersPorts()
{
    TestEnv env;
    // COM7 is stored first so the check covers a port this computer may not have.
    env.dm()->updateSetup({{"Port", "COM7"}});
    TFrmSetup dlg;
    auto *port = qobject_cast<QComboBox *>(dlg.control("Port"));
    QVERIFY(port);
    QStringList items;
    for (int i = 0; i < port->count(); ++i)
        items << port->itemText(i);
    // The configured port stays on offer even when this computer lacks it.
    QVERIFY(items.contains("COM7"));
    QCOMPARE(items.last(), QString("NONE"));
    QCOMPARE(port->currentText(), QString("COM7"));
    // Every entry except the trailing "NONE" must be a port name with a positive number.
    for (const QString &name : items.mid(0, items.size() - 1))
        QVERIFY2(PortNames::number(name) > 0, qPrintable(name));
}

void TstUsers::loginEnterInUserNameMovesToPassword()
{
    TestEnv env;
    writeInstall(env.programDir(), "4321");
    TFrmLogIn dlg;
    dlg.show();
    // The dialog must be active before the check, or focusWidget() would not follow the key press.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.edtUser->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.edtPasswd);
    QVERIFY(!Session::LoggedIn);
    changeTo(env.prompt(), "Shop#2026");
    QTest::keyClicks(dlg.edtPasswd, "4321");
    QTest::keyClick(dlg.edtPasswd, Qt::Key_Return);
    QVERIFY(Session::LoggedIn);
}

// Length counts characters, not bytes: three Hangul syllables are six CP949 bytes yet are refused,
// and four are taken. Only the exact initial password is refused, so "43210" passes. The current
// column drives the rule against the password in use.
void TstUsers::newPasswordRules_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal"); // a part of it; empty: taken
    QTest::newRow("empty") << "4321" << "" << "" << "4자 이상";
    QTest::newRow("three characters") << "4321" << "abc" << "abc" << "4자 이상";
    QTest::newRow("three hangul syllables") << "4321" << "비밀번" << "비밀번" << "4자 이상";
    QTest::newRow("the initial password") << "temp1" << "4321" << "4321" << "초기 비밀번호는 쓸 수 없습니다";
    QTest::newRow("the one in use") << "temp1" << "temp1" << "temp1" << "지금 쓰는 비밀번호와 다른";
    QTest::newRow("typed differently") << "4321" << "abcd" << "abce" << "일치 하지 않습니다";
    QTest::newRow("four characters") << "4321" << "abcd" << "abcd" << "";
    QTest::newRow("four hangul syllables") << "4321" << "우리가게" << "우리가게" << "";
    QTest::newRow("initial with a digit more") << "4321" << "43210" << "43210" << "";
}

void TstUsers::newPasswordRules()
{
    QFETCH(QString, current);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, refusal);
    TestEnv env;
    // Install.ini must exist because the refusal compares against its initial password, 4321.
    writeInstall(env.programDir(), "4321");
    const QString said = LoginService::refusalFor(current, first, second);
    if (refusal.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.contains(refusal), qPrintable(said));
}

// The first login with the initial password opens nothing until a new
// password is stored: refusals are said and the dialog stays; afterwards
// the initial password no longer opens the program and the new one opens
// it without asking again.
void TstUsers::firstLoginDemandsANewPassword()
{
    TestEnv env;
    writeInstall(env.programDir(), "4321");
    TFrmLogIn dlg;
    dlg.show();
    bool masked = false, keptMeanwhile = false;
    QString reason;
    QStringList refusals;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *change = qobject_cast<TFrmPasswordChange *>(d);
        if (!change)
            return int(QDialog::Rejected);
        reason = change->lblReason->text();
        masked = change->edtNew->echoMode() == QLineEdit::Password
                 && change->edtConfirm->echoMode() == QLineEdit::Password;
        // The tries are refused in turn: "12" is too short, "4321" is the initial password, and
        // the last pair is typed differently. Return in the confirm field submits each try.
        const QList<QPair<QString, QString>> tries = {{"12", "12"}, {"4321", "4321"}, {"Shop#2026", "Shop#2025"}};
        for (const auto &t : tries) {
            QTest::keyClicks(change->edtNew, t.first);
            QTest::keyClicks(change->edtConfirm, t.second);
            QTest::keyClick(change->edtConfirm, Qt::Key_Return);
            if (!change->isVisible())
                return change->result();
            // Records the message for each refusal. Three entries in the end also mean the fields
            // were emptied each time, because kept fields would add three "fields kept" entries
            // for six.
            refusals << env.prompt()->lastText();
            if (!change->edtNew->text().isEmpty())
                refusals << "fields kept";
        }
        // Still the initial password while the dialog is refusing.
        keptMeanwhile = VerifyPassword("4321", storedHash(env, "마스터"));
        QTest::keyClicks(change->edtNew, "Shop#2026");
        QTest::keyClicks(change->edtConfirm, "Shop#2026");
        change->btnOk->click();
        return change->result();
    });
    dlg.edtPasswd->setText("4321");
    dlg.btnLoginClick();
    QCOMPARE(refusals.size(), 3);
    QVERIFY(refusals[0].contains("4자 이상"));
    QVERIFY(refusals[1].contains("초기 비밀번호는 쓸 수 없습니다"));
    QVERIFY(refusals[2].contains("일치 하지 않습니다"));
    QVERIFY(masked);
    QVERIFY(keptMeanwhile);
    QVERIFY(reason.contains("초기 비밀번호로 로그인했습니다"));
    QVERIFY(Session::LoggedIn);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const QString stored = storedHash(env, "마스터");
    QVERIFY(VerifyPassword("Shop#2026", stored));
    QVERIFY(!VerifyPassword("4321", stored));
    // No message may quote the new password.
    for (const QString &t : env.prompt()->texts())
        QVERIFY(!t.contains("Shop#"));

    // The initial password is refused now; the new one opens with no question.
    Session::LoggedIn = false;
    TFrmLogIn again;
    again.show();
    again.edtPasswd->setText("4321");
    again.btnLoginClick();
    QCOMPARE(again.btnLogin->text(), QString("비밀번호가 틀립니다."));
    QVERIFY(!Session::LoggedIn);
    // The count of recorded prompts is taken before the new password is tried, so any question
    // asked would show as growth.
    const int dialogs = int(env.prompt()->shown.size());
    again.edtPasswd->setText("Shop#2026");
    again.btnLoginClick();
    QVERIFY(Session::LoggedIn);
    QCOMPARE(int(env.prompt()->shown.size()), dialogs);
    // The one queued handler was used by the first login and nothing else was asked for.
    QCOMPARE(env.prompt()->unusedAnswers(), 0);
}

// Cancelling the change ends the login: nobody is logged in, the dialog
// closes as cancelled (start-up then ends, "사용자 변경" closes the
// program), and the initial password stays as it was.
void TstUsers::cancellingThePasswordChangeEndsTheLogin()
{
    TestEnv env;
    writeInstall(env.programDir(), "4321");
    // The master is created before the dialog opens so its hash can be compared after the
    // cancelled change.
    const QString before = [&] {
        LoginService(env.db()).ensureFirstMaster();
        return storedHash(env, "마스터");
    }();
    TFrmLogIn dlg;
    dlg.show();
    bool sawChange = false;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *change = qobject_cast<TFrmPasswordChange *>(d);
        sawChange = change != nullptr;
        if (change) {
            QTest::keyClicks(change->edtNew, "Shop#2026");
            // The new password was typed but not confirmed; cancel must still leave the stored
            // hash untouched.
            change->btnCancel->click();
        }
        return int(QDialog::Rejected);
    });
    dlg.edtPasswd->setText("4321");
    dlg.btnLoginClick();
    QVERIFY(sawChange);
    QVERIFY(!Session::LoggedIn);
    QVERIFY(Session::CurrentUser.isEmpty());
    QVERIFY(Session::CurrentLevel.isEmpty());
    // The login dialog itself ends as rejected and hidden, not just left without a session.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(storedHash(env, "마스터"), before);
}

// A password the master set is a temporary one: its user changes it at
// their next login, and only once.
void TstUsers::passwordSetByTheMasterIsChangedAtLogin()
{
    TestEnv env;
    writeInstall(env.programDir(), "4321");
    env.db().insert("Damdang", {{"dName", "마스터"}, {"Level", "마스터"}, {"Passwd", HashPassword("Owner#1")}});
    const qint64 clerk =
        env.db().insert("Damdang", {{"dName", "김철수"}, {"Level", "사용제한"}, {"Passwd", HashPassword("temp1")}});
    // Calling this twice must leave one PasswdReset row, as the count below checks.
    StaffQueries(env.db()).setMustChangePassword(clerk, true);
    StaffQueries(env.db()).setMustChangePassword(clerk, true); // once is enough
    QCOMPARE(env.db().scalar("SELECT count(*) FROM PasswdReset").toInt(), 1);

    TFrmLogIn dlg;
    dlg.show();
    QString reason;
    QString refusal;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *change = qobject_cast<TFrmPasswordChange *>(d);
        if (!change)
            return int(QDialog::Rejected);
        reason = change->lblReason->text();
        // The master's temporary password is refused as the one in use, and the dialog stays open
        // for the second try.
        QTest::keyClicks(change->edtNew, "temp1"); // the master's is no choice
        QTest::keyClicks(change->edtConfirm, "temp1");
        change->btnOk->click();
        refusal = env.prompt()->lastText();
        QTest::keyClicks(change->edtNew, "Clerk#9");
        QTest::keyClicks(change->edtConfirm, "Clerk#9");
        change->btnOk->click();
        return change->result();
    });
    dlg.edtUser->setEditText("김철수");
    dlg.edtPasswd->setText("temp1");
    dlg.btnLoginClick();
    QVERIFY(reason.contains("관리자가 정해 준 비밀번호"));
    QVERIFY(refusal.contains("지금 쓰는 비밀번호와 다른"));
    QVERIFY(Session::LoggedIn);
    QCOMPARE(Session::CurrentUser, QString("김철수"));
    QVERIFY(VerifyPassword("Clerk#9", storedHash(env, "김철수")));
    // After the change, the clerk is no longer marked for a change.
    QVERIFY(!StaffQueries(env.db()).mustChangePassword(clerk));

    // The master logs in with their own password: nothing to change.
    Session::LoggedIn = false;
    TFrmLogIn master;
    master.show();
    master.edtUser->setEditText("마스터");
    master.edtPasswd->setText("Owner#1");
    master.btnLoginClick();
    QVERIFY(Session::LoggedIn);
    QCOMPARE(env.prompt()->unusedAnswers(), 0);
    // The master's own login asked nothing, so the prompt holds only the clerk's change dialog and
    // its one refusal.
    QCOMPARE(int(env.prompt()->shown.size()), 2); // the change dialog and its one refusal
}

// Messages name the field the user sees, never the column.
void TstUsers::setupMessagesNameFieldsByCaption_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("backup period") << "BackupChk" << "백업주기";
    QTest::newRow("days before events") << "EventChk" << "생일/기념일 알림";
    QTest::newRow("cash rate") << "CashGOLD" << "골드 현금 적립율";
}

void TstUsers::setupMessagesNameFieldsByCaption()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    TestEnv env;
    TFrmSetup dlg;
    // The message must quote the caption the user sees in single quotes and must not name the
    // column.
    dlg.setText(field, "inf");
    QVERIFY(!dlg.btnOkClick());
    const QString said = env.prompt()->lastText();
    QVERIFY2(said.contains(QStringLiteral("'%1'").arg(caption)), qPrintable(said));
    QVERIFY2(!said.contains(field), qPrintable(said));
}

// A character CP949 lacks is refused as it arrives; a byte cut never
// leaves half of one behind.
void TstUsers::setupTitleRefusesEmojiWhole()
{
    TestEnv env;
    TFrmSetup dlg;
    auto *title = qobject_cast<QLineEdit *>(dlg.control("Title"));
    title->clear();
    // Each U+AC00 syllable is two CP949 bytes, so 31 of them plus "a" make 63 bytes against the
    // 64-byte limit.
    title->insert(QString(31, QChar(0xAC00)) + "a");
    title->insert(QStringLiteral("\U0001F600"));
    // The refusal can arrive through the event loop, so the check retries until it is recorded. It
    // quotes the field caption and the refused character.
    QTRY_VERIFY(env.prompt()->lastText().contains("'내용'"));
    QVERIFY(env.prompt()->lastText().contains(QStringLiteral("\U0001F600")));
    QCOMPARE(title->text(), QString(31, QChar(0xAC00)) + "a");
    // "b" brings the text to 64 bytes, and "c" would make 65 and is dropped.
    title->insert("b"); // 64 bytes: the last one fits, nothing more
    title->insert("c");
    QCOMPARE(title->text(), QString(31, QChar(0xAC00)) + "ab");
    QVERIFY(dlg.btnOkClick());
    QCOMPARE(env.dm()->setupValue("Title").toString(), QString(31, QChar(0xAC00)) + "ab");
}

void TstUsers::setupRefusesNonNumbersAndKeepsOld()
{
    TestEnv env;
    TFrmSetup dlg;
    QCOMPARE(dlg.windowTitle(), QString("기초설정"));
    QCOMPARE(qobject_cast<QLineEdit *>(dlg.control("ReadEnd"))->text(), QString("5"));
    // One bad field blocks the whole apply: ReadEnd's valid 7 is not stored either, and both
    // stored values stay at their defaults of 10 and 5.
    dlg.setText("CashVIP", "삼");
    dlg.setText("ReadEnd", "7");
    QVERIFY(!dlg.btnOkClick());
    QVERIFY(env.prompt()->lastText().contains("숫자"));
    QCOMPARE(env.dm()->setupValue("CashVIP").toDouble(), 10.0);
    QCOMPARE(env.dm()->setupValue("ReadEnd").toDouble(), 5.0);
    dlg.setText("CashVIP", "3");
    QVERIFY(dlg.btnOkClick());
    QCOMPARE(env.dm()->setupValue("CashVIP").toDouble(), 3.0);
    QCOMPARE(env.dm()->setupValue("ReadEnd").toDouble(), 7.0);

    TFrmSetup closed;
    closed.setText("EventChk", "9");
    // Closing without apply leaves EventChk at its stored value of 1.
    closed.reject();
    QCOMPARE(env.dm()->setupValue("EventChk").toInt(), 1);
}

void TstUsers::setupTitleLimit()
{
    TestEnv env;
    TFrmSetup dlg;
    auto *title = qobject_cast<QLineEdit *>(dlg.control("Title"));
    QCOMPARE(title->toolTip(), QString("내용은 32자 까지만 허용됩니다."));
    title->clear();
    // 33 characters are inserted and only 32 are kept; 32 syllables are 64 CP949 bytes.
    title->insert(QString(33, QChar(0xAC00))); // typed or pasted
    QCOMPARE(title->text().size(), 32);
    QVERIFY(dlg.btnOkClick());
    QCOMPARE(env.dm()->setupValue("Title").toString(), QString(32, QChar(0xAC00)));
}

// How many archives to keep: shown from Tamvo.ini (30 when unset) and
// written there by "적용".
void TstUsers::setupBackupKeep()
{
    TestEnv env;
    const IniFile ini = TamvoIni(env.programDir());
    {
        TFrmSetup dlg;
        QCOMPARE(dlg.edtBackupKeep->text(), QString("30"));
        // With TAMVO_SHOTS set to a folder, the screen is saved there to look at.
        if (const QString shots = qEnvironmentVariable("TAMVO_SHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            dlg.show();
            dlg.grab().save(QDir(shots).filePath("setup.png"));
        }
        // Surrounding spaces are trimmed, so the ini stores "7".
        dlg.edtBackupKeep->setText(" 7 ");
        QVERIFY(dlg.btnOkClick());
    }
    QCOMPARE(ini.readString("Backup", "Keep"), QString("7"));
    TFrmSetup again;
    QCOMPARE(again.edtBackupKeep->text(), QString("7"));
    again.edtBackupKeep->setText("12");
    // A cancelled dialog does not write to the ini.
    again.reject();
    QCOMPARE(ini.readString("Backup", "Keep"), QString("7"));
}

// A keep count that is not a whole number from 1 to 9999, or a backup
// folder that is the data folder or lies inside it: a Korean message, and
// neither the settings row nor Tamvo.ini changes.
void TstUsers::setupRefusals_data()
{
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("backupPath"); // {d} data folder, {p} program folder
    QTest::addColumn<QString>("says");       // "" when accepted
    const QString count = "백업 보관 개수는 1에서 9999 사이의 숫자로 입력하세요.";
    const QString inside = "백업 폴더가 자료 폴더 안에 있어 사용할 수 없습니다.";
    QTest::newRow("keep 0") << "0" << "" << count;
    QTest::newRow("keep negative") << "-3" << "" << count;
    QTest::newRow("keep empty") << "" << "" << count;
    QTest::newRow("keep not a number") << "열" << "" << count;
    QTest::newRow("keep a fraction") << "2.5" << "" << count;
    QTest::newRow("keep too many") << "10000" << "" << count;
    QTest::newRow("keep most") << "9999" << "" << "";
    // Relative paths resolve against the program folder, so "Data/Backup" lands inside the data
    // folder. "{d}-백업" shares the data folder's name as a prefix but is a sibling, so it must be
    // accepted.
    QTest::newRow("the data folder") << "5" << "{d}" << inside;
    QTest::newRow("below the data folder") << "5" << "{d}/백업" << inside;
    QTest::newRow("relative, into the data folder") << "5" << "Data/Backup" << inside;
    QTest::newRow("beside the data folder") << "5" << "{p}/Backup" << "";
    QTest::newRow("name starts like the data folder") << "5" << "{d}-백업" << "";
}

void TstUsers::setupRefusals()
{
    QFETCH(QString, keep);
    QFETCH(QString, backupPath);
    QFETCH(QString, says);
    TestEnv env;
    const QString dataDir = env.dm()->dataDir();
    QCOMPARE(QFileInfo(dataDir).fileName(), QString("Data"));
    // The placeholders become real paths only here, because the folders exist only inside this
    // TestEnv.
    backupPath.replace("{d}", dataDir).replace("{p}", env.programDir());
    IniFile ini = TamvoIni(env.programDir());
    // A known keep count is preset, and EventChk is changed from its default of 1, so a refusal
    // can be seen to leave both unchanged.
    ini.writeString("Backup", "Keep", "4");
    const QString pathBefore = env.dm()->setupValue("BackupPath").toString();
    TFrmSetup dlg;
    dlg.setText("EventChk", "9");
    dlg.setText("BackupPath", backupPath);
    dlg.edtBackupKeep->setText(keep);
    const bool accepted = dlg.btnOkClick();
    QCOMPARE(accepted, says.isEmpty());
    if (accepted) {
        // When accepted, the path is stored as given and the keep count as typed.
        QCOMPARE(env.dm()->setupValue("BackupPath").toString(), backupPath);
        QCOMPARE(ini.readString("Backup", "Keep"), keep);
        return;
    }
    // A refusal is shown as an error, and its text starts with the expected message.
    QCOMPARE(env.prompt()->shown.last().kind, QString("error"));
    QVERIFY2(env.prompt()->lastText().startsWith(says), qPrintable(env.prompt()->lastText()));
    QCOMPARE(env.dm()->setupValue("EventChk").toInt(), 1);
    QCOMPARE(env.dm()->setupValue("BackupPath").toString(), pathBefore);
    QCOMPARE(ini.readString("Backup", "Keep"), QString("4"));
}

QTEST_MAIN(TstUsers)
#include "tst_users.moc"
