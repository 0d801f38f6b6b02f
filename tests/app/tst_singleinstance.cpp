// One program per user and data folder: another user or another folder
// starts; the same user on the same folder reaches the running program,
// which comes to the front.
#include "app/SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TstSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void keyNamesUserAndFolder();
    void secondStart_data();
    void secondStart();
    void lockIsLetGoWithTheProgram();
};

void TstSingleInstance::keyNamesUserAndFolder()
{
    QTemporaryDir a, b;
    const QString k = SingleInstance::keyFor(QStringLiteral("kim"), a.path());
    QVERIFY(k.contains(QStringLiteral("kim")));
    QCOMPARE(SingleInstance::keyFor(QStringLiteral("kim"), a.path() + QStringLiteral("/./")), k);
    QVERIFY(SingleInstance::keyFor(QStringLiteral("lee"), a.path()) != k);
    QVERIFY(SingleInstance::keyFor(QStringLiteral("kim"), b.path()) != k);
    // A user name with characters a path or a socket cannot hold still makes a plain key.
    const QString odd = SingleInstance::keyFor(QStringLiteral("../홍 길동"), a.path());
    QVERIFY(!odd.contains(QLatin1Char('/')) && !odd.contains(QLatin1Char(' ')));
}

void TstSingleInstance::secondStart_data()
{
    QTest::addColumn<QString>("secondUser");
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("starts");
    QTest::newRow("same user, same folder") << "kim" << true << false;
    QTest::newRow("another user, same folder") << "lee" << true << true;
    QTest::newRow("same user, another folder") << "kim" << false << true;
}

void TstSingleInstance::secondStart()
{
    QFETCH(QString, secondUser);
    QFETCH(bool, sameFolder);
    QFETCH(bool, starts);
    QTemporaryDir a, b;
    SingleInstance first(QStringLiteral("kim"), a.path());
    QVERIFY(first.acquire());
    int shown = 0;
    first.setShowRequested([&] { ++shown; });

    SingleInstance second(secondUser, sameFolder ? a.path() : b.path());
    QCOMPARE(second.acquire(), starts);
    if (starts)
        return;
    // The running program answers from its own event loop.
    bool answered = false;
    QThread *asker = QThread::create([&] { answered = second.askRunningToShow(5000); });
    asker->start();
    QTRY_VERIFY(asker->isFinished());
    delete asker;
    QVERIFY(answered);
    QCOMPARE(shown, 1);
    QVERIFY(second.busyText().contains(QStringLiteral("이미 실행 중입니다")));
    QVERIFY(second.busyText().contains(QStringLiteral("kim")));
}

void TstSingleInstance::lockIsLetGoWithTheProgram()
{
    QTemporaryDir a;
    {
        SingleInstance first(QStringLiteral("kim"), a.path());
        QVERIFY(first.acquire());
    }
    SingleInstance again(QStringLiteral("kim"), a.path());
    QVERIFY(again.acquire());
    // Nobody listens for a start that never held the lock.
    SingleInstance other(QStringLiteral("park"), a.path());
    QVERIFY(!other.askRunningToShow(200));
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
