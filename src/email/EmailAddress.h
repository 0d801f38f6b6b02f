#pragma once
#include <QString>

// The address test of the recipient list and the sender: one "@", a local
// part and a domain of ASCII letters, digits, "-", "." and "_", no "..",
// a domain of more than three characters with an inner "." and a top-level
// part of at least two characters.
bool IsValidEmail(const QString &text);
