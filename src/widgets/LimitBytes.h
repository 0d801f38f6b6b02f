#pragma once
#include <QString>

class QLineEdit;

// Keeps a line edit's text within a CP949 byte size (a Hangul syllable
// takes two bytes), so a field never holds more than its column can. A
// character the code page cannot hold (emoji, rare Hanja, accented letters)
// is refused as it arrives, with a message naming the field by its caption;
// the text goes back to what it was.
void LimitBytes(QLineEdit *edit, int bytes, const QString &caption = QString());
