#include "Minisign.h"

#include <QList>
#include <QRegularExpression>
#include <sodium.h>

namespace {
const auto *u8(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

QByteArray base64(const QByteArray &line)
{
    const auto r = QByteArray::fromBase64Encoding(line.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}
} // namespace

Minisign::PublicKey Minisign::parsePublicKey(const QString &text)
{
    PublicKey k;
    // A .pub file: the key is on the line after the untrusted comment.
    QByteArray line;
    for (const QByteArray &l : text.toLatin1().split('\n'))
        if (!l.trimmed().isEmpty() && !l.trimmed().startsWith("untrusted comment:"))
            line = l.trimmed();
    const QByteArray raw = base64(line);
    if (raw.size() != 42 || !raw.startsWith("Ed"))
        return k;
    k.keyId = raw.mid(2, 8);
    k.key = raw.mid(10, 32);
    return k;
}

Minisign::Signature Minisign::parseSignature(const QByteArray &minisig)
{
    Signature s;
    QList<QByteArray> lines = minisig.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:"))
        return s;
    static const QByteArray tcPrefix = "trusted comment: ";
    if (!lines[2].startsWith(tcPrefix))
        return s;
    const QByteArray sig = base64(lines[1]);
    const QByteArray global = base64(lines[3]);
    if (sig.size() != 74 || global.size() != 64)
        return s;
    s.algorithm = sig.left(2);
    s.keyId = sig.mid(2, 8);
    s.signature = sig.mid(10, 64);
    s.trustedCommentBytes = lines[2].mid(tcPrefix.size());
    s.trustedComment = QString::fromUtf8(s.trustedCommentBytes);
    s.globalSignature = global;
    return s;
}

static QString checkHead(const Minisign::Signature &s, const Minisign::PublicKey &k)
{
    if (!k.isValid())
        return QStringLiteral("서명을 확인할 공개키의 형식이 맞지 않습니다.");
    if (!s.isValid())
        return QStringLiteral("서명 파일(.minisig)의 형식이 맞지 않습니다.");
    if (s.keyId != k.keyId)
        return QStringLiteral("이 프로그램의 키가 아닌 다른 키로 서명된 파일입니다.");
    const QByteArray signed_ = s.signature + s.trustedCommentBytes;
    if (crypto_sign_verify_detached(u8(s.globalSignature), u8(signed_), quint64(signed_.size()), u8(k.key)) != 0)
        return QStringLiteral("서명의 신뢰 설명(trusted comment)이 서명과 맞지 않습니다.");
    return {};
}

QString Minisign::verifyComment(const QByteArray &minisig, const QString &publicKey, QString *trustedComment)
{
    if (sodium_init() < 0)
        return QStringLiteral("암호 라이브러리를 시작할 수 없습니다.");
    const Signature s = parseSignature(minisig);
    const QString e = checkHead(s, parsePublicKey(publicKey));
    if (e.isEmpty() && trustedComment)
        *trustedComment = s.trustedComment;
    return e;
}

QString Minisign::verify(const QByteArray &file, const QByteArray &minisig, const QString &publicKey,
                         QString *trustedComment)
{
    if (sodium_init() < 0)
        return QStringLiteral("암호 라이브러리를 시작할 수 없습니다.");
    const PublicKey k = parsePublicKey(publicKey);
    const Signature s = parseSignature(minisig);
    if (QString e = checkHead(s, k); !e.isEmpty())
        return e;
    if (s.algorithm == "Ed")
        return QStringLiteral("예전 방식(Ed)의 서명은 받지 않습니다. 새 minisign 으로 다시 서명해야 합니다.");
    if (s.algorithm != "ED")
        return QStringLiteral("알 수 없는 서명 방식입니다.");
    unsigned char hash[crypto_generichash_BYTES_MAX];
    static_assert(crypto_generichash_BYTES_MAX == 64, "BLAKE2b-512");
    crypto_generichash(hash, sizeof hash, u8(file), quint64(file.size()), nullptr, 0);
    if (crypto_sign_verify_detached(u8(s.signature), hash, sizeof hash, u8(k.key)) != 0)
        return QStringLiteral("받은 파일이 서명과 맞지 않습니다. 내용이 바뀌었거나 덜 받은 파일입니다.");
    if (trustedComment)
        *trustedComment = s.trustedComment;
    return {};
}

ReleaseStamp ReleaseStamp::parse(const QString &trustedComment)
{
    ReleaseStamp r;
    static const QRegularExpression re(
        QStringLiteral(R"(^file:(\S+) version:([0-9]+(?:\.[0-9]+)*)(?: size:([0-9]+))?$)"));
    const auto m = re.match(trustedComment.trimmed());
    if (!m.hasMatch())
        return r;
    r.file = m.captured(1);
    r.version = m.captured(2);
    if (m.capturedLength(3) > 0) {
        bool ok = false;
        r.size = m.captured(3).toLongLong(&ok);
        if (!ok)
            return {};
    }
    return r;
}

QString ReleaseStamp::text() const
{
    QString t = QStringLiteral("file:%1 version:%2").arg(file, version);
    if (size >= 0)
        t += QStringLiteral(" size:%1").arg(size);
    return t;
}

int ReleaseStamp::compareVersions(const QString &a, const QString &b)
{
    const QStringList x = a.split(QLatin1Char('.')), y = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const qulonglong p = x.value(i).toULongLong(), q = y.value(i).toULongLong();
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}
