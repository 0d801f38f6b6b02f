// The main menu's "일정 관리", "우편번호 등록" and the two downloads open
// their screens for the master and the restricted levels.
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

class TstMenuScreens : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensTheScreen_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::newRow("schedule") << "menuSchecdule" << "일정관리";
        QTest::newRow("zip codes") << "menuZipcode" << "우편번호 ";
        QTest::newRow("utility download") << "menuUtilDown" << "유틸리티 다운로드";
        QTest::newRow("zip code download") << "menuZipcodeDown" << "우편번호 다운로드";
    }
    void menuOpensTheScreen()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QTemporaryDir settings;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        TestEnv env;
        Session::LoggedIn = true;
        TFrmMain main;
        RegisterScreens(&main);
        for (const QString &level : {kLevelMaster, kLevelRestricted}) {
            Session::CurrentLevel = level;
            main.FormActivate();
            QVERIFY(main.menuItem(item)->isEnabled());
        }
        QString opened;
        env.prompt()->onDialog([&](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        main.menuItem(item)->trigger();
        QCOMPARE(opened, caption);
        Session::CurrentLevel.clear();
        Session::LoggedIn = false;
    }
};

QTEST_MAIN(TstMenuScreens)
#include "tst_menuscreens.moc"
