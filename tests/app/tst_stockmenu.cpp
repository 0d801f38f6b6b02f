// The main menu's "상품 입고" opens the stock movement list for the levels
// that may use it.
#include "app/Screens.h"
#include "app/TFrmMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "users/Session.h"

#include <QAction>
#include <QDialog>
#include <QTest>

class TstStockMenu : public QObject
{
    Q_OBJECT

private slots:
    void menuOpensTheList();
};

void TstStockMenu::menuOpensTheList()
{
    TestEnv env;
    Session::LoggedIn = true;
    Session::CurrentLevel = kLevelMaster;
    TFrmMain main;
    RegisterScreens(&main);
    main.FormActivate();
    QVERIFY(main.menuItem("menuImport")->isEnabled());
    QString opened;
    env.prompt()->onDialog([&](QDialog *d) {
        opened = d->windowTitle();
        return int(QDialog::Rejected);
    });
    main.menuItem("menuImport")->trigger();
    QCOMPARE(opened, QStringLiteral("상품 입고 반품"));
    Session::CurrentLevel = kLevelRestricted;
    main.FormActivate();
    QVERIFY(!main.menuItem("menuImport")->isEnabled());
    Session::CurrentLevel.clear();
    Session::LoggedIn = false;
}

QTEST_MAIN(TstStockMenu)
#include "tst_stockmenu.moc"
