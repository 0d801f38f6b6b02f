// The e-mail screen during a long send: how late does an input event reach
// the window? A key press is posted to a line edit of the window every 20 ms
// while TFrmEmail sends to every recipient through a local aiosmtpd server
// (STARTTLS, AUTH, tests/email/smtp_server.py); the delay of each is the
// time from posting to its arrival. A 5 ms timer's lateness is measured
// beside it. Goal: the longest input delay under 100 ms.
//   QT_QPA_PLATFORM=offscreen bench_email_responsiveness [recipients] [sessions] [ack_delay_ms]
// recipients defaults to 1000, sessions to 5, ack_delay_ms (a server slow to
// acknowledge each mail) to 0.
#include "../tests/email/AioSmtpd.h"
#include "../tests/email/support_aiosmtpd.cpp"

#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "email/TFrmEmail.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// Measures the delay of every key press posted to it.
class Probe : public QObject
{
public:
    QElapsedTimer clock;
    QList<qint64> posted; // post time of each event, in order
    QList<qint64> delays;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F24 &&
            delays.size() < posted.size()) {
            delays << clock.nsecsElapsed() / 1000 - posted.at(delays.size());
            return true;
        }
        return false;
    }
};

double percentile(QList<qint64> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, qsizetype(p * double(v.size())))) / 1000.0;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int recipients = argc > 1 ? atoi(argv[1]) : 1000;
    const int sessions = argc > 2 ? atoi(argv[2]) : 5;
    const int ackDelay = argc > 3 ? atoi(argv[3]) : 0;

    TestEnv env;
    {
        Transaction tx(env.db());
        for (int i = 1; i <= recipients; ++i)
            env.addCustomer({{QStringLiteral("Gono"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                             {QStringLiteral("gName"), QStringLiteral("회원%1").arg(i)},
                             {QStringLiteral("Email"), QStringLiteral("member%1@mail.co.kr").arg(i)}});
        tx.commit();
    }
    env.dm()->DmQuery->open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Email\" FROM \"Gomast\" ORDER BY \"Gono\""));

    QTemporaryDir dir;
    AioSmtpd server(dir.path());
    const QString password = QStringLiteral("bench-pw");
    if (!server.start({{QStringLiteral("ack_delay_ms"), ackDelay}}, QStringLiteral("shop"), password)) {
        std::fprintf(stderr, "aiosmtpd did not start\n");
        return 1;
    }
    IniFile ini = TamvoIni(env.programDir());
    ini.writeString(IniKeys::Smtp, QStringLiteral("CaFile"), server.caFile());
    ini.writeInteger(IniKeys::Smtp, QStringLiteral("Sessions"), sessions);

    TFrmEmail f;
    f.show();
    f.edSmtp->setText(QStringLiteral("127.0.0.1"));
    f.spPort->setValue(server.port());
    f.edUser->setText(QStringLiteral("shop"));
    f.edPassword->setText(password);
    f.edSenderName->setText(QStringLiteral("탐보 상회"));
    f.edSenderMail->setText(QStringLiteral("shop@shop.co.kr"));
    f.edSubject->setText(QStringLiteral("겨울 세일 안내"));
    f.mmBody->setPlainText(QStringLiteral("<p>회원님 안녕하세요. 12월 세일을 알려 드립니다.</p>").repeated(20));
    f.btnRead->click();

    Probe probe;
    probe.clock.start();
    f.edSubject->installEventFilter(&probe);
    QTimer poster;
    poster.setInterval(20);
    QObject::connect(&poster, &QTimer::timeout, [&] {
        probe.posted << probe.clock.nsecsElapsed() / 1000;
        QCoreApplication::postEvent(f.edSubject, new QKeyEvent(QEvent::KeyPress, Qt::Key_F24, Qt::NoModifier));
    });
    qint64 lastTick = -1, worstTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = probe.clock.nsecsElapsed() / 1000;
        if (lastTick >= 0)
            worstTick = qMax(worstTick, now - lastTick - 5000);
        lastTick = now;
    });

    // The same probes for 10 s with nothing sent: what the machine itself
    // adds (a loaded, shared computer delays every program now and then).
    poster.start();
    ticker.start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const QList<qint64> idleDelays = probe.delays;
    const qint64 idleTick = worstTick;
    probe.delays.clear();
    probe.posted.clear();
    worstTick = 0;
    lastTick = -1;

    QElapsedTimer run;
    run.start();
    f.btnSend->click();
    while (!f.btnSend->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double seconds = run.elapsed() / 1000.0;
    poster.stop();
    ticker.stop();
    QCoreApplication::processEvents();
    server.poll();

    std::printf("e-mail screen, %d recipients, %d sessions, server ack delay %d ms, aiosmtpd with STARTTLS+AUTH\n",
                recipients, sessions, ackDelay);
    std::printf("  sent %d, failed %d, unsent %d (server took %d) in %.1f s (%.1f mails/s)\n", int(f.lbSuccess->count()),
                int(f.lbFail->count()), int(f.lbUnsent->count()), int(server.taken.size()), seconds,
                f.lbSuccess->count() / qMax(0.001, seconds));
    std::printf("  input events: %d posted, delay median %.1f ms, p99 %.1f ms, longest %.1f ms (goal < 100 ms)\n",
                int(probe.delays.size()), percentile(probe.delays, 0.5), percentile(probe.delays, 0.99),
                percentile(probe.delays, 1.0));
    std::printf("  event loop: longest late 5 ms tick %.1f ms\n", worstTick / 1000.0);
    std::printf("  idle baseline (10 s, nothing sent): input delay p99 %.1f ms, longest %.1f ms; longest late tick %.1f ms\n",
                percentile(idleDelays, 0.99), percentile(idleDelays, 1.0), idleTick / 1000.0);
    std::printf("  last message: %s\n", qPrintable(env.prompt()->lastText().replace(QLatin1Char('\r'), QLatin1Char(' '))));
    return 0;
}
