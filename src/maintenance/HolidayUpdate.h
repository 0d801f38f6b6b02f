#pragma once
#include <QByteArray>
#include <QString>

// The holiday update beside the program (holidays.json and its minisign
// signature). Installed only after its signature and version were checked,
// and checked again whenever it is loaded, so a file put there by hand
// changes no holiday.
class HolidayUpdate
{
public:
    static QString fileName(); // "holidays.json"

    // Writes both files (each whole, beside then renamed) and puts the rules
    // in force; an empty text on success, otherwise nothing was changed.
    // The signature must already have been checked for name and version.
    static QString install(const QString &programDir, const QString &publicKey, const QByteArray &file,
                           const QByteArray &minisig);
    // Loads the installed update into the holiday rules; without one, or
    // with one that does not hold, the built-in rules stay. An empty text
    // when nothing is wrong.
    static QString loadInstalled(const QString &programDir, const QString &publicKey);
};
