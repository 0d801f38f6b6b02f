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

bool isCp949Trail(unsigned char b)
{
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// One converter pair for a whole line.
class JohabEncoder
{
public:
    JohabEncoder()
        : m_decode(iconv_open("UTF-32LE", "CP949"))
        , m_encode(iconv_open("JOHAB", "UTF-32LE"))
    {
    }
    ~JohabEncoder()
    {
        if (m_decode != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_decode);
        if (m_encode != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_encode);
    }
    JohabEncoder(const JohabEncoder &) = delete;
    JohabEncoder &operator=(const JohabEncoder &) = delete;

    // The code point of one two-byte CP949 character; 0 when it has none.
    char32_t decode(unsigned char lead, unsigned char trail)
    {
        char in[2] = {char(lead), char(trail)};
        char32_t out = 0;
        if (!run(m_decode, in, 2, reinterpret_cast<char *>(&out), sizeof out))
            return 0;
        return out;
    }
    // The Johab bytes of one character; empty when Johab lacks it.
    QByteArray encode(char32_t u)
    {
        if (u >= 0xAC00 && u <= 0xD7A3) {
            // Syllables are composed from their sounds: no table needed.
            const int code = int(u - 0xAC00);
            const int l = code / (21 * 28), v = (code / 28) % 21, t = code % 28;
            const int j = 0x8000 | (kInitial[l] << 10) | (kMedial[v] << 5) | kFinal[t];
            QByteArray r(2, '\0');
            r[0] = char(j >> 8);
            r[1] = char(j & 0xFF);
            return r;
        }
        char out[8];
        char *in = reinterpret_cast<char *>(&u);
        size_t outLeft = sizeof out;
        char *outp = out;
        size_t inLeft = sizeof u;
        if (m_encode == reinterpret_cast<iconv_t>(-1))
            return QByteArray();
        iconv(m_encode, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_encode, &in, &inLeft, &outp, &outLeft) == size_t(-1))
            return QByteArray();
        return QByteArray(out, int(sizeof out - outLeft));
    }

private:
    static bool run(iconv_t cd, char *in, size_t inLen, char *out, size_t outLen)
    {
        if (cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return iconv(cd, &in, &inLen, &out, &outLen) != size_t(-1) && inLen == 0;
    }
    iconv_t m_decode;
    iconv_t m_encode;
};
} // namespace

QByteArray ToJohab(const QByteArray &w)
{
    // Every CP949 character is taken whole (lead bytes 0x81-0xFE with their
    // trail byte), so extended syllables convert and the line keeps step.
    // Single bytes pass unchanged; Hanja, a character Johab lacks, or a
    // broken pair becomes as many spaces as it had bytes, so columns stay put.
    JohabEncoder enc;
    QByteArray out;
    out.reserve(w.size());
    const int n = w.size();
    for (int i = 0; i < n; ++i) {
        const unsigned char lead = static_cast<unsigned char>(w[i]);
        if (lead < 0x81 || lead == 0xFF) {
            out += lead < 0x80 ? char(lead) : ' ';
            continue;
        }
        if (i + 1 >= n || !isCp949Trail(static_cast<unsigned char>(w[i + 1]))) {
            out += ' ';
            continue;
        }
        const unsigned char trail = static_cast<unsigned char>(w[i + 1]);
        ++i;
        if (lead >= 0xCA && lead <= 0xFD && trail >= 0xA1) {
            out += "  "; // Hanja: the devices print no Hanja
            continue;
        }
        const char32_t u = enc.decode(lead, trail);
        const QByteArray j = u ? enc.encode(u) : QByteArray();
        out += j.size() == 2 ? j : QByteArray("  ");
    }
    return out;
}

QByteArray ToJohab(const QString &s)
{
    return ToJohab(ToCp949(s));
}
