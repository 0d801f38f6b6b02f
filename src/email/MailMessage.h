#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the shop sends: the same subject, body and attachments to every
// recipient, one recipient per message.
struct MailContent
{
    QString subject;
    QString body;
    bool html = true;
    QString senderName;
    QString senderAddress;
    QStringList attachments; // file paths
};

struct MailAttachment
{
    QString fileName;
    QByteArray data;
};

// Builds the RFC 5322 message: texts in "euc-kr" when every character is
// in KS X 1001's Hangul or ASCII, otherwise in UTF-8 (the charset declared
// either way), headers as RFC 2047 encoded words, bodies and attachments in
// base64.
class MailMessage
{
public:
    // A Korean message naming the first field that would break the headers
    // (a line break or other control character), or empty.
    static QString checkHeaders(const MailContent &content);
    // Reads every attachment; a Korean message naming the first file that
    // cannot be read, or empty.
    static QString readAttachments(const QStringList &paths, QList<MailAttachment> &out);

    // Everything but the To line, built once per send.
    MailMessage(const MailContent &content, const QList<MailAttachment> &attachments, const QDateTime &date);
    // The whole message for one recipient.
    QByteArray forRecipient(const QString &address) const;
    QByteArray charset() const { return m_charset; }

    // Pieces, public for their tests.
    static QByteArray encodedWords(const QString &text, const QByteArray &charset);
    static QByteArray base64Lines(const QByteArray &data);
    static QByteArray rfc5322Date(const QDateTime &when);
    // True when every character is ASCII or a Hangul syllable of KS X 1001.
    static bool fitsEucKr(const QString &text);

private:
    QByteArray m_charset;
    QByteArray m_head;  // headers after To
    QByteArray m_body;  // blank line and body
};
