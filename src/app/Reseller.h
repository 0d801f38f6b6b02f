#pragma once
#include <QString>

// The reseller's contact details from SaleInfo.ini beside the program,
// with built-in defaults for a missing file or key.
struct Reseller
{
    QString home, email, name, tel;
    static Reseller read(const QString &programDir);
};

// "1.0.0.1"-style version of this build.
QString ProgramVersionText();
