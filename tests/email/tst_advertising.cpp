#include "SmtpPeer.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "common/MessagingSettings.h"
#include "email/TFrmEmail.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A header or body text in whichever charset the message declares.
QString decoded(const QByteArray &bytes, const QByteArray &charset)
{
    return charset.toLower() == "utf-8" ? QString::fromUtf8(bytes) : FromCp949(bytes);
}

// The Subject header with its RFC 2047 encoded words decoded.
QString subjectOf(const QByteArray &data)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?[Bb]\\?([^?]*)\\?="));
    const int at = data.indexOf("\nSubject:");
    QByteArray header = data.mid(at + 9, data.indexOf("\r\n", at + 1) - at - 9);
    for (int next = data.indexOf("\r\n", at + 1); data.mid(next + 2, 1) == " "; next = data.indexOf("\r\n", next + 2))
        header += data.mid(next + 2, data.indexOf("\r\n", next + 2) - next - 2);
    QString out;
    auto it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const auto m = it.next();
        out += decoded(QByteArray::fromBase64(m.captured(2).toLatin1()), m.captured(1).toLatin1());
    }
    return out;
}

// The text body (base64 after the first blank line).
QString bodyOf(const QByteArray &data)
{
    const int blank = data.indexOf("\r\n\r\n");
    static const QRegularExpression cs(QStringLiteral("charset=\"?([A-Za-z0-9-]+)"));
    const QString head = QString::fromLatin1(data.left(blank));
    const QByteArray charset = cs.match(head).captured(1).toLatin1();
    QByteArray b64 = data.mid(blank + 4);
    b64 = b64.left(b64.indexOf("\r\n.\r\n") < 0 ? b64.size() : b64.indexOf("\r\n.\r\n"));
    return decoded(QByteArray::fromBase64(b64.simplified().replace(' ', "")), charset);
}
} // namespace

// The e-mail screen's part of the advertising rule (정보통신망법 제50조):
// the subject's "(광고)", the footer, and the consent filter.
class TstAdvertising : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void advertisingMailGoesOnlyWithConsent()
    {
        TestEnv env;
        MessagingSettings::setKeysFile(m_dir.filePath(QStringLiteral("keys")));
        MessagingSettings m;
        m.optOut = QStringLiteral("무료수신거부 080-123-4567");
        QVERIFY(m.save(env.programDir()));
        // Allowed, refused, blank with a sale a month ago, blank never bought.
        const struct
        {
            const char *gono, *dmyn;
            bool recentSale;
        } people[] = {{"00001", "허용", false}, {"00002", "거부", true}, {"00003", "", true}, {"00004", "", false}};
        for (const auto &p : people) {
            env.addCustomer({{"Gono", p.gono}, {"gName", QStringLiteral("회원%1").arg(p.gono)},
                             {"Email", QStringLiteral("m%1@mail.co.kr").arg(p.gono)}, {"Dmyn", QString::fromUtf8(p.dmyn)}});
            if (p.recentSale)
                env.db().insert(QStringLiteral("Pay"), {{"Gono", p.gono}, {"Gjong", QStringLiteral("판매")}, {"SalesCode", QStringLiteral("S%1").arg(p.gono)},
                                                        {"GDate", Clock::today().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"))}});
        }
        env.dm()->DmQuery->open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Email\" FROM \"Gomast\" ORDER BY \"Gono\""));

        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        TamvoIni(env.programDir()).writeString(IniKeys::Smtp, QStringLiteral("CaFile"), peer.caFile());
        TFrmEmail f;
        f.show();
        QCOMPARE(f.cbPurpose->currentText(), QStringLiteral("광고"));
        f.edSmtp->setText(QStringLiteral("127.0.0.1"));
        f.spPort->setValue(peer.serverPort());
        f.edUser->setText(QStringLiteral("shop"));
        f.edPassword->setText(QStringLiteral("pw"));
        f.edSenderName->setText(QStringLiteral("탐보 상회"));
        f.edSenderMail->setText(QStringLiteral("shop@shop.co.kr"));
        f.edSubject->setText(QStringLiteral("봄 세일"));
        f.cbFormat->setCurrentIndex(1); // plain text
        f.mmBody->setPlainText(QStringLiteral("전 품목 10% 할인"));
        f.btnRead->click();
        QCOMPARE(f.lbLeftOut->text(), QStringLiteral("광고 제외 2명 (수신 동의 없음 1명, 수신 거부 1명)"));

        // Without the shop's name the law's marking cannot be made: refused.
        f.btnSend->click();
        QVERIFY(env.prompt()->lastText().contains(QStringLiteral("가게의 이름")));
        QVERIFY(peer.sessions.isEmpty());
        env.db().update(QStringLiteral("User"), {{QStringLiteral("Sangho"), QStringLiteral("탐보상점")},
                                                 {QStringLiteral("Tel"), QStringLiteral("02-555-1234")}},
                        QStringLiteral("1 = 1")); // the one shop row
        f.cbPurpose->setCurrentIndex(1);
        f.cbPurpose->setCurrentIndex(0);
        QVERIFY(f.lbAdPreview->text().contains(QStringLiteral("(광고)봄 세일")));

        // Night is no bar for e-mail (시행령 제61조제2항).
        Clock::setFixed(QDateTime(Clock::today(), QTime(22, 0)));
        f.btnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.btnSend->isEnabled(), 30000);
        Clock::clearFixed();
        QCOMPARE(peer.delivered().size(), 2);
        QStringList to;
        for (const SmtpPeer::Session *s : peer.delivered()) {
            to << s->rcpts;
            QCOMPARE(subjectOf(s->data), QStringLiteral("(광고)봄 세일"));
            const QString body = bodyOf(s->data);
            QVERIFY2(body.startsWith(QStringLiteral("전 품목 10% 할인")), qPrintable(body));
            QVERIFY2(body.contains(QStringLiteral("보낸 곳: 탐보상점 (연락처 02-555-1234)")), qPrintable(body));
            QVERIFY2(body.contains(QStringLiteral("무료수신거부 080-123-4567")), qPrintable(body));
        }
        to.sort();
        QCOMPARE(to, (QStringList{QStringLiteral("m00001@mail.co.kr"), QStringLiteral("m00003@mail.co.kr")}));
        MessagingSettings::setKeysFile(QString());
    }

    void informationGoesAsWritten()
    {
        TestEnv env;
        env.addCustomer({{"Gono", "00001"}, {"gName", QStringLiteral("회원")}, {"Email", QStringLiteral("m1@mail.co.kr")}});
        env.dm()->DmQuery->open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Email\" FROM \"Gomast\""));
        SmtpPeer peer(m_dir.path());
        QVERIFY(peer.listenLocal());
        TamvoIni(env.programDir()).writeString(IniKeys::Smtp, QStringLiteral("CaFile"), peer.caFile());
        TFrmEmail f;
        f.show();
        f.cbPurpose->setCurrentIndex(1);
        f.edSmtp->setText(QStringLiteral("127.0.0.1"));
        f.spPort->setValue(peer.serverPort());
        f.edUser->setText(QStringLiteral("shop"));
        f.edPassword->setText(QStringLiteral("pw"));
        f.edSenderName->setText(QStringLiteral("탐보 상회"));
        f.edSenderMail->setText(QStringLiteral("shop@shop.co.kr"));
        f.edSubject->setText(QStringLiteral("예약 안내"));
        f.cbFormat->setCurrentIndex(1);
        f.mmBody->setPlainText(QStringLiteral("내일 3시 예약입니다"));
        f.btnRead->click();
        QVERIFY(f.lbLeftOut->text().isEmpty());
        f.btnSend->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.btnSend->isEnabled(), 30000);
        QCOMPARE(peer.delivered().size(), 1);
        QCOMPARE(subjectOf(peer.delivered().first()->data), QStringLiteral("예약 안내"));
        QCOMPARE(bodyOf(peer.delivered().first()->data).trimmed(), QStringLiteral("내일 3시 예약입니다"));
    }
};

QTEST_MAIN(TstAdvertising)
#include "tst_advertising.moc"
