// "금전 출납" opens the cash book for a master only.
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

class TstAccountMenu : public QObject
{
    Q_OBJECT

private slots:
    void cashBookForMastersOnly()
    {
        QTemporaryDir settings;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        TestEnv env;
        Session::LoggedIn = true;
        TFrmMain main;
        RegisterScreens(&main);
        Session::CurrentLevel = kLevelRestricted;
        main.FormActivate();
        QVERIFY(!main.menuItem(QStringLiteral("menuAccount"))->isEnabled());
        Session::CurrentLevel = kLevelMaster;
        main.FormActivate();
        QVERIFY(main.menuItem(QStringLiteral("menuAccount"))->isEnabled());
        QString opened;
        env.prompt()->onDialog([&](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        main.menuItem(QStringLiteral("menuAccount"))->trigger();
        QCOMPARE(opened, QStringLiteral("금전출납부"));
        Session::CurrentLevel.clear();
        Session::LoggedIn = false;
    }
};

QTEST_MAIN(TstAccountMenu)
#include "tst_accountmenu.moc"
