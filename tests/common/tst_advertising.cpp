#include "common/AdvertisingRule.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/MessagingSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The advertising rules and the messaging settings they read, without a
// screen: who may receive, what the text becomes, when it may go, and the
// keys file only the shop's account can read.
class TstAdvertising : public QObject
{
    Q_OBJECT
private slots:
    void consent_data();
    void consent();
    void composedText_data();
    void composedText();
    void nightHours_data();
    void nightHours();
    void emailSubjectAndFooter();
    void missingShopDetails();
    void settingsSurviveARestart();
    void keysFileOnlyForTheOwner();
    void keysFileThatCannotBeWritten();
};

namespace {
const QDate kToday(2026, 12, 17);
const AdvertisingRule::Shop kShop{QStringLiteral("탐보상점"), QStringLiteral("02-555-1234"),
                                  QStringLiteral("무료수신거부 080-123-4567")};
} // namespace

void TstAdvertising::consent_data()
{
    QTest::addColumn<QString>("dmyn");
    QTest::addColumn<QDate>("lastPurchase");
    QTest::addColumn<int>("expected");
    using C = AdvertisingRule::Consent;
    QTest::newRow("허용, never bought") << "허용" << QDate() << int(C::Agreed);
    QTest::newRow("허용 with blanks") << " 허용 " << QDate() << int(C::Agreed);
    QTest::newRow("blank, never bought") << "" << QDate() << int(C::NoConsent);
    QTest::newRow("blank, bought today") << "" << kToday << int(C::RecentBuyer);
    QTest::newRow("blank, bought six months ago to the day") << "" << QDate(2026, 6, 17) << int(C::RecentBuyer);
    QTest::newRow("blank, bought a day before that") << "" << QDate(2026, 6, 16) << int(C::NoConsent);
    QTest::newRow("거부 wins over a recent purchase") << "거부" << kToday << int(C::Refused);
    QTest::newRow("거부, never bought") << "거부" << QDate() << int(C::Refused);
    QTest::newRow("unknown word counts as none") << "예" << QDate() << int(C::NoConsent);
    QTest::newRow("a purchase dated in the future is no purchase") << "" << QDate(2027, 1, 5) << int(C::NoConsent);
}

void TstAdvertising::consent()
{
    QFETCH(QString, dmyn);
    QFETCH(QDate, lastPurchase);
    QFETCH(int, expected);
    const AdvertisingRule::Consent c = AdvertisingRule::consentOf(dmyn, lastPurchase, kToday);
    QCOMPARE(int(c), expected);
    QCOMPARE(AdvertisingRule::mayReceive(c), expected == int(AdvertisingRule::Consent::Agreed) ||
                                                  expected == int(AdvertisingRule::Consent::RecentBuyer));
}

void TstAdvertising::composedText_data()
{
    QTest::addColumn<bool>("advertising");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("expected");
    QTest::newRow("advertising, another sender number")
        << true << "0311112222" << "(광고)탐보상점 02-555-1234\n이번 주 10% 할인\n무료수신거부 080-123-4567";
    // The contact may be left out where the text comes from that number.
    QTest::newRow("advertising, sent from the shop's number")
        << true << "025551234" << "(광고)탐보상점\n이번 주 10% 할인\n무료수신거부 080-123-4567";
    QTest::newRow("information goes as typed") << false << "0311112222" << "이번 주 10% 할인";
}

void TstAdvertising::composedText()
{
    QFETCH(bool, advertising);
    QFETCH(QString, sender);
    QFETCH(QString, expected);
    const QString text = AdvertisingRule::composeText(QStringLiteral("이번 주 10% 할인"),
                                                      advertising ? AdvertisingRule::Purpose::Advertising
                                                                  : AdvertisingRule::Purpose::Information,
                                                      kShop, sender);
    QCOMPARE(text, expected);
    // The byte count is of what arrives, prefix and opt-out line included.
    QCOMPARE(Cp949Length(text), Cp949Length(expected));
}

void TstAdvertising::nightHours_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("refused");
    QTest::newRow("20:59") << QTime(20, 59, 59) << false;
    QTest::newRow("21:00") << QTime(21, 0) << true;
    QTest::newRow("midnight") << QTime(0, 0) << true;
    QTest::newRow("07:59") << QTime(7, 59, 59) << true;
    QTest::newRow("08:00") << QTime(8, 0) << false;
    QTest::newRow("noon") << QTime(12, 0) << false;
}

void TstAdvertising::nightHours()
{
    QFETCH(QTime, time);
    QFETCH(bool, refused);
    const QDateTime at(kToday, time);
    const QString text = AdvertisingRule::nightRefusal(at, AdvertisingRule::Channel::Text);
    QCOMPARE(!text.isEmpty(), refused);
    if (refused) {
        QVERIFY2(text.contains(QStringLiteral("제50조제3항")), qPrintable(text)); // names the rule
        QVERIFY(text.contains(at.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    }
    // E-mail is outside the hour rule (시행령 제61조제2항).
    QVERIFY(AdvertisingRule::nightRefusal(at, AdvertisingRule::Channel::Email).isEmpty());
}

void TstAdvertising::emailSubjectAndFooter()
{
    using P = AdvertisingRule::Purpose;
    QCOMPARE(AdvertisingRule::subjectForEmail(QStringLiteral("연말 행사"), P::Advertising), QStringLiteral("(광고)연말 행사"));
    QCOMPARE(AdvertisingRule::subjectForEmail(QStringLiteral("(광고)연말 행사"), P::Advertising),
             QStringLiteral("(광고)연말 행사"));
    QCOMPARE(AdvertisingRule::subjectForEmail(QStringLiteral("예약 안내"), P::Information), QStringLiteral("예약 안내"));
    const QString plain = AdvertisingRule::emailFooter(kShop, false);
    for (const QString &part : {kShop.name, kShop.contact, kShop.optOut, QStringLiteral("무료")})
        QVERIFY2(plain.contains(part), qPrintable(part));
    // In HTML the shop's words are escaped, never markup.
    AdvertisingRule::Shop odd = kShop;
    odd.name = QStringLiteral("<b>탐보</b> & 상점");
    const QString html = AdvertisingRule::emailFooter(odd, true);
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;탐보&lt;/b&gt; &amp; 상점")));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
}

void TstAdvertising::missingShopDetails()
{
    QVERIFY(AdvertisingRule::missingShopDetails(kShop).isEmpty());
    AdvertisingRule::Shop s = kShop;
    s.name = QStringLiteral("  ");
    QVERIFY(AdvertisingRule::missingShopDetails(s).contains(QStringLiteral("상호")));
    s = kShop;
    s.optOut.clear();
    QVERIFY(AdvertisingRule::missingShopDetails(s).contains(QStringLiteral("무료수신거부")));
}

void TstAdvertising::settingsSurviveARestart()
{
    QTemporaryDir dir;
    MessagingSettings::setKeysFile(dir.filePath(QStringLiteral("config/Tamvo/message-keys")));
    MessagingSettings m;
    m.provider = MessagingSettings::Provider::Sens;
    m.senderNumber = QStringLiteral("0212345678");
    m.optOut = QStringLiteral("무료수신거부 080-123-4567");
    m.sensServiceId = QStringLiteral("ncp:sms:kr:100000000001:tamvo");
    m.sensAccessKey = QStringLiteral("AKtamvoTEST0001");
    m.sensSecretKey = QStringLiteral("sk-tamvo-test-secret-0001");
    QString error;
    QVERIFY2(m.save(dir.path(), &error), qPrintable(error));

    const MessagingSettings again = MessagingSettings::load(dir.path());
    QCOMPARE(int(again.provider), int(MessagingSettings::Provider::Sens));
    QCOMPARE(again.senderNumber, m.senderNumber);
    QCOMPARE(again.optOut, m.optOut);
    QCOMPARE(again.sensServiceId, m.sensServiceId);
    QCOMPARE(again.sensAccessKey, m.sensAccessKey);
    QCOMPARE(again.sensSecretKey, m.sensSecretKey);

    // The keys are nowhere in the ini file, nor in Install.ini.
    QFile ini(dir.filePath(QStringLiteral("Tamvo.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY(!text.contains("sk-tamvo") && !text.contains("AKtamvo"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Install.ini"))));
    MessagingSettings::setKeysFile(QString());
}

void TstAdvertising::keysFileOnlyForTheOwner()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/Tamvo/message-keys"));
    MessagingSettings::setKeysFile(path);
    MessagingSettings m;
    m.sensServiceId = QStringLiteral("svc");
    m.sensAccessKey = QStringLiteral("ak");
    m.sensSecretKey = QStringLiteral("first");
    QVERIFY(m.save(dir.path()));
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther |
                        QFile::ExeGroup | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & (owner | others), owner);
    QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()) & others, QFileDevice::Permissions());

    // Changed keys replace the file whole, still for the owner only, with no
    // leftover copy beside it.
    m.sensSecretKey = QStringLiteral("second");
    QVERIFY(m.save(dir.path()));
    QCOMPARE(MessagingSettings::load(dir.path()).sensSecretKey, QStringLiteral("second"));
    QCOMPARE(QFile::permissions(path) & (owner | others), owner);
    QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
    MessagingSettings::setKeysFile(QString());
}

void TstAdvertising::keysFileThatCannotBeWritten()
{
    // Refused with a Korean message, the old keys kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/Tamvo/message-keys"));
    MessagingSettings::setKeysFile(path);
    MessagingSettings m;
    m.sensSecretKey = QStringLiteral("second");
    QVERIFY(m.save(dir.path()));
    QVERIFY(QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
        QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        MessagingSettings::setKeysFile(QString());
        QSKIP("running as a user the folder permissions do not bind (root)");
    }
    m.sensSecretKey = QStringLiteral("third");
    QString error;
    QVERIFY(!m.save(dir.path(), &error));
    QVERIFY(error.contains(QStringLiteral("인증키")));
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(MessagingSettings::load(dir.path()).sensSecretKey, QStringLiteral("second"));
    MessagingSettings::setKeysFile(QString());
}

QTEST_GUILESS_MAIN(TstAdvertising)
#include "tst_advertising.moc"
