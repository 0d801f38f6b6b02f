#pragma once

class QLineEdit;

// Keeps a line edit's text within a CP949 byte size (a Hangul syllable
// takes two bytes), so a field never holds more than its column can.
void LimitBytes(QLineEdit *edit, int bytes);
