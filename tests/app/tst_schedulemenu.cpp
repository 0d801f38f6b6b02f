// The main menu's "일정 관리" opens the schedule for the master and the
// restricted levels.
#include "app/Screens.h"
#include "app/TFrmMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "users/Session.h"

#include <QAction>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TstScheduleMenu : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensTheSchedule();
};

void TstScheduleMenu::menuOpensTheSchedule()
{
    QTemporaryDir settings;
    // Settings go to a fresh temporary folder, so the schedule screen does not pick up settings
    // left from an earlier run.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    TestEnv env;
    Session::LoggedIn = true;
    TFrmMain main;
    RegisterScreens(&main);
    // Both levels are applied in turn to one window, and the item must be enabled after each
    // FormActivate.
    for (const QString &level : {kLevelMaster, kLevelRestricted}) {
        Session::CurrentLevel = level;
        main.FormActivate();
        QVERIFY(main.menuItem("menuSchecdule")->isEnabled());
    }
    QString opened;
    env.prompt()->onDialog([&](QDialog *d) {
        opened = d->windowTitle();
        return int(QDialog::Rejected);
    });
    main.menuItem("menuSchecdule")->trigger();
    // The dialog is rejected as soon as its title has been read.
    QCOMPARE(opened, QStringLiteral("일정관리"));
    Session::CurrentLevel.clear();
    Session::LoggedIn = false;
}

QTEST_MAIN(TstScheduleMenu)
#include "tst_schedulemenu.moc"
