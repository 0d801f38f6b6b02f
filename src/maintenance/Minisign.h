#pragma once
#include <QByteArray>
#include <QString>

// minisign signatures, checked with libsodium (Ed25519).
//
// A public key is the base64 line minisign prints ("RW..."): "Ed", an 8-byte
// key id and the 32-byte key. A .minisig file has four lines: an untrusted
// comment, base64 of algorithm ("ED": the BLAKE2b-512 of the file is
// signed; "Ed": the file itself, the legacy form), key id and signature, the
// trusted comment, and base64 of the global signature over signature ||
// trusted comment, which makes the trusted comment as binding as the file.
class Minisign
{
public:
    struct PublicKey
    {
        QByteArray keyId; // 8 bytes
        QByteArray key;   // 32 bytes
        bool isValid() const { return keyId.size() == 8 && key.size() == 32; }
    };
    // The base64 line, or the text of a minisign.pub file.
    static PublicKey parsePublicKey(const QString &text);

    struct Signature
    {
        QByteArray algorithm; // "ED" or "Ed"
        QByteArray keyId;
        QByteArray signature;
        QString trustedComment;
        QByteArray trustedCommentBytes;
        QByteArray globalSignature;
        bool isValid() const { return keyId.size() == 8 && signature.size() == 64 && globalSignature.size() == 64; }
    };
    static Signature parseSignature(const QByteArray &minisig);

    // Checks the key id, the global signature and then the file. Legacy
    // "Ed" signatures are refused: current minisign signs prehashed. An
    // empty text means the file is the signer's; otherwise why not, in Korean.
    static QString verify(const QByteArray &file, const QByteArray &minisig, const QString &publicKey,
                          QString *trustedComment = nullptr);
    // Only the signature's own part: key id and global signature. For a
    // stored signature whose trusted comment names an installed version.
    static QString verifyComment(const QByteArray &minisig, const QString &publicKey, QString *trustedComment);
};

// What a release's trusted comment says of its file:
// "file:<name> version:<version> size:<bytes>" (size optional). Written by
// scripts/publish-release.sh; read back so a file cannot be passed off as
// another or as a newer one.
struct ReleaseStamp
{
    QString file;
    QString version;
    qint64 size = -1;
    bool isValid() const { return !file.isEmpty() && !version.isEmpty(); }

    static ReleaseStamp parse(const QString &trustedComment);
    QString text() const;
    // Dotted numbers compared number by number ("1.10" > "1.9"); -1, 0, 1.
    static int compareVersions(const QString &a, const QString &b);
};
