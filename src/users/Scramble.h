#pragma once
#include <QByteArray>
#include <QString>

// The reversible byte scramble of passwords (kept for the card terminals'
// and older data's sake). Rotates each CP949 byte by the key; the flag true
// scrambles, false undoes it. Stored passwords are Argon2id hashes instead.
QByteArray ScramblePassword(const QByteArray &text, const QByteArray &key, bool flag);
QByteArray ScramblePassword(const QString &text, const QString &key, bool flag);
