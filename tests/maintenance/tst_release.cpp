// Releases as published: scripts/publish-release.sh signs a release folder
// with the real minisign, tools/release-server.py serves the layout over
// HTTPS (its own throw-away authority, trusted through the CaFile setting),
// and every download is checked against the key, the name and version in
// the signature's trusted comment. A refused download leaves the installed
// files exactly as they were.
#include "MinisignKey.h"
#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "calendar/LegalHolidays.h"
#include "maintenance/DownloadJob.h"
#include "maintenance/HolidayUpdate.h"
#include "maintenance/Minisign.h"
#include "maintenance/TFrmHelpDown.h"
#include "maintenance/UpdateUtility.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <tuple>

namespace {

// Scripts and tools are found under the folder named by TAMVO_SOURCE_DIR, so the test runs from
// any build folder as long as that variable points at the source tree.
QString source(const QString &rel)
{
    return qEnvironmentVariable("TAMVO_SOURCE_DIR") + QLatin1Char('/') + rel;
}

// Parent folders are made first, so publish() can write nested paths such as help/tamvo.chm into
// an empty release folder. If the file cannot be opened, QVERIFY records the failure and returns
// from this helper only, so the caller goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as an empty array. The port poll in
    // ReleaseServer::start() relies on this: the port reads as 0 until the server has written its
    // port file.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a command to its end; its output, or the reason it failed.
bool run(const QString &program, const QStringList &args, QString *output = nullptr)
{
    // Merged channels mean the text handed back holds stderr as well, so a failing script's
    // message reaches QVERIFY2 and QCOMPARE output.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Success needs all three: the process finishes within 60 seconds, it is not killed or
    // crashed, and it exits with code 0. A timeout also counts as failure.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

QByteArray holidayFile(const QString &version, const QString &date)
{
    // A holiday file with no rules and exactly one dated day, so a test can look for that one
    // date. For example, version "2" with date "2027-11-11" yields a file whose only day is
    // 2027-11-11.
    return QStringLiteral(R"({"format": "tamvo-holidays", "version": "%1",
 "rules": [],
 "days": [{"date": "%2", "name": "임시공휴일", "source": "시험용 공고"}]})")
        .arg(version, date)
        .toUtf8();
}

// The release server: one process for the whole test, one published layout
// per case below its root.
class ReleaseServer
{
public:
    // Owns the served tree (www), the generated TLS authority (tls) and the port file. All of them
    // go when the test object is destroyed.
    QTemporaryDir dir;
    QProcess proc;
    // Stays 0 until start() reads a positive port from the port file. settings() builds every URL
    // from it.
    int port = 0;
    QString start()
    {
        const QString portFile = dir.filePath("port");
        QDir().mkpath(dir.filePath("www"));
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the server pick a free port, which it reports through the port file.
        // --make-cert writes the authority that caFile() points jobs at.
        proc.start("python3", {source("tools/release-server.py"), "--root", dir.filePath("www"), "--make-cert",
                               dir.filePath("tls"), "--port", "0", "--port-file", portFile, "--exit-with-parent"});
        if (!proc.waitForStarted(5000))
            return "python3 did not start";
        // The server writes its port once it listens.
        const bool settled = QTest::qWaitFor([&] {
            // Polled until either a positive port appears or the process has stopped running, for
            // up to 30 seconds. A server that exits early ends the wait at once instead of using
            // the full timeout.
            port = readFile(portFile).trimmed().toInt();
            return port > 0 || proc.state() != QProcess::Running;
        }, 30000);
        // An empty string means the server is listening on port. Otherwise the text says what
        // failed, and initTestCase prints it.
        return settled && port > 0 ? QString() : QStringLiteral("the release server did not start");
    }
    ~ReleaseServer()
    {
        // Kills the server so it does not outlive the test. The three-second wait reaps the
        // process before the temporary folder is removed.
        proc.kill();
        proc.waitForFinished(3000);
    }
    QString www(const QString &rel) { return dir.filePath("www/" + rel); }
    QString caFile() { return dir.filePath("tls/ca.pem"); }
};

// Publishes RELEASE (path -> content, version) with the script into the
// server's folder NAME.
QString publish(ReleaseServer &server, const MinisignKey &key, const QString &name,
                const QList<std::tuple<QString, QByteArray, QString>> &files)
{
    // The release folder is temporary and exists only while the script runs. Each file is written
    // at its relative path, and release.txt gets one "path version" line per file, for example
    // "help/tamvo.chm 2026.12". The script reads that list.
    QTemporaryDir release;
    QByteArray list;
    for (const auto &[path, content, version] : files) {
        writeFile(release.filePath(path), content);
        list += (path + ' ' + version + '\n').toUtf8();
    }
    writeFile(release.filePath("release.txt"), list);
    QString out;
    // The result is empty on success. On failure it is the script's combined output, which every
    // caller compares against an empty QString so that the output is printed.
    if (!run("bash", {source("scripts/publish-release.sh"), "-W", "-s", key.secret, "-v", "7", release.path(),
                      server.www(name)},
             &out))
        return out;
    return {};
}

QString runJob(DownloadJob &job)
{
    // Both spies are attached before start(), so a signal emitted during start() itself is still
    // counted.
    QSignalSpy ok(&job, &DownloadJob::succeeded);
    QSignalSpy bad(&job, &DownloadJob::failed);
    job.start();
    // Gives up after 30 seconds with "timeout". Otherwise it returns an empty string on success,
    // or the first argument of the first failed() signal, which is the error message the cases
    // match against.
    if (!QTest::qWaitFor([&] { return ok.count() + bad.count() > 0; }, 30000))
        return "timeout";
    return bad.isEmpty() ? QString() : bad.first().first().toString();
}

} // namespace

class TstRelease : public QObject
{
    Q_OBJECT
    ReleaseServer m_server;
    // m_key signs everything that is published. m_other only supplies a different public key, for
    // the wrong-key case and the negative trust check.
    MinisignKey m_key, m_other;
    // Each data row gets its own layout folder (case1, case2, …), so a fault made in one row's
    // files never leaks into another row on the shared server.
    int m_case = 0;

    DownloadJob::Settings settings(const QString &layout, const QString &programDir, const QString &key)
    {
        DownloadJob::Settings s;
        s.server = QStringLiteral("https://127.0.0.1:%1/%2").arg(m_server.port).arg(layout);
        s.publicKey = key;
        s.caFile = m_server.caFile();
        s.programDir = programDir;
        return s;
    }

private slots:
    void initTestCase()
    {
        const QString e = m_server.start();
        QVERIFY2(e.isEmpty(), qPrintable(e));
    }

    // Drops any holiday update a test has installed in memory, so LegalHolidays::ofYear starts the
    // next test from its built-in days only.
    void cleanup() { LegalHolidays::setUpdate({}); }

    // The script's layout: every file with a signature minisign itself
    // accepts, naming the file, its version and size, and a signed index.
    void publishedLayoutVerifiesWithMinisign()
    {
        const QByteArray help = "help file\n";
        QCOMPARE(publish(m_server, m_key, "layout", {{"help/tamvo.chm", help, "2026.12"},
                                                      {"upfile/tamvoutil.exe", "#!/bin/sh\n", "1.4.2"}}),
                 QString());
        // Each file, the index included, must pass the minisign tool itself with the public key,
        // not just this program's own verifier.
        for (const QString &f : {"help/tamvo.chm", "upfile/tamvoutil.exe", "index.txt"}) {
            QString out;
            QVERIFY2(MinisignKey::run({"-V", "-P", m_key.publicLine, "-m", m_server.www("layout/" + f)}, &out),
                     qPrintable(out));
        }
        QString comment;
        QCOMPARE(Minisign::verify(help, readFile(m_server.www("layout/help/tamvo.chm.minisig")), m_key.publicLine,
                                  &comment),
                 QString());
        // "help file\n" is 10 bytes, so the trusted comment reads "file:tamvo.chm version:2026.12
        // size:10".
        QCOMPARE(comment, QString("file:tamvo.chm version:2026.12 size:%1").arg(help.size()));
        const QByteArray index = readFile(m_server.www("layout/index.txt"));
        // Index lines are "path version size " followed by more fields. Both published files are
        // 10 bytes long ("#!/bin/sh\n" also has 10 bytes).
        QVERIFY2(index.startsWith("help/tamvo.chm 2026.12 10 "), index.constData());
        QVERIFY(index.contains("\nupfile/tamvoutil.exe 1.4.2 10 "));
    }

    // One published help file and one thing wrong with it per case.
    void downloadIsCheckedBeforeInstalling_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error"); // empty: installs
        QTest::newRow("good file") << "" << "";
        // "installed 2026.12" makes the installed version equal to the published one. The expected
        // error is empty, so an equal version still installs.
        QTest::newRow("same version again") << "installed 2026.12" << "";
        QTest::newRow("changed byte") << "changed byte" << "서명과 맞지 않습니다";
        QTest::newRow("wrong key") << "wrong key" << "다른 키로 서명된";
        QTest::newRow("renamed file") << "renamed" << "tamvoutil.exe 파일의 것이라";
        QTest::newRow("older version") << "installed 2027.1" << "설치된 버전 2027.1 보다 오래되어";
        QTest::newRow("truncated download") << "truncated" << "잘렸습니다";
        QTest::newRow("forged trusted comment") << "forged comment" << "신뢰 설명";
        QTest::newRow("legacy signature") << "legacy" << "예전 방식";
        QTest::newRow("no signature") << "unsigned" << "404";
        QTest::newRow("no version in comment") << "bare comment" << "파일 이름과 버전이 없어";
    }
    void downloadIsCheckedBeforeInstalling()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        // A new layout per row keeps each row's damage to its own folder.
        const QString layout = QStringLiteral("case%1").arg(++m_case);
        // Help is 5000 bytes, so byte 2500 lies in the middle and the 3000-byte prefix is a real
        // truncation.
        const QByteArray help(5000, 'h');
        QCOMPARE(publish(m_server, m_key, layout, {{"help/tamvo.chm", help, "2026.12"},
                                                    {"upfile/tamvoutil.exe", "#!/bin/sh\necho util\n", "1.4.2"}}),
                 QString());
        const QString served = m_server.www(layout + "/help/tamvo.chm");
        if (fault == "changed byte") {
            QByteArray b = help;
            b[2500] = 'x';
            writeFile(served, b);
        } else if (fault == "renamed") {
            QFile::remove(served);
            QFile::remove(served + ".minisig");
            // The utility and its valid signature are copied under the help file's name. The
            // signature is genuine but names tamvoutil.exe, which the job must notice.
            QVERIFY(QFile::copy(m_server.www(layout + "/upfile/tamvoutil.exe"), served));
            QVERIFY(QFile::copy(m_server.www(layout + "/upfile/tamvoutil.exe.minisig"), served + ".minisig"));
        } else if (fault == "truncated") {
            writeFile(served, help.left(3000));
        } else if (fault == "forged comment") {
            QByteArray sig = readFile(served + ".minisig");
            // Only the text of the trusted comment is edited. It is not re-signed, so the
            // signature over that comment no longer holds.
            sig.replace("version:2026.12", "version:2099.1");
            writeFile(served + ".minisig", sig);
        } else if (fault == "legacy") {
            QVERIFY(m_key.sign(served, "file:tamvo.chm version:2026.12", {"-l"}));
        } else if (fault == "unsigned") {
            QFile::remove(served + ".minisig");
        } else if (fault == "bare comment") {
            QVERIFY(m_key.sign(served, "timestamp:1700000000 file:tamvo.chm"));
        }

        // What is installed: the help of an earlier release, signed.
        QTemporaryDir program;
        const QString installed = program.filePath("tamvo.chm");
        writeFile(installed, "old help");
        // "installed " is 10 characters, so "installed 2027.1" yields "2027.1". Every other row
        // keeps 2026.1, which is older than the published 2026.12.
        const QString installedVersion = fault.startsWith("installed ") ? fault.mid(10) : QString("2026.1");
        // size:8 matches the 8 bytes of "old help", so the installed file carries a signature that
        // is itself consistent.
        QVERIFY(m_key.sign(installed, "file:tamvo.chm version:" + installedVersion + " size:8"));
        // Snapshot taken before the job. Refused rows must leave the program folder identical to
        // it.
        const auto before = mnt::folderState(program.path());

        DownloadJob job(DownloadJob::Kind::Help,
                        settings(layout, program.path(), fault == "wrong key" ? m_other.publicLine : m_key.publicLine));
        const QString e = runJob(job);
        if (error.isEmpty()) {
            QCOMPARE(e, QString());
            QCOMPARE(readFile(installed), help);
            // The version reported for the installed help must now be the published 2026.12.
            QCOMPARE(DownloadJob::installedVersion(DownloadJob::target(DownloadJob::Kind::Help), job.settings()),
                     QString("2026.12"));
            // After a good install the folder holds exactly the file and its signature: no partial
            // or temporary download is left behind.
            QCOMPARE(QDir(program.path()).entryList(QDir::Files), QStringList({"tamvo.chm", "tamvo.chm.minisig"}));
        } else {
            QVERIFY2(e.contains(error), qPrintable(e));
            // A refusal must leave every installed file, the old signature included, exactly as it
            // was.
            QCOMPARE(mnt::folderState(program.path()), before);
        }
    }

    // The update utility keeps its signature beside it and is trusted (and
    // so started) only while that signature holds.
    void utilityInstallsWithItsSignature()
    {
        const QByteArray util = "#!/bin/sh\necho new utility\n";
        QCOMPARE(publish(m_server, m_key, "util", {{"upfile/tamvoutil.exe", util, "1.5"}}), QString());
        QTemporaryDir program;
        DownloadJob job(DownloadJob::Kind::Utility, settings("util", program.path(), m_key.publicLine));
        QCOMPARE(runJob(job), QString());
        QCOMPARE(readFile(program.filePath("tamvoutil.exe")), util);
        // Trust holds only for the key that signed the utility. After the utility's bytes are
        // swapped, even the right key refuses it.
        QVERIFY(UpdateUtility::isTrusted(program.path(), m_key.publicLine));
        QVERIFY(!UpdateUtility::isTrusted(program.path(), m_other.publicLine));
        writeFile(program.filePath("tamvoutil.exe"), "#!/bin/sh\necho swapped\n");
        QVERIFY(!UpdateUtility::isTrusted(program.path(), m_key.publicLine));
    }

    // A signed holiday update adds its one-off day at once and again after
    // a restart; an unsigned or older one changes nothing.
    void holidayUpdateAddsAOneOffDay()
    {
        const QDate extra(2027, 11, 11);
        // True when 2027-11-11 appears among the 2027 days as a red (holiday) day.
        auto isRed = [&] {
            for (const LegalHolidays::Day &d : LegalHolidays::ofYear(2027))
                if (d.date == extra && d.red)
                    return true;
            return false;
        };
        QVERIFY(!isRed());
        QCOMPARE(publish(m_server, m_key, "hol2", {{"holidays/holidays.json", holidayFile("2", "2027-11-11"), "2"}}),
                 QString());
        QTemporaryDir program;
        DownloadJob job(DownloadJob::Kind::Holidays, settings("hol2", program.path(), m_key.publicLine));
        QCOMPARE(runJob(job), QString());
        QVERIFY(isRed());
        // Clearing the in-memory update shows that the day came from the update. loadInstalled
        // then brings it back from the installed file and its signature, as a restart would.
        LegalHolidays::setUpdate({});
        QVERIFY(!isRed());
        QCOMPARE(HolidayUpdate::loadInstalled(program.path(), m_key.publicLine), QString());
        QVERIFY(isRed());
        // Snapshot of the installed update. The two refused downloads below must leave it exactly
        // as it is.
        const auto installed = mnt::folderState(program.path());

        // Unsigned on the server: refused.
        QCOMPARE(publish(m_server, m_key, "hol3", {{"holidays/holidays.json", holidayFile("3", "2027-11-12"), "3"}}),
                 QString());
        // Without the signature on the server, the download fails on the missing .minisig with a
        // 404.
        QFile::remove(m_server.www("hol3/holidays/holidays.json.minisig"));
        DownloadJob unsigned_(DownloadJob::Kind::Holidays, settings("hol3", program.path(), m_key.publicLine));
        QVERIFY(runJob(unsigned_).contains("404"));
        // Older than the one installed: refused.
        QCOMPARE(publish(m_server, m_key, "hol1", {{"holidays/holidays.json", holidayFile("1", "2027-11-12"), "1"}}),
                 QString());
        DownloadJob older(DownloadJob::Kind::Holidays, settings("hol1", program.path(), m_key.publicLine));
        // Version 1 is older than the installed version 2, so it is refused by the version check
        // rather than by the signature.
        QVERIFY(runJob(older).contains("오래되어"));
        QCOMPARE(mnt::folderState(program.path()), installed);
        QVERIFY(isRed());

        // Put beside the program by hand without its signature: not used.
        writeFile(program.filePath("holidays.json"), holidayFile("9", "2027-11-12"));
        // After this refused load, 2027-11-11 is no longer red either, so neither the unsigned
        // file nor the earlier update stays in force.
        QVERIFY(HolidayUpdate::loadInstalled(program.path(), m_key.publicLine).contains("쓰지 않습니다"));
        QVERIFY(!isRed());
    }

    // A file whose version inside differs from its signature's is refused.
    void holidayFileVersionMustMatchItsSignature()
    {
        QTemporaryDir program;
        const QString f = program.filePath("candidate.json");
        writeFile(f, holidayFile("5", "2027-11-11"));
        // The body says version 5 but the signature says version 6, so the signature is sound and
        // only the version check can catch the mismatch.
        QVERIFY(m_key.sign(f, "file:holidays.json version:6"));
        QVERIFY(HolidayUpdate::install(program.path(), m_key.publicLine, readFile(f), readFile(f + ".minisig"))
                    .contains("버전"));
        // Refusal happens before anything is written as holidays.json.
        QVERIFY(!QFile::exists(program.filePath("holidays.json")));
    }

    // A build without a server or key says so, in the job and the screen.
    void withoutServerOrKeyDownloadsAreNotSetUp_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("key");
        // Each row leaves exactly one of the two settings empty. Either one alone must be enough
        // to report downloads as not set up.
        QTest::newRow("no server") << "" << "RWQ";
        QTest::newRow("no key") << "https://127.0.0.1:1" << "";
    }
    void withoutServerOrKeyDownloadsAreNotSetUp()
    {
        QFETCH(QString, server);
        QFETCH(QString, key);
        TestEnv env;
        DownloadJob::Settings s;
        s.server = server;
        s.publicKey = key;
        s.programDir = env.programDir();
        DownloadJob job(DownloadJob::Kind::Help, s);
        // The job fails at once with the not-set-up message, without contacting port 1.
        QCOMPARE(runJob(job), QString("다운로드가 설정되지 않았습니다."));
        TFrmHelpDown w(nullptr, s);
        w.show();
        QCOMPARE(w.statusText(), QString("다운로드가 설정되지 않았습니다."));
        // Clicking shows that message once as a prompt. The button stays enabled, so the screen is
        // not left waiting on a job that never started.
        w.downButton()->click();
        QCOMPARE(env.prompt()->shown.size(), 1);
        QVERIFY(env.prompt()->lastText().startsWith("다운로드가 설정되지 않았습니다."));
        QVERIFY(w.downButton()->isEnabled());
    }

    void versionsCompareNumberByNumber_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Parts compare as numbers: 10 > 9 makes 1.10 newer, although it sorts before 1.9 as text.
        // A missing trailing part counts as equal to 0, so 1.0 equals 1.
        QTest::newRow("1.10 > 1.9") << "1.10" << "1.9" << 1;
        QTest::newRow("2026.12 < 2027.1") << "2026.12" << "2027.1" << -1;
        QTest::newRow("1.0 = 1") << "1.0" << "1" << 0;
    }
    void versionsCompareNumberByNumber()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(ReleaseStamp::compareVersions(a, b), order);
    }
};

QTEST_MAIN(TstRelease)
#include "tst_release.moc"
