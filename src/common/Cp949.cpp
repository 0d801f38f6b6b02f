#include "Cp949.h"

#include <iconv.h>
#include <cerrno>

namespace {
QByteArray convert(const char *to, const char *from, const QByteArray &in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *inp = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    char *outp = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r == size_t(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // A character the code page lacks counts as '?', one byte.
                *outp++ = '?';
                --outLeft;
                // Skip one whole UTF-8 sequence (or one byte otherwise).
                unsigned char c = static_cast<unsigned char>(*inp);
                size_t skip = 1;
                if (qstrcmp(from, "UTF-8") == 0) {
                    if (c >= 0xF0) skip = 4;
                    else if (c >= 0xE0) skip = 3;
                    else if (c >= 0xC0) skip = 2;
                }
                skip = qMin(skip, inLeft);
                inp += skip;
                inLeft -= skip;
                continue;
            }
            break;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - int(outLeft));
    return out;
}
} // namespace

QByteArray ToCp949(const QString &s)
{
    if (s.isEmpty())
        return QByteArray();
    return convert("CP949", "UTF-8", s.toUtf8());
}

QString FromCp949(const QByteArray &b)
{
    if (b.isEmpty())
        return QString();
    return QString::fromUtf8(convert("UTF-8", "CP949", b));
}

int Cp949Length(const QString &s)
{
    // Most texts are Latin letters, digits and Hangul syllables, whose sizes
    // are known (every syllable is two bytes in CP949): no converter needed.
    int bytes = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u >= 0xAC00 && u <= 0xD7A3)
            bytes += 2;
        else
            return ToCp949(s).size();
    }
    return bytes;
}

namespace {
// Length in UTF-16 units of the character starting at i (a surrogate pair is one).
int charSize(const QString &s, int i)
{
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

bool fastKnown(char16_t u)
{
    return u < 0x80 || (u >= 0xAC00 && u <= 0xD7A3);
}
} // namespace

QString Cp949Cut(const QString &s, int maxBytes)
{
    int used = 0;
    int i = 0;
    while (i < s.size()) {
        const int n = charSize(s, i);
        const int len = s[i].unicode() < 0x80 ? 1 : ToCp949(s.mid(i, n)).size();
        if (used + len > maxBytes)
            break;
        used += len;
        i += n;
    }
    return s.left(i);
}

QString Cp949Unencodable(const QString &s)
{
    for (int i = 0; i < s.size();) {
        const int n = charSize(s, i);
        if (n == 1 && fastKnown(s[i].unicode())) {
            ++i;
            continue;
        }
        const QString c = s.mid(i, n);
        // The converter writes '?' for what the code page lacks.
        if (c.size() == 1 && (c[0].isSurrogate() || c[0].unicode() == 0xFFFD))
            return c;
        if (ToCp949(c) == QByteArrayLiteral("?"))
            return c;
        i += n;
    }
    return QString();
}

namespace {
// Johab jamo codes by the index of the initial, medial and final sound.
const int kInitial[19] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const int kMedial[21] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
const int kFinal[28] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                        19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
} // namespace

QByteArray ToJohab(const QByteArray &w)
{
    QByteArray out;
    out.reserve(w.size());
    const int n = w.size();
    for (int i = 0; i < n; ++i) {
        const unsigned char lead = static_cast<unsigned char>(w[i]);
        if (lead <= 135 || i + 1 >= n) {
            out += char(lead);
            continue;
        }
        const unsigned char trail = static_cast<unsigned char>(w[i + 1]);
        ++i;
        if (lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE) {
            QByteArray pair;
            pair += char(lead);
            pair += char(trail);
            const QString syl = FromCp949(pair);
            const int code = syl.size() == 1 ? syl[0].unicode() - 0xAC00 : -1;
            if (code >= 0 && code < 11172) {
                const int l = code / (21 * 28), v = (code / 28) % 21, t = code % 28;
                const int j = 0x8000 | (kInitial[l] << 10) | (kMedial[v] << 5) | kFinal[t];
                out += char(j >> 8);
                out += char(j & 0xFF);
                continue;
            }
            out += "  ";
        } else if (lead >= 0xA1 && lead <= 0xAF && trail >= 0xA1) {
            out += char(lead);
            out += char(trail);
        } else {
            out += "  ";
        }
    }
    return out;
}
