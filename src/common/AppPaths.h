#pragma once
#include <QString>

// The program's folder, handed in by main() (a temporary folder in tests).
// Everything "beside the program" is found from here.
class AppPaths
{
public:
    static void setProgramDir(const QString &dir);
    static QString programDir();
    static QString file(const QString &name); // programDir + name
};
