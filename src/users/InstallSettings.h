#pragma once
#include <QString>

// Settings fixed for an installation, in Install.ini beside the program
// (written by the build from its options, never by the program):
// [Login] InitialPassword = the first master account's password,
//         ScrambleKey     = the key of the reversible scramble.
class InstallSettings
{
public:
    static QString fileName();
    static bool exists();
    static QString initialPassword(); // empty when not set
    static QString scrambleKey();
};
