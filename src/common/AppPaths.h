#pragma once
#include <QString>

// Where the program finds its files, handed in by main() (a temporary folder
// in tests). Two folders:
// - the program folder: the files the program keeps and writes (Data, Backup,
//   Tamvo.ini, downloads). Everything "beside the program" is found from here.
// - the install folder: the files shipped with it (Install.ini, pictures).
// Run from a build folder both are the executable's folder. An installed
// program (executable under /usr or /opt, or in a folder the user cannot
// write) keeps its files in the user's data folder (~/.local/share/Tamvo).
class AppPaths
{
public:
    enum class Placement { BesideProgram, UserDataFolder };

    // Decides both folders from the executable's folder.
    static void setUpFromExecutable(const QString &exeDir);
    static Placement placementFor(const QString &exeDir);
    static QString userDataFolder(); // ~/.local/share/Tamvo

    static void setProgramDir(const QString &dir);
    static QString programDir();
    static QString file(const QString &name); // programDir + name

    static void setInstallDir(const QString &dir);
    static QString installDir(); // the program folder unless set apart
    static QString shipped(const QString &name); // installDir + name

    static Placement placement();
    // One line for 기초설정 and the About box.
    static QString placementText();
};
