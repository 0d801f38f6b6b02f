// Restore of an archive with many entries through the restore dialog, under
// the offscreen platform with the scripted prompt: the whole screen path
// (check and unpack, safety archive, install, reopen, the list and gauges
// kept painted), side by side with the same restore through the service
// alone, so the screen's own share shows.
//   bench_restorescreen [entries] [every]
// entries defaults to 20000 (target under 30 s); "every" adds a run with the
// panel painting after every step, as it did before it painted in batches.
#include "common/Clock.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/TFrmRestore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// A data folder of its own: the database with some rows and entries - 1
// small files, packed by the program's own archiver.
QString makeArchive(const QString &root, int entries, double *seconds)
{
    const QString source = QDir(root).filePath(QStringLiteral("source"));
    CreateDBIn(source);
    {
        Database db(QStringLiteral("bench-source"));
        db.open(Database::fileNameIn(source));
        Transaction tx(db);
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("INSERT INTO \"Gomast\" (\"Gono\",\"gName\",\"gLevel\") VALUES (?,?,?)"));
        for (int i = 1; i <= 2000; ++i) {
            q.addBindValue(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("고객%1").arg(i));
            q.addBindValue(QStringLiteral("VIP"));
            q.exec();
        }
        tx.commit();
    }
    const QByteArray body = QByteArray("상담 메모 한 줄, 다음 방문 때 확인할 것.\n").repeated(6);
    for (int i = 1; i < entries; ++i) {
        QFile f(QDir(source).filePath(QStringLiteral("memo%1.txt").arg(i, 5, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return QString();
        }
    }
    QElapsedTimer t;
    t.start();
    const ArchiveResult r = DataArchiver(source, QDir(root).filePath(QStringLiteral("usb"))).archive(QStringLiteral("2004-03-06.zip"));
    *seconds = t.nsecsElapsed() / 1e9;
    if (!r.ok) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(r.error));
        return QString();
    }
    std::printf("archive: %d entries, %.1f MB, packed in %.2f s\n", r.files, QFileInfo(r.archivePath).size() / 1048576.0,
                *seconds);
    return r.archivePath;
}

// Times between paints of a widget: how long the window went unpainted.
struct PaintGaps : QObject
{
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                longest = qMax(longest, now - last);
            last = now;
            ++paints;
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    QTemporaryDir root;
    double packed = 0;
    const QString archive = makeArchive(root.path(), entries, &packed);
    if (archive.isEmpty())
        return 1;

    // The service alone: check and unpack, install, reopen.
    double service = 0;
    {
        TestEnv env;
        QElapsedTimer t;
        t.start();
        DataRestore rs(env.dataDir());
        if (!rs.prepare(archive) || !rs.installFiles(Dm) || !rs.reopen(Dm)) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(rs.error()));
            return 1;
        }
        service = t.nsecsElapsed() / 1e9;
    }

    // The screen: the archive sits in the backup folder, listed and
    // selected; "복구", the question answered yes, the rest as the user sees it.
    struct ScreenRun
    {
        double seconds = 0;
        int gaugeMoves = 0;
        PaintGaps gaps;
        QString said;
        int listed = 0;
    };
    auto throughScreen = [&](ScreenRun &run, bool everyStep) {
        TestEnv env;
        const QString inFolder = QDir(BackupFolder()).filePath(QFileInfo(archive).fileName());
        QDir().mkpath(BackupFolder());
        if (!QFile::copy(archive, inFolder)) {
            std::fprintf(stderr, "cannot copy the archive into the backup folder\n");
            return false;
        }
        TFrmRestore form;
        qint64 fakeMs = 0;
        if (everyStep)
            form.panel()->setClock([&] { return fakeMs += ArchivePanel::kPaintEveryMs; });
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            std::fprintf(stderr, "the dialog was not exposed\n");
        if (form.selectedArchive() != inFolder) {
            std::fprintf(stderr, "the archive is not the selected one: %s\n", qPrintable(form.selectedArchive()));
            return false;
        }
        QObject::connect(form.panel()->totalGauge(), &QProgressBar::valueChanged, [&] { ++run.gaugeMoves; });
        form.panel()->totalGauge()->installEventFilter(&run.gaps);
        env.prompt()->yes();
        QElapsedTimer t;
        t.start();
        run.gaps.clock.start();
        form.btnOk()->click();
        run.seconds = t.nsecsElapsed() / 1e9;
        run.said = env.prompt()->lastText();
        run.listed = form.panel()->fileList()->count();
        return true;
    };
    ScreenRun batched;
    if (!throughScreen(batched, false))
        return 1;
    const double screen = batched.seconds;
    const QString said = batched.said;
    const int listed = batched.listed;
    const int gaugeMoves = batched.gaugeMoves;
    const PaintGaps &gaps = batched.gaps;
    if (argc > 2 && QByteArray(argv[2]) == "every") {
        ScreenRun every;
        if (!throughScreen(every, true))
            return 1;
        std::printf("restore, every step painted   %7.2f s   (%d gauge paints)\n", every.seconds, every.gaps.paints);
    }

    std::printf("restore, service alone        %7.2f s\n", service);
    std::printf("restore through TFrmRestore   %7.2f s   (target < 30 s)\n", screen);
    std::printf("screen's share                %7.2f s\n", screen - service);
    std::printf("last message                  %s\n", qPrintable(said));
    std::printf("files in the list             %d\n", listed);
    std::printf("total gauge: %d moves, %d paints, longest unpainted %.2f s\n", gaugeMoves, gaps.paints,
                gaps.longest / 1000.0);
    return said == QStringLiteral("압축 풀기 완료 : %1").arg(entries) ? 0 : 1;
}
