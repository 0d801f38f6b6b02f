/*
 * Drives the main window, its menus and the start-up path through Qt Test. Before every test, init
 * marks a master user as logged in through the shared Session globals, and tests that need another
 * level overwrite those globals before building TFrmMain. A dialog opened by a menu action is
 * answered by a ScriptedPrompt callback, registered with onDialog before the trigger, and its
 * effect is checked once trigger returns. FormActivate is called after the session is set, so the
 * status panels and the menu enabling read the current level. Two tests run the whole program, one
 * as a child process and one in-process, each pointing TMPDIR at its own temporary folder.
 */
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "app/Screens.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "data/Alias.h"
#include "users/TFrmLogIn.h"
#include "app/TFrmAbout.h"
#include "app/TFrmMain.h"
#include "users/Session.h"
#include "users/TFrmUser.h"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TstMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void menuCaptionsExact();
    void gatingFollowsLevel_data();
    void gatingFollowsLevel();
    void businessNameShowsAfterDialog();
    void aboutShowsTheShopAsCompany();
    void changeUserThenCancelEnds();
    void exitCheckOnlyWhenLoggedIn();
    void secondStartReachesTheFirst();
    void startUpThenCancelledLogin();
};

// Qt Test runs this before each test function, so a test that lowers Session::CurrentLevel or
// clears LoggedIn does not carry over into the next one.
void TstMain::init()
{
    Session::LoggedIn = true;
    Session::CurrentUser = "마스터";
    Session::CurrentLevel = "마스터";
}

void TstMain::menuCaptionsExact()
{
    TestEnv env;
    TFrmMain main;
    // Captions as "menu/item" in menu order. The two spaces inside "관  리" and the leading space of
    // " 기초 항목" belong to the captions and must match exactly.
    const QStringList expected = {
        "관  리/상품 입고", "관  리/상품 판매", "관  리/금전 출납", "관  리/일정 관리", "관  리/사용자 변경", "관  리/종료",
        " 기초 항목/입고처 등록", " 기초 항목/상품 등록", " 기초 항목/사은품 등록", " 기초 항목/담당자 등록",
        " 기초 항목/우편번호 등록", " 기초 항목/사용자 정보", " 기초 항목/기초 설정",
        "자료관리/자료 백업", "자료관리/자료 정리", "자료관리/금년 생일/기념 정리", "자료관리/자료 복구", "자료관리/삭제 기록", "자료관리/자료 가져오기",
        "분  석/등록 분석", "분  석/결산 분석",
        "도움말/About", "도움말/도움말", "도움말/프로그램 업데이트", "도움말/유틸리티 다운로드", "도움말/우편번호 다운로드",
        "도움말/공휴일 다운로드"};
    QCOMPARE(main.menuCaptions(), expected);
    // FormActivate fills the status bar from Session, so panels 1 and 3 echo the user and the
    // level set in init.
    main.FormActivate();
    QCOMPARE(main.statusPanel(0)->text(), QString("사용자"));
    QCOMPARE(main.statusPanel(1)->text(), QString("마스터"));
    QCOMPARE(main.statusPanel(2)->text(), QString("사용권한"));
    QCOMPARE(main.statusPanel(3)->text(), QString("마스터"));
    // Panels 4 and 5 are checked only by their fixed parts.
    QVERIFY(main.statusPanel(4)->text().contains(" Tel:"));
    QVERIFY(main.statusPanel(5)->text().startsWith("프로그램 버전 : "));
}

// One row per access level, with one column per menu item saying whether it is enabled. The master
// row enables all four items, the restricted row only user and sales, and the not-allowed row
// none.
void TstMain::gatingFollowsLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("setup");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("sales");
    QTest::addColumn<bool>("restore");
    QTest::newRow("master") << "마스터" << true << true << true << true;
    QTest::newRow("restricted") << "사용제한" << false << true << true << false;
    QTest::newRow("not allowed") << "사용불가" << false << false << false << false;
}

void TstMain::gatingFollowsLevel()
{
    QFETCH(QString, level);
    QFETCH(bool, setup);
    QFETCH(bool, user);
    QFETCH(bool, sales);
    QFETCH(bool, restore);
    TestEnv env;
    // The row's level replaces the one set in init before the window is built and activated, so
    // the enabling below follows this row.
    Session::CurrentLevel = level;
    TFrmMain main;
    RegisterScreens(&main);
    main.FormActivate();
    QCOMPARE(main.menuItem("menuSetup")->isEnabled(), setup);
    QCOMPARE(main.menuItem("menuUser")->isEnabled(), user);
    QCOMPARE(main.menuItem("menuSales")->isEnabled(), sales);
    QCOMPARE(main.menuItem("menuRestore")->isEnabled(), restore);
    // Always on, whatever the level.
    QVERIFY(main.menuItem("menuBackup")->isEnabled());
    QVERIFY(main.menuItem("menuDataRebuild")->isEnabled());
    // The cash book is for masters only.
    QCOMPARE(main.menuItem("menuAccount")->isEnabled(), level == QStringLiteral("마스터"));
    QVERIFY(main.menuItem("menuLogoff")->isEnabled());
    QVERIFY(main.menuItem("menuQuit")->isEnabled());
    // Panel 3 shows the level string exactly as set, for example "사용제한" for the restricted row.
    QCOMPARE(main.statusPanel(3)->text(), level);
}

void TstMain::businessNameShowsAfterDialog()
{
    TestEnv env;
    TFrmMain main;
    RegisterScreens(&main);
    main.FormActivate();
    // The TFrmUser dialog opened by menuUser is filled inside the callback. The "Sangho" field
    // gets the new shop name, OK is clicked, and the callback hands Accepted back to the prompt.
    env.prompt()->onDialog([](QDialog *d) {
        auto *u = qobject_cast<TFrmUser *>(d);
        u->edit("Sangho")->setText("새이름상회");
        u->btnOk->click();
        return QDialog::Accepted;
    });
    main.menuItem("menuUser")->trigger();
    // The window title follows the saved shop name as soon as the dialog returns.
    QCOMPARE(main.windowTitle(), QString("새이름상회"));
}

void TstMain::changeUserThenCancelEnds()
{
    TestEnv env;
    TFrmMain main;
    bool exitChecked = false;
    // Both hooks are replaced. exitCheck records whether the closing check ran, and runLogin
    // stands in for a login the user cancelled by leaving LoggedIn false.
    main.exitCheck = [&](QWidget *) { exitChecked = true; };
    main.runLogin = [](QWidget *) { Session::LoggedIn = false; }; // cancelled
    main.show();
    main.FormActivate();
    QVERIFY(main.isVisible());
    // Logging off ends with LoggedIn false, so the window hides without the exit check. QTRY polls
    // until it is hidden.
    main.menuItem("menuLogoff")->trigger();
    QTRY_VERIFY(!main.isVisible());
    QVERIFY(!exitChecked);
}

void TstMain::exitCheckOnlyWhenLoggedIn()
{
    TestEnv env;
    TFrmMain main;
    // Counts calls to the exit check. The first close, with LoggedIn still true from init, makes
    // it 1. The second close, after LoggedIn is cleared, leaves it at 1.
    int checks = 0;
    main.exitCheck = [&](QWidget *) { ++checks; };
    main.show();
    main.close();
    QCOMPARE(checks, 1);
    Session::LoggedIn = false;
    main.show();
    main.close();
    QCOMPARE(checks, 1);
}

void TstMain::secondStartReachesTheFirst()
{
    // The first program of this user on this data folder holds the lock and
    // listens; a second start asks it to come to the front and ends, with
    // no window of its own.
    QTemporaryDir tmp;
    // The data folder and an alias file whose Tamvo/PATH names it, laid out where the child is to
    // find them through the XDG_CONFIG_HOME given below.
    const QString dataDir = QDir(tmp.path()).filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataDir));
    QVERIFY(QDir().mkpath(QDir(tmp.path()).filePath(QStringLiteral("config/Tamvo"))));
    {
        QSettings aliases(QDir(tmp.path()).filePath(QStringLiteral("config/Tamvo/aliases.ini")), QSettings::IniFormat);
        aliases.setValue(QStringLiteral("Tamvo/PATH"), dataDir);
    }
    // TMPDIR points at the temporary folder only while acquire runs and is restored at once. The
    // lock therefore lands where the child, started with the same TMPDIR, looks for it.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    SingleInstance first(SingleInstance::currentUser(), dataDir);
    const bool held = first.acquire();
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    QVERIFY(held);
    int shown = 0;
    // Counts the requests to come to the front that reach this instance.
    first.setShowRequested([&] { ++shown; });

    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("TMPDIR", tmp.path());
    e.insert("XDG_CONFIG_HOME", QDir(tmp.path()).filePath(QStringLiteral("config")));
    e.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(e);
    p.start(TAMVO_BINARY, {});
    // The answer comes from this event loop, so wait while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
    // Exit code 0 together with exactly one show request means the child reached this instance and
    // ended instead of opening a window.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(shown, 1);
}

void TstMain::startUpThenCancelledLogin()
{
    QTemporaryDir dir;
    // The program folder and the alias file are redirected into the temporary folder before
    // RunTamvo, so the data, Tamvo.ini and any backup are made there.
    AppPaths::setProgramDir(dir.path());
    AliasConfig::setConfigFile(dir.filePath("cfg/aliases.ini"));
    // Its own instance lock, whatever else runs on this machine.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toUtf8());
    // The installed prompt answers every dialog until uninstall at the end.
    ScriptedPrompt *prompt = ScriptedPrompt::install();
    bool sawLogin = false;
    // The first dialog is expected to be the login. sawLogin records whether it was, and Cancel is
    // clicked so the start ends there.
    prompt->onDialog([&](QDialog *d) {
        sawLogin = qobject_cast<TFrmLogIn *>(d) != nullptr;
        qobject_cast<TFrmLogIn *>(d)->btnCancel->click();
        return QDialog::Rejected;
    });
    // A cancelled login still lets RunTamvo return 0.
    QCOMPARE(RunTamvo(*qApp), 0);
    QVERIFY(sawLogin);
    QVERIFY(!Session::LoggedIn);
    // The data and the version mark were made before the login.
    QVERIFY(QFile::exists(Database::fileNameIn(dir.filePath("Data"))));
    // Tamvo.ini in the program folder holds the start mark, Ver = 1 under VerInfo.
    QCOMPARE(TamvoIni(dir.path()).readString("VerInfo", "Ver"), QString("1"));
    // No window stays open; no backup was made.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!w->isVisible());
    QVERIFY(!QDir(dir.filePath("Backup")).exists());
    ScriptedPrompt::uninstall();
    qputenv("TMPDIR", oldTmp);
}

void TstMain::aboutShowsTheShopAsCompany()
{
    TestEnv env;
    // The condition "1 = 1" updates every User row. The About box then shows that Sangho as the
    // company.
    env.db().update("User", {{"Sangho", QStringLiteral("한빛상회")}}, "1 = 1"); // the one shop row
    TFrmAbout box;
    auto *company = box.findChild<QLabel *>("lblCompany");
    QVERIFY(company);
    QCOMPARE(company->text(), QStringLiteral("한빛상회"));
}

QTEST_MAIN(TstMain)
#include "tst_main.moc"
