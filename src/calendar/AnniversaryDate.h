#pragma once
#include <QString>
#include <optional>

// This year's solar date ("yyyy-MM-dd") of a birthday or anniversary entered
// as a date text in the calendar kind "양" (solar) or "음" (lunar). Nothing
// when the text is not a date, the kind is neither, or the lunar month does
// not exist. A lunar anniversary always converts as the ordinary month of
// its number, never the leap month, whatever day today is; the rule itself
// is TSolarLunar::AnniversaryInYear. Customer entry, the staff register and
// the yearly roll-over all go through here.
std::optional<QString> AnniversaryThisYear(const QString &dateText, const QString &kind, int year);
// The same for the year of the shared clock's today.
std::optional<QString> AnniversaryThisYear(const QString &dateText, const QString &kind);
