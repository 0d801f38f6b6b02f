#include "MailMessage.h"
#include "common/Cp949.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrl>

namespace {
const QByteArray kCrlf = QByteArrayLiteral("\r\n");

bool needsEncoding(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return true;
    return s.contains(QLatin1String("=?"));
}

bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

QByteArray encodeText(const QString &s, const QByteArray &charset)
{
    return charset == "utf-8" ? s.toUtf8() : ToCp949(s);
}

QByteArray boundary()
{
    QByteArray b("----=_TamvoPart_");
    b += QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return b;
}

QByteArray quoted(const QString &s)
{
    QByteArray out("\"");
    for (char c : s.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}
} // namespace

QString MailMessage::checkHeaders(const MailContent &c)
{
    const struct
    {
        const QString &text;
        const char *caption;
    } fields[] = {{c.subject, "메일 제목"}, {c.senderName, "보낸 사람"}, {c.senderAddress, "보낸 메일"}};
    for (const auto &f : fields)
        if (hasControl(f.text))
            return QStringLiteral("%1에 줄바꿈이나 제어 문자를 넣을 수 없습니다.").arg(QString::fromUtf8(f.caption));
    for (const QString &p : c.attachments)
        if (hasControl(QFileInfo(p).fileName()))
            return QStringLiteral("첨부 파일 이름에 줄바꿈이나 제어 문자를 넣을 수 없습니다.\r\r%1").arg(p);
    return QString();
}

QString MailMessage::readAttachments(const QStringList &paths, QList<MailAttachment> &out)
{
    out.clear();
    for (const QString &p : paths) {
        QFile f(p);
        if (!QFileInfo(p).isFile() || !f.open(QIODevice::ReadOnly))
            return QStringLiteral("첨부 파일을 읽을 수 없습니다.\r\r%1").arg(p);
        out.append({QFileInfo(p).fileName(), f.readAll()});
    }
    return QString();
}

QByteArray MailMessage::encodedWords(const QString &text, const QByteArray &charset)
{
    if (!needsEncoding(text))
        return text.toLatin1();
    // Each word stays within 75 characters and never splits a character.
    const QByteArray head = "=?" + charset + "?B?";
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += head + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = encodeText(text.mid(i, len), charset);
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += len;
    }
    flush();
    return out;
}

bool MailMessage::fitsEucKr(const QString &text)
{
    // ASCII and the 2,350 Hangul syllables of KS X 1001 (two bytes, each
    // 0xA1-0xFE). Symbols and Hanja go as UTF-8: readers map a few of them
    // differently.
    for (QChar c : text)
        if (c.unicode() >= 0x80 && (c.unicode() < 0xAC00 || c.unicode() > 0xD7A3))
            return false;
    const QByteArray b = ToCp949(text);
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (quint8(b[i]) < 0x80)
            continue;
        if (i + 1 >= b.size() || quint8(b[i]) < 0xA1 || quint8(b[i]) > 0xFE || quint8(b[i + 1]) < 0xA1 ||
            quint8(b[i + 1]) > 0xFE)
            return false;
        ++i;
    }
    return true;
}

QByteArray MailMessage::base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + kCrlf;
    return out;
}

QByteArray MailMessage::rfc5322Date(const QDateTime &when)
{
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc() / 60;
    const QByteArray zone = QStringLiteral("%1%2%3")
                                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                                .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    return c.toString(when, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")).toLatin1() + zone;
}

MailMessage::MailMessage(const MailContent &content, const QList<MailAttachment> &attachments,
                         const QDateTime &date)
{
    // Labelled euc-kr only when a strict EUC-KR reader gets every character
    // back; CP949's extended syllables (똠, 쀍, 햏 ...) are not EUC-KR.
    const bool fits = fitsEucKr(content.subject) && fitsEucKr(content.body) && fitsEucKr(content.senderName);
    m_charset = fits ? QByteArrayLiteral("euc-kr") : QByteArrayLiteral("utf-8");

    QByteArray from;
    if (!content.senderName.isEmpty())
        from = (needsEncoding(content.senderName) ? encodedWords(content.senderName, m_charset)
                                                  : quoted(content.senderName)) + ' ';
    from += '<' + content.senderAddress.toLatin1() + '>';
    const QByteArray domain = content.senderAddress.section(QLatin1Char('@'), 1).toLatin1();

    m_head += "From: " + from + kCrlf;
    m_head += "Subject: " + encodedWords(content.subject, m_charset) + kCrlf;
    m_head += "Date: " + rfc5322Date(date) + kCrlf;
    m_head += "Message-ID: <%1@" + domain + '>' + kCrlf;
    m_head += "MIME-Version: 1.0" + kCrlf;
    m_head += "X-Priority: 3" + kCrlf;
    m_head += "X-Mailer: Tamvo" + kCrlf; // says which program wrote it

    const QByteArray bodyType = (content.html ? QByteArrayLiteral("text/html") : QByteArrayLiteral("text/plain")) +
                                "; charset=\"" + m_charset + '"';
    QByteArray text = encodeText(content.body, m_charset);
    // Lone line feeds typed in the body become CRLF inside the encoding.
    text.replace("\r\n", "\n").replace('\n', "\r\n");
    const QByteArray textPart = "Content-Type: " + bodyType + kCrlf +
                                "Content-Transfer-Encoding: base64" + kCrlf + kCrlf + base64Lines(text);
    if (attachments.isEmpty()) {
        m_body = textPart;
        return;
    }
    const QByteArray b = boundary();
    m_head += "Content-Type: multipart/mixed; boundary=\"" + b + '"' + kCrlf;
    m_body = kCrlf + "This is a multi-part message in MIME format." + kCrlf + kCrlf;
    m_body += "--" + b + kCrlf + textPart;
    for (const MailAttachment &a : attachments) {
        const QByteArray name = encodedWords(a.fileName, m_charset);
        const QByteArray name2231 = "utf-8''" + QUrl::toPercentEncoding(a.fileName);
        m_body += "--" + b + kCrlf;
        m_body += "Content-Type: application/octet-stream; name=\"" + name + '"' + kCrlf;
        m_body += "Content-Transfer-Encoding: base64" + kCrlf;
        m_body += "Content-Disposition: attachment; filename*=" + name2231 + kCrlf + kCrlf;
        m_body += base64Lines(a.data);
    }
    m_body += "--" + b + "--" + kCrlf;
}

QByteArray MailMessage::forRecipient(const QString &address) const
{
    QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray head = m_head;
    head.replace("<%1@", '<' + id + '@');
    return "To: <" + address.toLatin1() + '>' + kCrlf + head + m_body;
}
