#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "common/Clock.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/TFrmAutoBackup.h"
#include "maintenance/TFrmBackup.h"
#include "maintenance/TFrmDataRebuild.h"
#include "maintenance/TFrmRestore.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// What the backup windows show while they work and when they are done.
class TstScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    // Records the status line each time it is painted.
    struct PaintLog : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                seen << static_cast<QLabel *>(o)->text();
            return false;
        }
    };

private slots:
    void initTestCase() { mnt::privateHome(m_home.path()); }
    void init() { Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(12, 0))); }
    void cleanup() { Clock::clearFixed(); }

    // "백업": the window is repainted with each file's status while it
    // packs, then the count message; list, path and gauges tell the rest.
    void backupWindow()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 500, 30000, QStringLiteral("화면"));
        const QDir data(env.dataDir());
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), QByteArray("memo\n").repeated(20000));
        TFrmBackup form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        mnt::shot(&form, QStringLiteral("backup-before"));
        PaintLog log;
        form.findChild<QLabel *>(QStringLiteral("lblStatus"))->installEventFilter(&log);
        bool enabledDuring = true;
        bool shotTaken = false;
        connect(form.panel()->totalGauge(), &QProgressBar::valueChanged, this, [&](int v) {
            enabledDuring = enabledDuring && form.btnSave()->isEnabled();
            if (v >= 50 && !shotTaken) {
                shotTaken = true;
                mnt::shot(&form, QStringLiteral("backup-working"));
            }
        });
        form.btnSave()->click();

        QVERIFY(log.seen.contains(QStringLiteral(" memo.txt 파일 압축중...")));
        QVERIFY(log.seen.contains(QStringLiteral(" Tamvo.sqlite 파일 압축중...")));
        QVERIFY(log.seen.contains(QStringLiteral("압축 파일 저장 중입니다.  잠시만 기다려 주세요.")));
        QVERIFY(!enabledDuring);
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("2 개의 파일을 압축하였습니다."));
        QCOMPARE(form.panel()->fileNames(), (QStringList{QStringLiteral("memo.txt"), QStringLiteral("Tamvo.sqlite")}));
        QCOMPARE(form.panel()->status(), QString());
        QCOMPARE(form.panel()->archivePath(), QDir::toNativeSeparators(QDir(BackupFolder()).filePath(QStringLiteral("2004-03-07.zip"))));
        QCOMPARE(form.panel()->totalGauge()->value(), 100);
        QVERIFY(form.btnSave()->isEnabled());
        mnt::shot(&form, QStringLiteral("backup-done"));
    }

    // A backup that cannot be written says so in Korean and the window
    // can be used again.
    void backupWindowFailure()
    {
        TestEnv env;
        const QString blocker = QDir(env.programDir()).filePath(QStringLiteral("afile"));
        mnt::writeFile(blocker, "x");
        Dm->updateSetup({{QStringLiteral("BackupPath"), blocker}});
        TFrmBackup form;
        form.btnSave()->click();
        QCOMPARE(env.prompt()->shown.last().kind, QStringLiteral("error"));
        QVERIFY(env.prompt()->lastText().startsWith(QStringLiteral("백업 폴더를 만들 수 없습니다.")));
        QVERIFY(form.btnSave()->isEnabled());
        QVERIFY(form.btnClose()->isEnabled());
    }

    // The exit window cannot be dismissed while it backs up.
    void autoBackupWindow()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 50, 500);
        TFrmAutoBackup form;
        QVERIFY(!form.btnClose()->isVisible());
        bool escapedEarly = true;
        env.prompt()->onDialog([&](QDialog *d) -> int {
            auto *f = static_cast<TFrmAutoBackup *>(d);
            escapedEarly = !f->isVisible();
            mnt::shot(f, QStringLiteral("autobackup-done"));
            f->btnClose()->click();
            return QDialog::Accepted;
        });
        QTimer::singleShot(0, &form, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
        Prompt::execDialog(&form);
        QVERIFY(!escapedEarly);
        QVERIFY(form.done());
        QCOMPARE(form.panel()->status(), QStringLiteral(" 1 개의 파일을 압축하였습니다."));
        QCOMPARE(form.panel()->fileNames(), QStringList{QStringLiteral("Tamvo.sqlite")});
    }

    // Only renders the remaining screens when TAMVO_SHOTS is set.
    void otherScreens()
    {
        if (qEnvironmentVariableIsEmpty("TAMVO_SHOTS"))
            QSKIP("set TAMVO_SHOTS to a folder to render the screens");
        TestEnv env;
        mnt::fillSample(env.db(), 50, 500);
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral("memo.txt")), "memo");
        const ArchiveResult a = ArchiveDataFolder(QStringLiteral("2004-03-01.zip"));
        TFrmRestore restore;
        restore.show();
        mnt::shot(&restore, QStringLiteral("restore-before"));
        env.prompt()->yes().onDialog([&](QDialog *d) -> int {
            mnt::shot(d, QStringLiteral("restore-filedialog"));
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(a.archivePath);
            QMetaObject::invokeMethod(d, "accept");
            return QDialog::Accepted;
        });
        restore.btnOk()->click();
        mnt::shot(&restore, QStringLiteral("restore-done"));
        TFrmDataRebuild rebuild;
        rebuild.show();
        mnt::shot(&rebuild, QStringLiteral("rebuild-before"));
        rebuild.btnSave()->click();
        mnt::shot(&rebuild, QStringLiteral("rebuild-done"));
    }
};

QTEST_MAIN(TstScreens)
#include "tst_screens.moc"
