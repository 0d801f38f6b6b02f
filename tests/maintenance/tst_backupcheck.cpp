#include "MntFixture.h"
#include "support/ChildHold.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/AppPaths.h"
#include "common/Clock.h"
#include "data/Alias.h"
#include "maintenance/BackupCheck.h"
#include "maintenance/DataArchive.h"
#include "maintenance/ExitBackup.h"
#include "maintenance/TFrmAutoBackup.h"
#include "maintenance/ArchivePanel.h"
#include "users/Session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Runs a hook on the automatic backup window as it is shown, before its
// backup starts (the scripted prompt hands the window over only later).
struct OnAutoBackupShown : QObject
{
    std::function<void(TFrmAutoBackup *)> hook;
    QList<QObject *> seen;
    explicit OnAutoBackupShown(std::function<void(TFrmAutoBackup *)> h) : hook(std::move(h))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *form = qobject_cast<TFrmAutoBackup *>(o); form && !seen.contains(o)) {
                seen << o;
                hook(form);
            }
        return false;
    }
};

// Child of the kill case: the program at exit with a due backup, announcing
// the chosen point of the backup window and waiting there to be killed.
int runExitChild(const QString &programDir, const QString &stopAt)
{
    AppPaths::setProgramDir(programDir);
    AliasConfig::setConfigFile(QDir(programDir).filePath(QStringLiteral("config/aliases.ini")));
    Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
    TDm dm(AliasSource(QStringLiteral("Tamvo")));
    Dm = &dm;
    Session::LoggedIn = true;
    auto hold = [] {
        std::fprintf(stdout, "HOLD\n");
        std::fflush(stdout);
        holdUntilKilled();
    };
    struct SavingShown : QObject
    {
        std::function<void()> hold;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && static_cast<QLabel *>(o)->text().startsWith(QStringLiteral("압축 파일 저장 중")))
                hold();
            return false;
        }
    } saving;
    saving.hold = hold;
    OnAutoBackupShown shown([&](TFrmAutoBackup *form) {
        if (stopAt == QLatin1String("packing"))
            QObject::connect(form->panel()->totalGauge(), &QProgressBar::valueChanged, form, [&](int v) {
                if (v >= 30 && v < 100)
                    hold();
            });
        else
            form->findChild<QLabel *>(QStringLiteral("lblStatus"))->installEventFilter(&saving);
    });
    ScriptedPrompt *prompt = ScriptedPrompt::install();
    prompt->onDialog([&](QDialog *d) -> int {
        auto *form = qobject_cast<TFrmAutoBackup *>(d);
        if (!form)
            return QDialog::Rejected;
        // The parent kills this child while it saves; finishing counts as done.
        return QTest::qWaitFor([&] { return form->done(); }, 120000) ? QDialog::Accepted : QDialog::Rejected;
    });
    RunExitBackupCheck(nullptr);
    std::fprintf(stdout, "DONE\n");
    Dm = nullptr;
    return 0;
}

} // namespace

// The exit rule and the exit step that backs up and then stores the date.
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

    // Due: the window backs up by itself and offers "종료". While it packs,
    // the live data still holds the previous date; the archive's own
    // settings and, once it is complete, the live data hold today's.
    void exitBacksUpThenStoresDate()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 50, 3000);
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
        Session::LoggedIn = true;
        Dm->updateSetup({{QStringLiteral("BackupDate"), QStringLiteral("2004-03-04")},
                         {QStringLiteral("BackupChk"), 3.0},
                         {QStringLiteral("BackupPath"), QString()}});
        QString status;
        bool closeShown = false;
        QStringList datesWhilePacking;
        OnAutoBackupShown watch([&](TFrmAutoBackup *form) {
            connect(form->panel()->totalGauge(), &QProgressBar::valueChanged, form, [&] {
                datesWhilePacking << Dm->setupValue(QStringLiteral("BackupDate")).toString();
            });
        });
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
        QVERIFY(!datesWhilePacking.isEmpty());
        QCOMPARE(datesWhilePacking.last(), QStringLiteral("2004-03-04"));
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupDate")).toString(), QStringLiteral("2004-03-07"));
        // On a server the database is an entry of its own.
        const int files = QDir(QDir(env.dataDir()).absolutePath()).entryList(QDir::Files).size() + (TestServer::active() ? 1 : 0);
        QCOMPARE(status, QStringLiteral(" %1 개의 파일을 압축하였습니다.").arg(files));
        QVERIFY(closeShown);
        QCOMPARE(mnt::archivedSetup(QDir(env.programDir()).filePath(QStringLiteral("Backup/2004-03-07.zip")),
                                    QStringLiteral("BackupDate")),
                 QStringLiteral("2004-03-07"));
    }

    // A backup that fails says so in Korean, still offers "종료", and keeps
    // the previous date, so the next exit tries again.
    void exitBackupFails_data()
    {
        QTest::addColumn<QString>("backupPath"); // {p} program folder, {d} data folder
        QTest::addColumn<QString>("says");
        QTest::newRow("folder cannot be made") << "{p}/afile/Backup" << "백업 폴더를 만들 수 없습니다.";
        QTest::newRow("inside the data folder") << "{d}/Backup" << "백업 폴더가 자료 폴더 안에 있어 사용할 수 없습니다.";
    }
    void exitBackupFails()
    {
        QFETCH(QString, backupPath);
        QFETCH(QString, says);
        TestEnv env;
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
        Session::LoggedIn = true;
        mnt::writeFile(QDir(env.programDir()).filePath(QStringLiteral("afile")), "x");
        backupPath.replace(QStringLiteral("{p}"), env.programDir()).replace(QStringLiteral("{d}"), env.dataDir());
        Dm->updateSetup({{QStringLiteral("BackupDate"), QStringLiteral("2004-03-01")},
                         {QStringLiteral("BackupChk"), 3.0},
                         {QStringLiteral("BackupPath"), backupPath}});
        bool closeShown = false;
        env.prompt()->onDialog([&](QDialog *d) -> int {
            auto *form = qobject_cast<TFrmAutoBackup *>(d);
            if (!form || !QTest::qWaitFor([&] { return form->done(); }, 10000))
                return QDialog::Rejected;
            closeShown = form->btnClose()->isVisible();
            form->btnClose()->click();
            return QDialog::Accepted;
        });
        QVERIFY(RunExitBackupCheck(nullptr));
        const auto &last = env.prompt()->shown.last();
        QCOMPARE(last.kind, QStringLiteral("error"));
        QVERIFY2(last.text.startsWith(QStringLiteral("자동 백업을 하지 못했습니다.\r\r") + says), qPrintable(last.text));
        QVERIFY(closeShown);
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupDate")).toString(), QStringLiteral("2004-03-01"));
        QVERIFY(!QFileInfo::exists(QDir(env.dataDir()).filePath(QStringLiteral("Backup"))));
    }

    // The exit backup killed part-way (SIGKILL, as a power cut would end it):
    // the previous date stays, so the next exit makes the backup and only
    // then records today.
    void killedExitBackupKeepsDate_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::newRow("half-way through packing") << "packing";
        QTest::newRow("all written, not yet in place") << "saving";
    }
    void killedExitBackupKeepsDate()
    {
        QFETCH(QString, stopAt);
        TestEnv env;
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
        mnt::fillSample(env.db(), 500, 40000, QStringLiteral("킬"));
        QByteArray noise(4 << 20, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral("photo.bin")), noise);
        Dm->updateSetup({{QStringLiteral("BackupDate"), QStringLiteral("2004-03-04")},
                         {QStringLiteral("BackupChk"), 3.0},
                         {QStringLiteral("BackupPath"), QString()}});
        env.closeDm(); // the child is the program now

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--exit-child"), env.programDir(), stopAt});
        QVERIFY(child.waitForStarted());
        QElapsedTimer t;
        t.start();
        QByteArray said;
        while (!said.contains("HOLD") && t.elapsed() < 60000 && child.state() == QProcess::Running)
            if (child.waitForReadyRead(100))
                said += child.readAllStandardOutput();
        QVERIFY2(said.contains("HOLD"), said.constData());
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        env.openDm();
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupDate")).toString(), QStringLiteral("2004-03-04"));
        const QString day = QDir(BackupFolder()).filePath(QStringLiteral("2004-03-07.zip"));
        QVERIFY(!QFileInfo::exists(day));

        Session::LoggedIn = true;
        env.prompt()->onDialog([](QDialog *d) -> int {
            auto *form = qobject_cast<TFrmAutoBackup *>(d);
            if (!form || !QTest::qWaitFor([&] { return form->done(); }, 60000))
                return QDialog::Rejected;
            form->btnClose()->click();
            return QDialog::Accepted;
        });
        QVERIFY(RunExitBackupCheck(nullptr));
        QCOMPARE(env.prompt()->shown.last().kind, QStringLiteral("dialog"));
        QVERIFY(mnt::opensAsZip(day));
        QCOMPARE(Dm->setupValue(QStringLiteral("BackupDate")).toString(), QStringLiteral("2004-03-07"));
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

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--exit-child") == 0)
        return runExitChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TstBackupCheck t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_backupcheck.moc"
