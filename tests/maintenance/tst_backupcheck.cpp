#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "common/Clock.h"
#include "maintenance/BackupCheck.h"
#include "maintenance/DataArchive.h"
#include "maintenance/ExitBackup.h"
#include "maintenance/TFrmAutoBackup.h"
#include "maintenance/ArchivePanel.h"
#include "users/Session.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The exit rule and the exit step that stores the date and backs up.
class TstBackupCheck : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() { mnt::privateHome(m_home.path()); }
    void cleanup()
    {
        Clock::clearFixed();
        Session::LoggedIn = false;
    }

    void rule_data()
    {
        QTest::addColumn<QString>("backupDate");
        QTest::addColumn<double>("chk");
        QTest::addColumn<bool>("due");
        // today is 2004-03-07
        QTest::newRow("3 days, 2 days ago") << "2004-03-05" << 3.0 << false;
        QTest::newRow("3 days, 3 days ago") << "2004-03-04" << 3.0 << true;
        QTest::newRow("5 days, 5 days ahead") << "2004-03-12" << 5.0 << true;
        QTest::newRow("5 days, 4 days ahead") << "2004-03-11" << 5.0 << false;
        QTest::newRow("across a year end") << "2003-12-31" << 67.0 << true;
        QTest::newRow("0 days, today") << "2004-03-07" << 0.0 << true;
        QTest::newRow("empty counts as today, 0") << "" << 0.0 << true;
        QTest::newRow("empty counts as today, 1") << "  " << 1.0 << false;
        QTest::newRow("not a date") << "어제" << 30.0 << true;
        QTest::newRow("impossible date") << "2004-02-30" << 30.0 << true;
        QTest::newRow("interval read as whole number") << "2004-03-05" << 2.4 << true;
        QTest::newRow("interval rounds up") << "2004-03-05" << 2.6 << false;
    }
    void rule()
    {
        QFETCH(QString, backupDate);
        QFETCH(double, chk);
        QFETCH(bool, due);
        QCOMPARE(IsBackupDue(QDate(2004, 3, 7), backupDate, chk), due);
    }

    // Due: the date is stored before the backup window runs, and the
    // window backs up by itself and offers "종료".
    void exitStoresDateThenBacksUp()
    {
        TestEnv env;
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
        Session::LoggedIn = true;
        Dm->updateSetup({{QStringLiteral("BackupDate"), QStringLiteral("2004-03-04")},
                         {QStringLiteral("BackupChk"), 3.0},
                         {QStringLiteral("BackupPath"), QString()}});
        QString status;
        bool closeShown = false;
        env.prompt()->onDialog([&](QDialog *d) -> int {
            auto *form = qobject_cast<TFrmAutoBackup *>(d);
            if (!form)
                return QDialog::Rejected;
            if (!QTest::qWaitFor([&] { return form->done(); }, 10000))
                return QDialog::Rejected;
            status = form->panel()->status();
            closeShown = form->btnClose()->isVisible();
            form->btnClose()->click();
            return QDialog::Accepted;
        });
        QVERIFY(RunExitBackupCheck(nullptr));
        QCOMPARE(env.prompt()->shown.size(), 1);
        QCOMPARE(env.prompt()->shown.first().text, QStringLiteral("자료저장"));
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupDate")).toString(), QStringLiteral("2004-03-07"));
        const int files = QDir(QDir(env.dataDir()).absolutePath()).entryList(QDir::Files).size();
        QCOMPARE(status, QStringLiteral(" %1 개의 파일을 압축하였습니다.").arg(files));
        QVERIFY(closeShown);
        // The archive's own settings already carry today's date: it was
        // stored before the backup ran.
        bool ok = false;
        const auto entries = mnt::readZip(QDir(env.programDir()).filePath(QStringLiteral("Backup/2004-03-07.zip")), &ok);
        QVERIFY(ok);
        QTemporaryDir tmp;
        mnt::writeFile(tmp.filePath(QStringLiteral("Tamvo.sqlite")), entries.value(QStringLiteral("Tamvo.sqlite")));
        Database archived(QStringLiteral("archived"));
        archived.open(tmp.filePath(QStringLiteral("Tamvo.sqlite")));
        QCOMPARE(archived.scalar(QStringLiteral("SELECT \"BackupDate\" FROM \"Setup\"")).toString(),
                 QStringLiteral("2004-03-07"));
    }

    void exitNotDueOrLoggedOut_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("backupDate");
        QTest::newRow("not due") << true << "2004-03-05";
        QTest::newRow("logged out") << false << "2004-03-01";
    }
    void exitNotDueOrLoggedOut()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QString, backupDate);
        TestEnv env;
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
        Session::LoggedIn = loggedIn;
        Dm->updateSetup({{QStringLiteral("BackupDate"), backupDate}, {QStringLiteral("BackupChk"), 3.0}});
        QVERIFY(!RunExitBackupCheck(nullptr));
        QVERIFY(env.prompt()->shown.isEmpty());
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupDate")).toString(), backupDate);
        QVERIFY(!QFileInfo::exists(QDir(BackupFolder()).filePath(QStringLiteral("2004-03-07.zip"))));
    }
};

QTEST_MAIN(TstBackupCheck)
#include "tst_backupcheck.moc"
