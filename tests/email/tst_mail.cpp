#include "common/Cp949.h"
#include "common/TextUtil.h"
#include "email/MailMessage.h"

#include "AioSmtpd.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTest>

namespace {
// Decodes every RFC 2047 word of a header value back to text.
QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?B\\?([^?]*)\\?="));
    QString out;
    auto it = word.globalMatch(QString::fromLatin1(value));
    while (it.hasNext()) {
        const auto m = it.next();
        const QByteArray bytes = QByteArray::fromBase64(m.captured(2).toLatin1());
        out += m.captured(1) == QLatin1String("utf-8") ? QString::fromUtf8(bytes) : FromCp949(bytes);
    }
    return out;
}

QByteArray header(const QByteArray &message, const QByteArray &name)
{
    const qsizetype end = message.indexOf("\r\n\r\n");
    QByteArray value;
    bool in = false;
    for (const QByteArray &line : message.left(end).split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (in && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += l;
            continue;
        }
        in = l.toLower().startsWith(name.toLower() + ':');
        if (in)
            value = l.mid(name.size() + 1).trimmed();
        else if (!value.isEmpty())
            break;
    }
    return value;
}
} // namespace

class TstMail : public QObject
{
    Q_OBJECT
private slots:
    void address_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "kim.cs_1-a@shop.co.kr" << true;
        QTest::newRow("no at") << "kim.shop.co.kr" << false;
        QTest::newRow("two dots in local") << "kim..cs@shop.co.kr" << false;
        QTest::newRow("two dots in domain") << "kim@shop..kr" << false;
        QTest::newRow("one-letter top level") << "kim@shop.k" << false;
        QTest::newRow("empty local part") << "@shop.co.kr" << false;
        QTest::newRow("one-letter name before the dot") << "kim@a.kr" << true;
        QTest::newRow("domain of four") << "kim@ab.kr" << true;
        QTest::newRow("no dot in domain") << "kim@localhost" << false;
        QTest::newRow("domain starts with dot") << "kim@.shop.kr" << false;
        QTest::newRow("domain ends with dot") << "kim@shop.kr." << false;
        QTest::newRow("second at") << "kim@shop@x.kr" << false;
        QTest::newRow("hangul") << "김@shop.co.kr" << false;
        QTest::newRow("plus sign") << "kim+a@shop.co.kr" << false;
        QTest::newRow("blank") << "kim @shop.co.kr" << false;
        QTest::newRow("line break") << "kim@shop.co.kr\r\nBcc: x@y.com" << false;
    }
    void address()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(text), valid);
    }

    void headersRefuseLineBreaks_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("subject") << 0 << "메일 제목";
        QTest::newRow("sender name") << 1 << "보낸 사람";
        QTest::newRow("sender address") << 2 << "보낸 메일";
    }
    void headersRefuseLineBreaks()
    {
        QFETCH(int, field);
        QFETCH(QString, caption);
        for (const char *bad : {"a\r\nBcc: x@y.com", "a\nb", "a\rb"}) {
            MailContent c{QStringLiteral("제목"), QStringLiteral("본문"), true, QStringLiteral("가게"),
                          QStringLiteral("shop@shop.co.kr"), {}};
            QString *f[] = {&c.subject, &c.senderName, &c.senderAddress};
            *f[field] = QString::fromUtf8(bad);
            const QString e = MailMessage::checkHeaders(c);
            QVERIFY2(e.startsWith(caption), qPrintable(e));
        }
        MailContent ok{QStringLiteral("제목"), QStringLiteral("줄\r\n바꿈은 본문에서 됩니다"), true,
                       QStringLiteral("가게"), QStringLiteral("shop@shop.co.kr"), {}};
        QCOMPARE(MailMessage::checkHeaders(ok), QString());
    }

    // Long Korean subjects fold into words of at most 75 characters that
    // never split a character and decode back to the typed text.
    void encodedWordsFoldAndDecode()
    {
        const QString subject = QStringLiteral("봄맞이 감사 세일 안내 - 회원님께만 드리는 특별 할인 쿠폰과 사은품 소식입니다 똠방각하");
        for (const QByteArray charset : {QByteArray("euc-kr"), QByteArray("utf-8")}) {
            const QByteArray words = MailMessage::encodedWords(subject, charset);
            for (const QByteArray &line : words.split('\n')) {
                QVERIFY2(line.trimmed().size() <= 75, line.constData());
                QVERIFY(line.trimmed().startsWith("=?" + charset + "?B?"));
            }
            QCOMPARE(decodeWords(words), subject);
        }
        QCOMPARE(MailMessage::encodedWords(QStringLiteral("Spring sale"), "euc-kr"), QByteArray("Spring sale"));
    }

    void messageForOneRecipient()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("행사 안내.pdf"));
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes += char(i * 7);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();

        MailContent c{QStringLiteral("봄 세일"), QStringLiteral("<b>안녕하세요</b>\n회원님"), true,
                      QStringLiteral("탐보 상회"), QStringLiteral("shop@shop.co.kr"), {path}};
        QList<MailAttachment> files;
        QCOMPARE(MailMessage::readAttachments(c.attachments, files), QString());
        MailMessage m(c, files, QDateTime(QDate(2004, 3, 7), QTime(18, 0), QTimeZone(9 * 3600)));
        const QByteArray msg = m.forRecipient(QStringLiteral("kim@mail.co.kr"));

        QCOMPARE(m.charset(), QByteArray("euc-kr"));
        QCOMPARE(header(msg, "To"), QByteArray("<kim@mail.co.kr>"));
        QCOMPARE(msg.count("\nTo:") + msg.startsWith("To:"), 1);
        QCOMPARE(decodeWords(header(msg, "Subject")), c.subject);
        QVERIFY(header(msg, "From").endsWith("<shop@shop.co.kr>"));
        QCOMPARE(decodeWords(header(msg, "From")), c.senderName);
        QCOMPARE(header(msg, "Date"), QByteArray("Sun, 7 Mar 2004 18:00:00 +0900"));
        QCOMPARE(header(msg, "X-Mailer"), QByteArray("Tamvo"));
        QVERIFY(!msg.contains("Disposition-Notification-To"));
        QVERIFY(header(msg, "Content-Type").startsWith("multipart/mixed"));
        QVERIFY(!msg.contains("\n.\r\n"));
        // Every line of the message ends in CRLF and fits the 998 limit.
        for (const QByteArray &line : msg.split('\n').mid(0, msg.count('\n')))
            QVERIFY(line.endsWith('\r') && line.size() < 998);

        // The body part decodes to the typed text in CP949 with CRLF line ends.
        const qsizetype html = msg.indexOf("Content-Type: text/html; charset=\"euc-kr\"");
        QVERIFY(html > 0);
        const qsizetype b0 = msg.indexOf("\r\n\r\n", html) + 4;
        const QByteArray b64 = msg.mid(b0, msg.indexOf("--", b0) - b0);
        QCOMPARE(FromCp949(QByteArray::fromBase64(b64)), QStringLiteral("<b>안녕하세요</b>\r\n회원님"));
        // The attachment comes back byte for byte under its name.
        const qsizetype att = msg.indexOf("Content-Disposition: attachment;");
        QVERIFY(att > 0);
        QVERIFY(msg.mid(att, 200).contains("filename*=utf-8''%ED%96%89%EC%82%AC%20%EC%95%88%EB%82%B4.pdf"));
        const qsizetype a0 = msg.indexOf("\r\n\r\n", att) + 4;
        QCOMPARE(QByteArray::fromBase64(msg.mid(a0, msg.indexOf("--", a0) - a0)), bytes);

        // Two recipients get two different Message-IDs.
        QVERIFY(header(m.forRecipient(QStringLiteral("a@mail.co.kr")), "Message-ID") !=
                header(m.forRecipient(QStringLiteral("b@mail.co.kr")), "Message-ID"));
    }

    // A text EUC-KR cannot hold goes out as UTF-8 instead of question marks.
    void textOutsideTheCodePageUsesUtf8()
    {
        MailContent c{QStringLiteral("감사 🎁"), QStringLiteral("plain"), false, QStringLiteral("가게"),
                      QStringLiteral("shop@shop.co.kr"), {}};
        MailMessage m(c, {}, QDateTime(QDate(2004, 3, 7), QTime(18, 0)));
        const QByteArray msg = m.forRecipient(QStringLiteral("kim@mail.co.kr"));
        QCOMPARE(m.charset(), QByteArray("utf-8"));
        QCOMPARE(decodeWords(header(msg, "Subject")), c.subject);
        QVERIFY(header(msg, "Content-Type").startsWith("text/plain; charset=\"utf-8\""));
    }

    // A strict reader (Python's email package, each text decoded with the
    // charset it declares, errors="strict") gets subject and body back
    // exactly: all 8,822 CP949 extended syllables (not EUC-KR) go as UTF-8,
    // the 2,350 of KS X 1001 may go as euc-kr.
    void strictReaderGetsTheTextBack_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QByteArray>("charset");
        QString extended, wansung;
        for (char16_t u = 0xAC00; u <= 0xD7A3; ++u) {
            const QString c(QChar{u});
            (MailMessage::fitsEucKr(c) ? wansung : extended) += c;
        }
        QCOMPARE(extended.size(), 8822);
        QCOMPARE(wansung.size(), 2350);
        QTest::newRow("extended syllables") << extended << QStringLiteral("똠방각하 쀍 햏\n") + extended << true
                                            << QByteArray("utf-8");
        QTest::newRow("one extended syllable") << QStringLiteral("감사 세일") << QStringLiteral("안녕하세요 햏") << false
                                               << QByteArray("utf-8");
        QTest::newRow("KS X 1001 syllables") << wansung.left(600) << wansung + QStringLiteral("\nline 2") << false
                                             << QByteArray("euc-kr");
        QTest::newRow("symbols and emoji") << QStringLiteral("※ 감사 🎁 ①") << QStringLiteral("漢字 ㈜탐보") << true
                                           << QByteArray("utf-8");
    }
    void strictReaderGetsTheTextBack()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(bool, html);
        QFETCH(QByteArray, charset);
        MailContent c{subject, body, html, QStringLiteral("탐보 상회"), QStringLiteral("shop@shop.co.kr"), {}};
        MailMessage m(c, {}, QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone(9 * 3600)));
        QCOMPARE(m.charset(), charset);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mail.eml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m.forRecipient(QStringLiteral("kim@mail.co.kr")));
        f.close();
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {AioSmtpdScript(QStringLiteral("strict_read.py")), path});
        QVERIFY(py.waitForFinished(120000));
        const QByteArray out = py.readAllStandardOutput();
        const QJsonObject r = QJsonDocument::fromJson(out).object();
        QVERIFY2(!r.contains(QStringLiteral("error")) && !r.isEmpty(), out.constData());
        QCOMPARE(r.value(QStringLiteral("charset")).toString().toLatin1(), charset);
        QCOMPARE(r.value(QStringLiteral("subject")).toString(), subject);
        QString expected = body;
        expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(r.value(QStringLiteral("body")).toString(), expected);
    }

    void unreadableAttachmentIsNamed()
    {
        QList<MailAttachment> files;
        const QString e = MailMessage::readAttachments({QStringLiteral("/nonexistent/x.pdf")}, files);
        QVERIFY(e.startsWith(QStringLiteral("첨부 파일을 읽을 수 없습니다.")));
        QVERIFY(e.contains(QStringLiteral("/nonexistent/x.pdf")));
    }
};

QTEST_GUILESS_MAIN(TstMail)
#include "tst_mail.moc"
