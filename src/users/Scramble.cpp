#include "Scramble.h"
#include "common/Cp949.h"

namespace {
unsigned char rotate(unsigned char b, long long n)
{
    // Right by n mod 8; a negative count rotates left.
    int r = int(((n % 8) + 8) % 8);
    if (r == 0)
        return b;
    return static_cast<unsigned char>((b >> r) | (b << (8 - r)));
}
} // namespace

QByteArray ScramblePassword(const QByteArray &text, const QByteArray &key, bool flag)
{
    long long sum = 0;
    for (char c : key)
        sum += static_cast<unsigned char>(c);
    const int dir = flag ? -1 : 1;
    QByteArray out = text;
    int i = 1;
    for (int j = 1; j <= text.size(); ++j) {
        const long long k = key.isEmpty() ? j : static_cast<unsigned char>(key[i - 1]);
        const long long amount = k + sum;
        unsigned char b = static_cast<unsigned char>(text[j - 1]);
        b = (j % 2 == 1) ? rotate(b, -dir * amount) : rotate(b, dir * amount);
        out[j - 1] = char(b);
        ++i;
        if (i > key.size())
            i = 1;
    }
    return out;
}

QByteArray ScramblePassword(const QString &text, const QString &key, bool flag)
{
    return ScramblePassword(ToCp949(text), ToCp949(key), flag);
}
