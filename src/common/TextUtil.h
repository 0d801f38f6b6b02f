#pragma once
#include <QDate>
#include <QString>

// Text helpers shared by every screen. Positions count characters, not bytes.
QString LeftStr(const QString &s, int n);
QString RightStr(const QString &s, int n);
// 1-based start; start is clamped into the text, the piece is empty when it
// would run past the end.
QString MidStr(const QString &s, int start, int count);
QString RemoveText(const QString &s, const QString &piece);
bool IsNumber(const QString &s);
bool IsValidDateText(const QString &s);
QDate ParseDateText(const QString &s); // YYYY-MM-DD, blanks ignored; invalid date when not one
bool IsValidEmail(const QString &s);

// "일" .. "토", Sunday to Saturday.
QString WeekdayName(const QDate &d);
QString DateText(const QDate &d);  // 2004-03-07
QString MonthText(const QDate &d); // 2004-03
QString TimeText(const QTime &t);  // hh:mm

// Number formats of the screens: ",0;-,0" money, ",0.0" rates,
// "###,##0;-###,##0" query results.
QString FormatNumber(double v, const QString &format);
QString FormatMoney(double v);
QString FormatRate(double v);
// Reads a number typed by a user, thousands separators allowed.
bool ParseNumber(const QString &text, double *out);
