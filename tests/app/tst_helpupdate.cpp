// The main window's "도움말" and "프로그램 업데이트": a missing help file or
// utility is offered for download; only a utility whose signature holds
// against the installed key is started, and starting it ends the program
// without the exit check.
#include "../maintenance/MinisignKey.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "app/Screens.h"
#include "app/TFrmMain.h"
#include "users/Session.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class TstHelpUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Session::LoggedIn = true;
        Session::CurrentUser = "마스터";
        Session::CurrentLevel = "마스터";
    }

    void missingFileOffersItsDownload_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("help") << "menuHelp" << "도움말 파일이 없습니다. \r다운로드 할까요?" << "도움말 다운로드";
        QTest::newRow("update") << "menuUpdate" << "업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?"
                                << "유틸리티 다운로드";
    }
    void missingFileOffersItsDownload()
    {
        QFETCH(QString, item);
        QFETCH(QString, question);
        QFETCH(QString, dialog);
        TestEnv env;
        TFrmMain main;
        RegisterScreens(&main);
        main.FormActivate();
        QVERIFY(main.menuItem(item)->isEnabled());
        QString opened;
        env.prompt()->no();
        main.menuItem(item)->trigger();
        env.prompt()->yes().onDialog([&](QDialog *d) {
            opened = d->windowTitle();
            return int(QDialog::Rejected);
        });
        main.menuItem(item)->trigger();
        QCOMPARE(env.prompt()->texts(), (QStringList{question, question, dialog}));
        QCOMPARE(opened, dialog);
        QVERIFY(Session::LoggedIn);
    }

    void onlyASignedUtilityStarts_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("starts");
        QTest::newRow("signed") << "signed" << true;
        QTest::newRow("altered after signing") << "altered" << false;
        QTest::newRow("no signature") << "nosig" << false;
        QTest::newRow("no key installed") << "nokey" << false;
    }
    void onlyASignedUtilityStarts()
    {
        QFETCH(QString, state);
        QFETCH(bool, starts);
        TestEnv env;
        MinisignKey signer;
        const QDir dir(env.programDir());
        const QByteArray utility = "#!/bin/sh\ntouch \"$PWD/utility-ran\"\n";
        const QByteArray sig = signer.signature(utility, "tamvoutil.exe");
        QVERIFY(!sig.isEmpty());
        writeFile(dir.filePath("tamvoutil.exe"), state == "altered" ? utility + "rm -rf /tmp/x\n" : utility);
        if (state != "nosig")
            writeFile(dir.filePath("tamvoutil.exe.minisig"), sig);
        const QByteArray key = state == "nokey" ? QByteArray() : signer.publicLine.toLatin1();
        writeFile(dir.filePath("Install.ini"), "[Download]\nServer=https://download.tamvo.example\nPublicKey=" + key + "\n");

        TFrmMain main;
        RegisterScreens(&main);
        bool exitChecked = false;
        main.exitCheck = [&](QWidget *) { exitChecked = true; };
        main.show();
        main.FormActivate();
        if (!starts)
            env.prompt()->no();
        main.menuItem("menuUpdate")->trigger();
        if (starts) {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath("utility-ran")), 5000);
            QVERIFY(!Session::LoggedIn);
            QTRY_VERIFY(!main.isVisible());
            QVERIFY(!exitChecked);
            QVERIFY(env.prompt()->shown.isEmpty());
        } else {
            QCOMPARE(env.prompt()->texts(), QStringList{"업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?"});
            // Starting the utility would have ended the login at once.
            QVERIFY(Session::LoggedIn);
            QVERIFY(!QFileInfo::exists(dir.filePath("utility-ran")));
        }
    }
};

QTEST_MAIN(TstHelpUpdate)
#include "tst_helpupdate.moc"
