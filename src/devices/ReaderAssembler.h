#pragma once
#include <QByteArray>
#include <QString>

// The reader buffer of a read-only serial card reader. Every character
// received is appended; when the buffer ends with a carriage return at the
// end of a data event the reading is complete and the whole buffer is the
// reading, so of two swipes that arrive together the number is cut from
// the first. Time plays no part: a pause between characters changes
// nothing. Control bytes other than the carriage return carry no card data
// and are not kept (a reader that ends its records with CR LF still
// completes them). A buffer past `maxRecord` characters is noise, not a
// card: it is emptied and the caller told.
class ReaderAssembler
{
public:
    explicit ReaderAssembler(int maxRecord = 256);
    // The bytes of one data event; the complete reading (the buffer
    // without its last carriage return), or an empty string.
    QString feed(const QByteArray &bytes, int *dropped = nullptr);
    void reset() { m_buffer.clear(); }
    int buffered() const { return int(m_buffer.size()); }
    QByteArray buffer() const { return m_buffer; }

private:
    int m_max;
    QByteArray m_buffer;
};
