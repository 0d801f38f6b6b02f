// How long user input waits while the message screen sends: a 1,000-
// recipient text run (10 batches) against the local gateway peer
// (tools/xroshot-peer.py), with every third submit answering after 1.5 s,
// one answer lost and results that come slowly. A key press is posted to a
// line edit every 10 ms; the bench prints the longest and the mean time
// from posting to delivery. Goal: under 100 ms.
//
//   TAMVO_SOURCE_DIR=/path/to/source QT_QPA_PLATFORM=offscreen build/bench/bench_sms_responsiveness
#include "data/Dm.h"
#include "sms/HttpsMsgGate.h"
#include "sms/PeerPort.h"
#include "sms/XroshotSession.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
// Measures each posted key press from posting to arrival.
class Probe : public QObject
{
public:
    QElapsedTimer clock;
    qint64 postedAt = -1;
    qint64 longest = 0;
    qint64 total = 0;
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && postedAt >= 0) {
            const qint64 waited = clock.elapsed() - postedAt;
            longest = qMax(longest, waited);
            total += waited;
            ++count;
            postedAt = -1;
        }
        return false;
    }
};

void control(const GatewaySettings &s, const QByteArray &json)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(s.baseAddress + QStringLiteral("/_scenario")));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(s.caFile));
    req.setSslConfiguration(ssl);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *r = nam.post(req, json);
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    delete r;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess peer;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    peer.start(QStringLiteral("python3"), {qEnvironmentVariable("TAMVO_SOURCE_DIR") + QStringLiteral("/tools/xroshot-peer.py"),
                                           QStringLiteral("--make-cert"), dir.filePath(QStringLiteral("tls")),
                                           QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                                           portFile, QStringLiteral("--exit-with-parent")});
    const int port = WaitForPeerPort(peer, portFile);
    if (port == 0) {
        std::fprintf(stderr, "the gateway peer did not start (TAMVO_SOURCE_DIR?)\n");
        return 1;
    }
    GatewaySettings s;
    s.baseAddress = QStringLiteral("https://127.0.0.1:%1").arg(port);
    s.domain = QStringLiteral("xroshot.local");
    s.serviceCode = QStringLiteral("100000000001");
    s.partnerCode = QStringLiteral("10000001");
    s.caFile = dir.filePath(QStringLiteral("tls/ca.pem"));
    control(s, R"({"late": {"1:1": 1, "1:4": 1, "1:7": 1, "1:10": 1}, "drop": {"1:5": 1}, "late_ms": 1500,
                   "result_delay_ms": 2000, "results_late": 2})");

    TestEnv env;
    HttpsMsgGate gate(s);
    gate.setTimeout(1000);
    XroshotSession session(gate, &env.db());
    session.setAcceptWait(100);
    session.setPollInterval(200);
    QLineEdit edit;
    edit.show();
    Probe probe;
    edit.installEventFilter(&probe);
    probe.clock.start();
    QTimer typer;
    typer.setInterval(10);
    QObject::connect(&typer, &QTimer::timeout, [&] {
        if (probe.postedAt >= 0)
            return; // the last one has not arrived yet: it keeps counting
        probe.postedAt = probe.clock.elapsed();
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    });

    QList<RecipientRow> rows;
    for (int i = 0; i < 1000; ++i) {
        RecipientRow r;
        r.name = QStringLiteral("고객%1").arg(i + 1);
        r.mobile = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
        rows << r;
    }
    SendForm f;
    f.subject = QStringLiteral("안내");
    f.callbackNumber = QStringLiteral("0212345678");
    f.content = QStringLiteral("내일 휴무입니다");

    QEventLoop wait;
    QObject::connect(&session, &XroshotSession::connectFinished, &wait, &QEventLoop::quit);
    session.connectGate(QStringLiteral("demo"), QStringLiteral("demo"));
    wait.exec();
    if (!session.sendAllowed()) {
        std::fprintf(stderr, "not signed in\n");
        return 1;
    }
    QElapsedTimer run;
    run.start();
    typer.start();
    QObject::connect(&session, &XroshotSession::resultsSettled, &wait, &QEventLoop::quit);
    session.startSend(MsgKind::Text, f, QStringLiteral("20261217120000"),
                      BuildSendBatches(rows, MsgKind::Text, true).batches, 0);
    QTimer::singleShot(120000, &wait, &QEventLoop::quit);
    wait.exec();
    typer.stop();
    std::printf("engine: HttpsMsgGate + XroshotSession against tools/xroshot-peer.py (Qt event loop, no nested loops)\n");
    std::printf("run: 1,000 recipients in 10 batches; 4 submits answered after 1.5 s (client time-out 1 s), 1 answer lost,\n"
                "     results 2 s late, 2 result look-ups late; whole run %.1f s\n",
                run.elapsed() / 1000.0);
    std::printf("counted: %d delivered, %d failed (of 1,000)\n", session.successCount(), session.failureCount());
    std::printf("input events: %d posted every 10 ms; longest wait %lld ms, mean %.2f ms (goal: under 100 ms)\n",
                probe.count, probe.longest, probe.count ? double(probe.total) / probe.count : 0.0);
    return session.successCount() == 1000 ? 0 : 2;
}
