// Downloads against a local HTTP peer: a file lands only when the answer is
// a complete "200" that is not a web page (and, for the update utility,
// when its signature holds); every bad answer leaves the old file or the
// zip code register exactly as it was.
#include "MinisignKey.h"
#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "common/IniFile.h"
#include "maintenance/DownloadJob.h"
#include "maintenance/TFrmDownload.h"
#include "maintenance/TFrmHelpDown.h"
#include "maintenance/TFrmZipcodeDownload.h"
#include "maintenance/TransferMeter.h"
#include "maintenance/UpdateUtility.h"
#include "maintenance/ZipcodeImport.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// One canned answer of the peer.
struct Answer
{
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray contentType = "application/octet-stream";
    QByteArray extraHeaders;  // e.g. "Location: ...\r\n"
    bool withLength = true;   // without: the body ends when the peer closes
    int closeAfter = -1;      // close after this many body bytes
    int pieces = 1;           // body sent in this many pieces ...
    int pauseMs = 0;          // ... this far apart
};
} // namespace
Q_DECLARE_METATYPE(Answer)
namespace {

// A plain HTTP/1.1 server on 127.0.0.1 that answers each path from a table.
class HttpPeer : public QObject
{
public:
    HttpPeer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QMap<QByteArray, Answer> answers;
    QStringList asked;

    // Signs every "200" file the test did not give a signature of itself.
    MinisignKey *signer = nullptr;

private:
    Answer answerFor(const QByteArray &path)
    {
        if (answers.contains(path))
            return answers.value(path);
        const QByteArray file = path.chopped(qMin<qsizetype>(path.size(), 8));
        if (signer && path.endsWith(".minisig") && answers.contains(file) && answers.value(file).status == "200 OK") {
            const QByteArray sig = signer->signature(answers.value(file).body, QFileInfo(QString::fromLatin1(file)).fileName());
            return Answer{"200 OK", sig};
        }
        return Answer{"404 Not Found", "<html>no</html>", "text/html"};
    }
    void serve(QTcpSocket *s)
    {
        auto *request = new QByteArray;
        connect(s, &QTcpSocket::disconnected, s, [s, request] {
            delete request;
            s->deleteLater();
        });
        connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
            *request += s->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QByteArray path = request->split(' ').value(1);
            request->clear();
            asked << QString::fromLatin1(path);
            respond(s, answerFor(path));
        });
    }
    void respond(QTcpSocket *s, const Answer &a)
    {
        QByteArray head = "HTTP/1.1 " + a.status + "\r\nContent-Type: " + a.contentType + "\r\n" + a.extraHeaders;
        if (a.withLength)
            head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        const QByteArray body = a.closeAfter >= 0 ? a.body.left(a.closeAfter) : a.body;
        const int piece = qMax(1, int((body.size() + a.pieces - 1) / a.pieces));
        for (int i = 0; i * piece < body.size(); ++i)
            QTimer::singleShot(a.pauseMs * i, s, [s, body, i, piece] {
                s->write(body.mid(i * piece, piece));
                s->flush();
            });
        QTimer::singleShot(a.pauseMs * a.pieces + 10, s, [s] { s->disconnectFromHost(); });
    }
    QTcpServer m_server;
};

// The key every answer of the peers is signed with, and one it is not.
MinisignKey &testKey()
{
    static MinisignKey k;
    return k;
}
MinisignKey &otherKey()
{
    static MinisignKey k;
    return k;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a job to its end; the error text, empty on success.
QString run(DownloadJob &job)
{
    QSignalSpy ok(&job, &DownloadJob::succeeded);
    QSignalSpy bad(&job, &DownloadJob::failed);
    job.start();
    if (!QTest::qWaitFor([&] { return ok.count() + bad.count() > 0; }, 15000))
        return QStringLiteral("timeout");
    return bad.isEmpty() ? QString() : bad.first().first().toString();
}

DownloadJob::Settings settingsFor(HttpPeer &peer, const QString &dir, const QString &key = testKey().publicLine)
{
    peer.signer = &testKey();
    DownloadJob::Settings s;
    s.server = peer.base();
    s.programDir = dir;
    s.publicKey = key;
    s.allowLoopbackHttp = true;
    return s;
}

QByteArray registerFile(const QStringList &lines)
{
    return (ZipcodeImport::header() + "\n" + lines.join(QLatin1Char('\n')).toUtf8() + "\n");
}

const QByteArray kHelpPath = "/help/tamvo.chm";
const QByteArray kUtilPath = "/upfile/tamvoutil.exe";
const QByteArray kZipPath = "/zipcode/Zipcode.tsv";

} // namespace

class TstDownload : public QObject
{
    Q_OBJECT

private slots:
    void goodAnswerReplacesTheFile_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with a length") << true;
        QTest::newRow("without a length") << false;
    }
    void goodAnswerReplacesTheFile()
    {
        QFETCH(bool, withLength);
        QTemporaryDir dir;
        HttpPeer peer;
        QByteArray body(70000, '\0');
        for (int i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 + i / 256);
        Answer a;
        a.body = body;
        a.withLength = withLength;
        peer.answers[kHelpPath] = a;
        writeFile(dir.filePath("tamvo.chm"), "old help");
        DownloadJob job(DownloadJob::Kind::Help, settingsFor(peer, dir.path()));
        QCOMPARE(run(job), QString());
        QCOMPARE(readFile(dir.filePath("tamvo.chm")), body);
        // No temporary left; the signature is kept for the next version check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"tamvo.chm", "tamvo.chm.minisig"}));
    }

    // Every bad answer, for a plain file and for the register.
    void badAnswerWritesNothing_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("error");
        const QByteArray data(40000, 'x');
        QTest::newRow("302") << Answer{"302 Found", "moved", "text/plain", "Location: http://127.0.0.1:1/x\r\n"}
                             << "HTTP/1.1 302 Found";
        QTest::newRow("404") << Answer{"404 Not Found", "missing", "text/plain"} << "404";
        QTest::newRow("500") << Answer{"500 Internal Server Error", "oops", "text/plain"} << "500";
        Answer early{"200 OK", data};
        early.closeAfter = 12000;
        QTest::newRow("early close") << early << "";
        QTest::newRow("html by type") << Answer{"200 OK", "plain words", "text/html; charset=utf-8"}
                                      << "웹 페이지";
        QTest::newRow("html by body") << Answer{"200 OK", "\n  <!DOCTYPE html><html><body>login</body></html>"}
                                      << "웹 페이지";
        QTest::newRow("html tag") << Answer{"200 OK", "<HTML><p>error</p></HTML>", "application/octet-stream"}
                                  << "웹 페이지";
        QTest::newRow("empty") << Answer{"200 OK", ""} << "비어";
    }
    void badAnswerWritesNothing()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, error);
        TestEnv env;
        HttpPeer peer;
        peer.answers[kHelpPath] = answer;
        peer.answers[kZipPath] = answer;
        writeFile(QDir(env.programDir()).filePath("tamvo.chm"), "old help");
        env.db().insert("Zipcode", {{"Zipcode", "135-080"}, {"Sido", "서울"}, {"Dong", "역삼1동"}});
        const auto folder = mnt::folderState(env.programDir());
        const QString reg = mnt::dumpTable(env.db(), "Zipcode");

        DownloadJob help(DownloadJob::Kind::Help, settingsFor(peer, env.programDir()));
        const QString e1 = run(help);
        QVERIFY2(!e1.isEmpty() && e1 != "timeout", qPrintable(e1));
        QVERIFY2(e1.contains(error), qPrintable(e1));
        QCOMPARE(mnt::folderState(env.programDir()), folder);

        // The register through its screen: the failure is said, the window stays.
        TFrmZipcodeDownload w(nullptr, settingsFor(peer, env.programDir()));
        w.show();
        w.downButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.downButton()->isEnabled(), 15000);
        QVERIFY(w.isVisible());
        QCOMPARE(env.prompt()->shown.size(), 1);
        if (error.contains("302"))
            QCOMPARE(env.prompt()->shown.first().title, QString("Exception!"));
        else
            QVERIFY(env.prompt()->lastText().startsWith("서버에 파일[Zipcode.DB]이 없거나, 서버에 연결할 수 없습니다."));
        QCOMPARE(mnt::dumpTable(env.db(), "Zipcode"), reg);
        QCOMPARE(mnt::folderState(env.programDir()), folder);
    }

    void slowBodyMovesTheProgress()
    {
        QTemporaryDir dir;
        HttpPeer peer;
        Answer a;
        a.body = QByteArray(64 * 1024, 'h');
        a.pieces = 8;
        a.pauseMs = 120;
        peer.answers[kHelpPath] = a;
        TFrmHelpDown w(nullptr, settingsFor(peer, dir.path()));
        ScriptedPrompt *prompt = ScriptedPrompt::install();
        w.show();
        QList<int> values;
        connect(w.progressBar(), &QProgressBar::valueChanged, this, [&](int v) { values << v; });
        QStringList panel;
        QTimer sample;
        const QString shots = qEnvironmentVariable("TAMVO_SCREENS_DIR");
        connect(&sample, &QTimer::timeout, this, [&] {
            panel << w.statusText();
            // Half-way, for a look at the window while it works.
            if (!shots.isEmpty() && w.progressBar()->value() > a.body.size() / 2 && !QFileInfo::exists(shots + "/download.png"))
                w.grab().save(shots + "/download.png");
        });
        sample.start(50);
        w.downButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->shown.isEmpty(), 15000);
        QCOMPARE(prompt->shown.first().text, QString("받기가  완료 되었습니다."));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(readFile(dir.filePath("tamvo.chm")), a.body);
        // Several steps between nothing and everything, never backwards.
        QList<int> moving;
        for (int v : values)
            if (v > 0 && v < a.body.size())
                moving << v;
        QVERIFY2(moving.size() >= 3, qPrintable(QString::number(moving.size())));
        QVERIFY(std::is_sorted(moving.begin(), moving.end()));
        QVERIFY(std::any_of(panel.begin(), panel.end(),
                            [](const QString &t) { return t.startsWith("Download Speed ") && t.contains("남은 시간 : "); }));
        QCOMPARE(w.statusText(), QString("Transfer Complete."));
        QVERIFY(w.log()->count() > 2);
        ScriptedPrompt::uninstall();
    }

    void utilityIsKeptOnlyWithItsSignature_data()
    {
        QTest::addColumn<QString>("sigKind");
        QTest::addColumn<bool>("kept");
        QTest::newRow("good") << "good" << true;
        QTest::newRow("signed by another key") << "other" << false;
        QTest::newRow("signature of another file") << "otherfile" << false;
        QTest::newRow("garbage") << "garbage" << false;
        QTest::newRow("no signature on the server") << "missing" << false;
        QTest::newRow("no key installed") << "nokey" << false;
    }
    void utilityIsKeptOnlyWithItsSignature()
    {
        QFETCH(QString, sigKind);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        HttpPeer peer;
        const QByteArray utility = "#!/bin/sh\necho new utility\n";
        const QByteArray old = "#!/bin/sh\necho old utility\n";
        peer.answers[kUtilPath] = Answer{"200 OK", utility};
        QByteArray sig = testKey().signature(utility, "tamvoutil.exe");
        if (sigKind == "other")
            sig = otherKey().signature(utility, "tamvoutil.exe");
        else if (sigKind == "otherfile")
            sig = testKey().signature(old, "tamvoutil.exe");
        else if (sigKind == "garbage")
            sig = QByteArray(64, 'z');
        if (sigKind == "missing")
            peer.answers[kUtilPath + ".minisig"] = Answer{"404 Not Found", "no", "text/plain"};
        else
            peer.answers[kUtilPath + ".minisig"] = Answer{"200 OK", sig};
        // A trusted old utility is there already.
        writeFile(dir.filePath("tamvoutil.exe"), old);
        writeFile(dir.filePath("tamvoutil.exe.minisig"), testKey().signature(old, "tamvoutil.exe"));
        const auto before = mnt::folderState(dir.path());
        const QString key = sigKind == "nokey" ? QString() : testKey().publicLine;

        DownloadJob job(DownloadJob::Kind::Utility, settingsFor(peer, dir.path(), key));
        const QString err = run(job);
        if (kept) {
            QCOMPARE(err, QString());
            QCOMPARE(readFile(dir.filePath("tamvoutil.exe")), utility);
            QVERIFY(UpdateUtility::isTrusted(dir.path(), key));
            QVERIFY(QFileInfo(dir.filePath("tamvoutil.exe")).isExecutable());
        } else {
            QVERIFY(!err.isEmpty());
            QCOMPARE(mnt::folderState(dir.path()), before);
            QCOMPARE(UpdateUtility::isTrusted(dir.path(), testKey().publicLine), true);
        }
        if (sigKind != "nokey")
            QCOMPARE(peer.asked.first(), QString::fromLatin1(kUtilPath));
    }

    void storedUtilityIsCheckedAgainBeforeStarting()
    {
        QTemporaryDir dir;
        const QString key = testKey().publicLine;
        const QByteArray utility = "#!/bin/sh\ntouch started\n";
        writeFile(dir.filePath("tamvoutil.exe"), utility);
        writeFile(dir.filePath("tamvoutil.exe.minisig"), testKey().signature(utility, "tamvoutil.exe"));
        QFile::setPermissions(dir.filePath("tamvoutil.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(UpdateUtility::isTrusted(dir.path(), key));
        // Altered on disk after it was checked: no longer started.
        writeFile(dir.filePath("tamvoutil.exe"), "#!/bin/sh\ntouch altered\n");
        QVERIFY(!UpdateUtility::isTrusted(dir.path(), key));
        QVERIFY(!UpdateUtility::start(dir.path(), key));
        writeFile(dir.filePath("tamvoutil.exe"), utility);
        QVERIFY(UpdateUtility::start(dir.path(), key));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath("started")), 5000);
        QVERIFY(!QFileInfo::exists(dir.filePath("altered")));
    }

    void onlyHttpsLeavesThisComputer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("allowLoopback");
        QTest::newRow("http elsewhere") << "http://192.0.2.1" << true;
        QTest::newRow("http here, not allowed") << "http://127.0.0.1:9" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << true;
        QTest::newRow("no server") << "" << true;
    }
    void onlyHttpsLeavesThisComputer()
    {
        QFETCH(QString, server);
        QFETCH(bool, allowLoopback);
        QTemporaryDir dir;
        DownloadJob::Settings s;
        s.server = server;
        s.publicKey = testKey().publicLine;
        s.programDir = dir.path();
        s.allowLoopbackHttp = allowLoopback;
        DownloadJob job(DownloadJob::Kind::Help, s);
        QElapsedTimer t;
        t.start();
        const QString err = run(job);
        QVERIFY(!err.isEmpty() && err != "timeout");
        QVERIFY(t.elapsed() < 2000); // refused before any connection
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void registerImportKeepsHandEntries_data()
    {
        QTest::addColumn<bool>("replaceHand");
        QTest::newRow("hand entries kept") << false;
        QTest::newRow("hand entries replaced") << true;
    }
    void registerImportKeepsHandEntries()
    {
        QFETCH(bool, replaceHand);
        TestEnv env;
        HttpPeer peer;
        env.db().insert("Zipcode", {{"Zipcode", "999-999"}, {"Sido", "서울"}, {"Dong", "손입력동"}});
        peer.answers[kZipPath] = Answer{"200 OK", "\xEF\xBB\xBF" + registerFile({
            "135-081\t서울\t강남구\t역삼1동\t\t\t\t",
            "135-082\t서울\t강남구\t역삼2동\t\t\t\t",
        }).replace("\n", "\r\n")};

        auto runScreen = [&](bool answerYes) {
            TFrmZipcodeDownload w(nullptr, settingsFor(peer, env.programDir()));
            w.show();
            answerYes ? env.prompt()->yes() : env.prompt()->no();
            const int before = env.prompt()->shown.size();
            w.downButton()->click();
            if (!QTest::qWaitFor([&] { return env.prompt()->shown.size() > before + 1 || !w.isVisible(); }, 15000))
                return -1;
            return w.result();
        };
        QCOMPARE(runScreen(replaceHand), int(QDialog::Accepted));
        QVERIFY(env.prompt()->texts().first().contains("1건"));
        QVERIFY(env.prompt()->lastText().startsWith("받기가 완료 되었습니다."));
        auto dongs = [&] {
            QStringList r;
            for (const QSqlRecord &row : env.db().records("SELECT \"Dong\" FROM \"Zipcode\" ORDER BY \"Dong\""))
                r << row.value(0).toString();
            return r;
        };
        QStringList expected{"역삼1동", "역삼2동"};
        if (!replaceHand)
            expected.prepend("손입력동");
        QCOMPARE(dongs(), expected);

        // A second download replaces what the first brought, and still
        // recognises a later hand entry (kept when the user says no).
        env.db().insert("Zipcode", {{"Zipcode", "888-888"}, {"Sido", "부산"}, {"Dong", "나중동"}});
        peer.answers[kZipPath] = Answer{"200 OK", registerFile({"135-083\t서울\t강남구\t역삼3동\t\t\t\t"})};
        const qint64 hand = ZipcodeImport::handEntries(env.db(), TamvoIni(env.programDir()));
        QCOMPARE(hand, replaceHand ? 1 : 2);
        QCOMPARE(runScreen(false), int(QDialog::Accepted));
        expected = QStringList{"나중동", "역삼3동"};
        if (!replaceHand)
            expected.insert(1, "손입력동");
        QCOMPARE(dongs(), expected);
    }

    void badRegisterFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("no header") << QByteArray("135-081\t서울\t강남구\t역삼1동\t\t\t\t\n") << "첫 줄";
        QTest::newRow("short line") << registerFile({"135-081\t서울\t강남구\t역삼1동\t\t\t\t", "135-082\t서울"})
                                    << "3번째 줄의 항목 수"; // the header is line 1
        QTest::newRow("no town") << registerFile({"135-081\t서울\t강남구\t\t\t\t\t"}) << "읍면동이 없습니다";
        QTest::newRow("too long") << registerFile({"135-0811\t서울\t강남구\t역삼1동\t\t\t\t"}) << "우편번호";
        QTest::newRow("not UTF-8") << (ZipcodeImport::header() + "\n135-081\t\xbc\xad\xbf\xef\t\t\xbf\xaa\t\t\t\t\n")
                                   << "UTF-8";
        QTest::newRow("header only") << (ZipcodeImport::header() + "\n") << "우편번호가 없습니다";
    }
    void badRegisterFileChangesNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        TestEnv env;
        HttpPeer peer;
        peer.answers[kZipPath] = Answer{"200 OK", file};
        env.db().insert("Zipcode", {{"Zipcode", "135-080"}, {"Sido", "서울"}, {"Dong", "역삼1동"}});
        const QString reg = mnt::dumpTable(env.db(), "Zipcode");
        DownloadJob job(DownloadJob::Kind::Zipcode, settingsFor(peer, env.programDir()));
        const QString err = run(job);
        QVERIFY2(err.contains(error), qPrintable(err));
        QVERIFY(job.zipcodeRows().isEmpty());
        QCOMPARE(mnt::dumpTable(env.db(), "Zipcode"), reg);
    }

    void importFailingMidwayKeepsTheRegister()
    {
        // The second row breaks the insert: the first must not stay.
        TestEnv env;
        env.db().insert("Zipcode", {{"Zipcode", "135-080"}, {"Sido", "서울"}, {"Dong", "역삼1동"}});
        const QString reg = mnt::dumpTable(env.db(), "Zipcode");
        IniFile ini = TamvoIni(env.programDir());
        const QList<QVariantMap> rows{{{"Zipcode", "1"}, {"Dong", "가"}}, {{"Zipcode", "12345678"}, {"Dong", "나"}}};
        QVERIFY_THROWS_EXCEPTION(DbError, ZipcodeImport::import(env.db(), ini, rows, false));
        QCOMPARE(mnt::dumpTable(env.db(), "Zipcode"), reg);
        QCOMPARE(ini.readString("ZipcodeImport", "First"), QString());
    }

    void meterWordsSpeedAndTimeLeft()
    {
        TransferMeter m;
        m.start(-1);
        QCOMPARE(m.maximum(), 0);
        m.start(1024 * 1024);
        QCOMPARE(m.update(0, 0), QString("Download Speed 0.00 KB/s"));
        // 256 KB in 2 s: 128 KB/s, 768 KB left: 6 s.
        QCOMPARE(m.update(256 * 1024, 2000), QString("Download Speed 128.00 KB/s; 남은 시간 :  0: 0: 6"));
        QCOMPARE(m.update(512 * 1024, 1000), QString("Download Speed 512.00 KB/s; 남은 시간 :  0: 0: 1"));
        m.start(-1); // no size named: the last one stays
        QCOMPARE(m.maximum(), 1024 * 1024);
        QCOMPARE(m.speed(), 0.0);
    }
};

QTEST_MAIN(TstDownload)
#include "tst_download.moc"
