#include "devices/DeviceLog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The device log in the data folder: one line per problem, capped in size
// and rotated into a fixed number of older copies.
class TstDeviceLog : public QObject
{
    Q_OBJECT
private slots:
    void linesAndLastProblem();
    void rotatesAndKeepsThree_data();
    void rotatesAndKeepsThree();
    void noFolderStillAnnounces();
};

namespace {
QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

void TstDeviceLog::linesAndLastProblem()
{
    QTemporaryDir dir;
    DeviceLog log;
    log.setFolder(dir.path());
    log.setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(10, 21, 33, 120)); });
    QSignalSpy spy(&log, &DeviceLog::problem);
    log.write("TW2000", QStringLiteral("검사 바이트 불일치"));
    log.write(QString(), QStringLiteral("재동기화"));
    QCOMPARE(lines(dir.filePath("device.log")),
             (QStringList{"2026-12-17 10:21:33.120 카드 장치(TW2000): 검사 바이트 불일치",
                          "2026-12-17 10:21:33.120 카드 장치: 재동기화"}));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("12-17 10:21:33 카드 장치: 재동기화"));
    QCOMPARE(log.lastProblem(), spy.last().at(0).toString());
    // A log that is there already is added to, never emptied.
    DeviceLog again;
    again.setFolder(dir.path());
    again.write("KB101S", "x");
    QCOMPARE(lines(dir.filePath("device.log")).size(), 3);
}

void TstDeviceLog::rotatesAndKeepsThree_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("files"); // those that must exist afterwards
    // Each line is 100 bytes and each file takes ten.
    QTest::newRow("within the limit") << 10 << QStringList{"device.log"};
    QTest::newRow("one old copy") << 11 << QStringList{"device.log", "device.log.1"};
    QTest::newRow("three old copies") << 40 << QStringList{"device.log", "device.log.1", "device.log.2", "device.log.3"};
    QTest::newRow("the oldest dropped") << 75
                                        << QStringList{"device.log", "device.log.1", "device.log.2", "device.log.3"};
}

void TstDeviceLog::rotatesAndKeepsThree()
{
    QFETCH(int, count);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    DeviceLog log;
    log.setFolder(dir.path());
    log.setLimits(1000, 3);
    log.setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
    // "2026-12-17 09:00:00.000 카드 장치(X): " is 41 bytes; the text makes it 100 with the newline.
    for (int i = 0; i < count; ++i)
        log.write("X", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + QString(53, 'n'));
    QStringList found = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(found, files);
    for (const QString &f : found)
        QVERIFY(QFileInfo(dir.filePath(f)).size() <= 1000);
    // The newest line is last in device.log; the copies hold the lines before it in order.
    const QStringList now = lines(dir.filePath("device.log"));
    QVERIFY(now.last().contains(QStringLiteral("%1").arg(count - 1, 4, 10, QLatin1Char('0'))));
    if (files.contains("device.log.1")) {
        const QStringList before = lines(dir.filePath("device.log.1"));
        QCOMPARE(before.size(), 10);
        QVERIFY(before.last().contains(QStringLiteral("%1").arg(count - 1 - now.size(), 4, 10, QLatin1Char('0'))));
    }
}

void TstDeviceLog::noFolderStillAnnounces()
{
    DeviceLog log;
    QSignalSpy spy(&log, &DeviceLog::problem);
    log.write("KB101S", QStringLiteral("알 수 없는 응답"));
    QCOMPARE(spy.size(), 1);
    QVERIFY(log.lastProblem().endsWith(QStringLiteral("카드 장치(KB101S): 알 수 없는 응답")));
}

QTEST_GUILESS_MAIN(TstDeviceLog)
#include "tst_devicelog.moc"
