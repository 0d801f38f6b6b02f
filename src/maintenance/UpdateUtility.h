#pragma once
#include <QByteArray>
#include <QString>

// The update utility tamvoutil.exe beside the program, and its minisign
// signature tamvoutil.exe.minisig. The utility is kept and started only
// while the signature holds against the public key of the installation and
// its trusted comment names this file.
class UpdateUtility
{
public:
    static QString fileName();      // "tamvoutil.exe"
    static QString signatureName(); // "tamvoutil.exe.minisig"

    // The minisign signature against the minisign public key (the base64
    // line). False for any malformed part or another file's signature.
    static bool verify(const QByteArray &file, const QByteArray &signature, const QString &publicKeyBase64);
    // The stored utility is there and its stored signature holds.
    static bool isTrusted(const QString &programDir, const QString &publicKeyBase64);
    // Checks, then writes the signature and the utility through temporary
    // files beside them; an empty text means both were written, otherwise
    // nothing of this download was kept.
    static QString store(const QString &programDir, const QByteArray &file, const QByteArray &signature,
                         const QString &publicKeyBase64);
    // Starts the trusted utility in the program's folder; false when it is
    // not trusted or does not start.
    static bool start(const QString &programDir, const QString &publicKeyBase64);
};

// Writes a whole file through a temporary file beside it, replacing the old
// one only once everything is on disk; an empty text on success.
QString SaveWhole(const QString &path, const QByteArray &data);
