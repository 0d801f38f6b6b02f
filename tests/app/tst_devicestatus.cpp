#include "support/TestEnv.h"
#include "app/TFrmMain.h"
#include "devices/DeviceLog.h"
#include "users/Session.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

// The last card device problem in the main window's status bar.
class TstDeviceStatus : public QObject
{
    Q_OBJECT
private slots:
    void lastProblemShown();
};

void TstDeviceStatus::lastProblemShown()
{
    TestEnv env;
    Session::LoggedIn = true;
    Session::CurrentUser = "마스터";
    Session::CurrentLevel = "마스터";
    DeviceLog::shared().setFolder(env.dataDir());
    TFrmMain main;
    main.show();
    QLabel *panel = main.devicePanel();
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), main.statusBar());
    // Nothing to say yet: the panel is not there.
    if (DeviceLog::shared().lastProblem().isEmpty())
        QVERIFY(!panel->isVisible());
    DeviceLog::shared().write("TW2000", QStringLiteral("검사 바이트 불일치(받음 0x41, 계산 0x40), 프레임은 받아들임 [P0000]"));
    QVERIFY(panel->isVisible());
    QVERIFY2(panel->text().contains(QStringLiteral("카드 장치(TW2000): 검사 바이트 불일치")), qPrintable(panel->text()));
    QVERIFY(panel->toolTip().contains(QDir::toNativeSeparators(QDir(env.dataDir()).filePath("device.log"))));
    // The next problem replaces it; a long one is cut to the panel, whole in the tip.
    const QString longText = QStringLiteral("재동기화: ") + QString(300, 'x');
    DeviceLog::shared().write("KB101S", longText);
    QVERIFY(panel->text().contains(QStringLiteral("KB101S")));
    QVERIFY(!panel->text().contains(QStringLiteral("TW2000")));
    QVERIFY(panel->width() <= 480);
    QVERIFY(panel->toolTip().contains(longText));
    // A window made later shows the last problem at once.
    TFrmMain second;
    QVERIFY(second.devicePanel()->text().contains(QStringLiteral("KB101S")));
    DeviceLog::shared().setFolder(QString());
}

QTEST_MAIN(TstDeviceStatus)
#include "tst_devicestatus.moc"
