#pragma once
#include <QStringList>

class IniFile;

// The card issuers the payment boxes offer: those of today, then the
// shop's own additions kept in Tamvo.ini. Stored rows keep whatever name
// they were posted with (an old "LG" or "외환" stays as it was).
namespace CardCompanies {
QStringList today();
QStringList offered(const IniFile &ini);
// Adds a name that is not offered yet to the shop's list.
void remember(IniFile &ini, const QString &name);
} // namespace CardCompanies
