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

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>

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
        // A clock that runs 100 ms per look: every step is painted, so each
        // file's status must show.
        qint64 fakeMs = 0;
        form.panel()->setClock([&] { return fakeMs += 100; });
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

    // Many quick files: the names, the status and the gauges go on screen
    // together every 50 ms (here a clock of 1 ms per look), not per file,
    // while the gauges still move; at the end the list holds every name in
    // order and the status line is cleared.
    void panelPaintsInBatches()
    {
        ArchivePanel panel(false);
        panel.resize(400, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        qint64 fakeMs = 0;
        panel.setClock([&] { return ++fakeMs; });
        int batches = 0;
        connect(panel.fileList()->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++batches; });
        QList<int> totals;
        connect(panel.totalGauge(), &QProgressBar::valueChanged, this, [&](int v) { totals << v; });
        PaintLog log;
        panel.findChild<QLabel *>(QStringLiteral("lblStatus"))->installEventFilter(&log);

        const int n = 2000;
        QStringList names;
        const ArchiveObserver o = panel.observer(false);
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0'));
            o.fileStarted(names.last());
            o.progress(100, (i + 1) * 100 / n);
        }
        o.finished();

        QCOMPARE(panel.fileNames(), names);
        QCOMPARE(panel.fileList()->count(), n);
        QCOMPARE(panel.status(), QString());
        QCOMPARE(panel.totalGauge()->value(), 100);
        // About one batch per 50 looks of the clock (two or three per file).
        QVERIFY2(batches >= n / 50 && batches <= n / 10, qPrintable(QString::number(batches)));
        QVERIFY2(totals.size() >= 10 && totals.size() <= 101, qPrintable(QString::number(totals.size())));
        QVERIFY2(log.seen.size() < n / 10, qPrintable(QString::number(log.seen.size())));
    }

    // The restore dialog lists the backup folder's archives newest first:
    // three backups of one day, the safety copy of the day before and a
    // file of the shop's own. Down and Enter restore the second newest.
    void restoreListsVersions()
    {
        TestEnv env;
        const QDir backup(BackupFolder());
        QStringList dumps;
        const QList<QTime> made{QTime(9, 30, 12), QTime(12, 0), QTime(17, 45)};
        for (int i = 0; i < 3; ++i) {
            mnt::fillSample(env.db(), 5 * (i + 1), 20, QStringLiteral("판%1_").arg(i));
            dumps << mnt::dumpTables(env.db());
            const ArchiveResult r = ArchiveDataFolder(BackupArchiveName(Clock::today()));
            QVERIFY2(r.ok, qPrintable(r.error));
            mnt::setFileTime(r.archivePath, QDateTime(QDate(2004, 3, 7), made[i]));
        }
        mnt::writeFile(backup.filePath(QStringLiteral("Auto_2004-03-06.zip")), QByteArray(3000, 'a'));
        mnt::setFileTime(backup.filePath(QStringLiteral("Auto_2004-03-06.zip")), QDateTime(QDate(2004, 3, 6), QTime(8, 5, 1)));
        mnt::writeFile(backup.filePath(QStringLiteral("가게 사본.zip")), QByteArray(1536 * 1024, 'b'));
        mnt::setFileTime(backup.filePath(QStringLiteral("가게 사본.zip")), QDateTime(QDate(2004, 2, 1), QTime(10, 0)));
        mnt::fillSample(env.db(), 1, 1, QStringLiteral("지금"));

        TFrmRestore form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *list = form.archiveList();
        auto rows = [&] {
            QStringList r;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < list->columnCount(); ++c)
                    cells << list->topLevelItem(i)->text(c);
                r << cells.join(QLatin1String(" | "));
            }
            return r;
        };
        const QString kb = QStringLiteral(" KB");
        QStringList shown = rows();
        QCOMPARE(shown.size(), 5);
        QVERIFY2(shown[0].startsWith(QStringLiteral("2004-03-07 17:45:00 | 백업 | 2004-03-07.zip | ")) && shown[0].endsWith(kb), qPrintable(shown[0]));
        QVERIFY2(shown[1].startsWith(QStringLiteral("2004-03-07 12:00:00 | 백업 | 2004-03-07_120000.zip | ")), qPrintable(shown[1]));
        QVERIFY2(shown[2].startsWith(QStringLiteral("2004-03-07 09:30:12 | 백업 | 2004-03-07_093012.zip | ")), qPrintable(shown[2]));
        QCOMPARE(shown[3], QStringLiteral("2004-03-06 08:05:01 | 복구 전 자동 저장 | Auto_2004-03-06.zip | 3 KB"));
        QCOMPARE(shown[4], QStringLiteral("2004-02-01 10:00:00 | 기타 | 가게 사본.zip | 1.5 MB"));
        QCOMPARE(form.selectedArchive(), backup.filePath(QStringLiteral("2004-03-07.zip")));
        // Every column shows its whole text.
        for (int c = 0; c < list->columnCount(); ++c)
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(c)) < list->columnWidth(c),
                         qPrintable(list->topLevelItem(i)->text(c)));
        mnt::shot(&form, QStringLiteral("restore-versions"));

        QApplication::setActiveWindow(&form);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(form.selectedArchive(), backup.filePath(QStringLiteral("2004-03-07_120000.zip")));
        env.prompt()->yes();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(env.prompt()->shown.first().text, QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?."));
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("압축 풀기 완료 : 1"));
        QCOMPARE(env.prompt()->shown.size(), 2);
        QCOMPARE(mnt::dumpTables(env.db()), dumps[1]);
        // The safety copy is listed first now; the restored one stays selected.
        shown = rows();
        QCOMPARE(shown.size(), 6);
        QVERIFY2(shown[0].contains(QStringLiteral(" | 복구 전 자동 저장 | Auto_2004-03-07.zip | ")), qPrintable(shown[0]));
        QCOMPARE(form.selectedArchive(), backup.filePath(QStringLiteral("2004-03-07_120000.zip")));
        mnt::shot(&form, QStringLiteral("restore-versions-done"));
    }

    // "찾아보기..." restores an archive from anywhere (a memory stick),
    // whatever the list holds; an archive whose name the program never
    // made is listed and restored all the same.
    void restoreBrowsedArchive()
    {
        TestEnv env;
        QTemporaryDir stick;
        mnt::fillSample(env.db(), 7, 10, QStringLiteral("USB"));
        const QString then = mnt::dumpTables(env.db());
        const ArchiveResult r = DataArchiver(Dm->source(), stick.path()).archive(QStringLiteral("가게.zip"));
        QVERIFY2(r.ok, qPrintable(r.error));
        mnt::fillSample(env.db(), 2, 2, QStringLiteral("지금"));
        QVERIFY(ArchiveDataFolder(QStringLiteral("2004-03-06.zip")).ok);

        TFrmRestore form;
        QCOMPARE(form.archiveList()->topLevelItemCount(), 1);
        env.prompt()->yes().onDialog([&](QDialog *d) -> int {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return QDialog::Rejected;
            name->setText(r.archivePath);
            QMetaObject::invokeMethod(d, "accept");
            return QDialog::Accepted;
        });
        form.btnBrowse()->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("압축 풀기 완료 : 1"));
        QCOMPARE(mnt::dumpTables(env.db()), then);
        QCOMPARE(env.prompt()->unusedAnswers(), 0);
        QVERIFY(QFileInfo::exists(r.archivePath));
    }

    // Only renders the remaining screens when TAMVO_SHOTS is set.
    void otherScreens()
    {
        if (qEnvironmentVariableIsEmpty("TAMVO_SHOTS"))
            QSKIP("set TAMVO_SHOTS to a folder to render the screens");
        // Qt's own dialogs in Korean, as the program has them.
        QTranslator qtKorean;
        if (qtKorean.load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtKorean);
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
        restore.btnBrowse()->click();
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
