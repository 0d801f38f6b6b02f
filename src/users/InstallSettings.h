#pragma once
#include <QString>

// Settings fixed for an installation, in Install.ini beside the program
// (written by the build from its options, never by the program):
// [Login] InitialPassword = the first master account's password,
//         ScrambleKey     = the key of the reversible scramble.
// [Download] Server    = scheme and host of the download server (https),
//            PublicKey = base64 Ed25519 key the update utility is signed with.
class InstallSettings
{
public:
    static QString fileName();
    static bool exists();
    static QString initialPassword(); // empty when not set
    static QString scrambleKey();
    static QString downloadServer();
    static QString updatePublicKey(); // empty: no utility can be trusted
    static QString downloadCaFile();  // extra trusted certificates (PEM) of the download server
};
