// Main menu items open their screens: "일정 관리", "우편번호 등록" and the
// two downloads for the master and the restricted levels; "금전 출납",
// "등록 분석" and "결산 분석" for the master only.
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
    // Each row gives a menu action, the window title of the screen it opens, and whether the
    // restricted level may use it. The master level must have every one of them enabled.
    void menuOpensTheScreen_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("restrictedToo");
        QTest::newRow("schedule") << "menuSchecdule" << "일정관리" << true;
        QTest::newRow("zip codes") << "menuZipcode" << "우편번호 " << true;
        QTest::newRow("utility download") << "menuUtilDown" << "유틸리티 다운로드" << true;
        QTest::newRow("zip code download") << "menuZipcodeDown" << "우편번호 다운로드" << true;
        QTest::newRow("holiday download") << "menuHolidayDown" << "공휴일 다운로드" << true;
        QTest::newRow("cash book") << "menuAccount" << "금전출납부" << false;
        QTest::newRow("analysis") << "menuReport1" << "고객 분석" << false;
        QTest::newRow("settlement") << "menuReport2" << "결산 분석" << false;
        QTest::newRow("deletion log") << "menuDeleteLog" << "삭제 기록" << false;
        QTest::newRow("data import") << "menuDataImport" << "자료 가져오기" << false;
    }
    void menuOpensTheScreen()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(bool, restrictedToo);
        QTemporaryDir settings;
        // INI user-scope QSettings point at a fresh folder for each row, so settings written by
        // one screen never reach the next row.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        TestEnv env;
        Session::LoggedIn = true;
        TFrmMain main;
        RegisterScreens(&main);
        // The same window is activated twice, first as restricted and then as master, so each
        // FormActivate works out the enabling from the level current at that moment.
        Session::CurrentLevel = kLevelRestricted;
        main.FormActivate();
        QCOMPARE(main.menuItem(item)->isEnabled(), restrictedToo);
        Session::CurrentLevel = kLevelMaster;
        main.FormActivate();
        QVERIFY(main.menuItem(item)->isEnabled());
        QString opened;
        // The opened screen's title is captured and the dialog is rejected at once, so only the
        // opening is under test.
        env.prompt()->onDialog([&](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        main.menuItem(item)->trigger();
        QCOMPARE(opened, caption);
        // Session is global, so it is reset before the next row builds its own window.
        Session::CurrentLevel.clear();
        Session::LoggedIn = false;
    }
};

QTEST_MAIN(TstMenuScreens)
#include "tst_menuscreens.moc"
