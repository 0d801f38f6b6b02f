#pragma once
#include <QString>

// Stored passwords are Argon2id hash strings (libsodium crypto_pwhash_str):
// never reversible, salted per password.
QString HashPassword(const QString &plain);
bool VerifyPassword(const QString &plain, const QString &stored);
