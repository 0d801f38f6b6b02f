#pragma once
#include <QByteArray>
#include <QString>

// Field sizes and message lengths count bytes of the Korean code page CP949.
QByteArray ToCp949(const QString &s);
QString FromCp949(const QByteArray &b);
int Cp949Length(const QString &s);
// The longest prefix of s that fits in maxBytes without splitting a character.
QString Cp949Cut(const QString &s, int maxBytes);
// The first character CP949 cannot hold (emoji, Hanja outside the code
// page, accented letters), empty when every character fits.
QString Cp949Unencodable(const QString &s);
// CP949 bytes to Johab bytes for the card devices' print lines, equal to
// glibc iconv's JOHAB character for character; the byte count is kept.
QByteArray ToJohab(const QByteArray &cp949);
QByteArray ToJohab(const QString &s);
