#include "Reseller.h"
#include "common/IniFile.h"

#include <QDir>

#ifndef TAMVO_VERSION
#define TAMVO_VERSION ""
#endif

Reseller Reseller::read(const QString &programDir)
{
    const Reseller def{QStringLiteral("https://www.tamvo.kr"), QStringLiteral("help@tamvo.kr"),
                       QStringLiteral("Tamvo 고객지원"), QStringLiteral("1588-0000")};
    IniFile ini(QDir(programDir).filePath(QStringLiteral("SaleInfo.ini")));
    if (!ini.exists())
        return def;
    const QString s = QStringLiteral("SalesInfo");
    return Reseller{ini.readString(s, QStringLiteral("Home"), def.home), ini.readString(s, QStringLiteral("Email"), def.email),
                    ini.readString(s, QStringLiteral("Name"), def.name), ini.readString(s, QStringLiteral("Tel"), def.tel)};
}

QString ProgramVersionText()
{
    return QStringLiteral(TAMVO_VERSION);
}
