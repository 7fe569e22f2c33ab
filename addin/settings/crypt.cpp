/*
 * Scrambles bytes with a 16-bit running key, and unscrambles them again. Each output byte is the
 * input byte XOR the key's high byte. The key then advances from the scrambled byte. Scramble
 * picks a random start key and puts it in front of the result as two bytes, low byte first.
 * Unscramble reads those two bytes back as its start key.
 */
#include "crypt.h"

#include <QRandomGenerator>

namespace qgt::crypt {

namespace {

quint8 highByte(quint16 k) { return quint8(k >> 8); }

// The sum and the product wrap modulo 65536 in quint16, so the same key sequence comes out on
// every platform.
quint16 nextKey(quint16 k, quint8 scrambled) { return quint16((quint16(k + scrambled)) * Multiplier + Addend); }

} // namespace

QByteArray ScrambleWithKey(const QByteArray &text, quint16 k)
{
    QByteArray out(text.size(), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The key advances from the output byte d, not the input byte, so UnscrambleWithKey can
        // rebuild the key sequence from the scrambled bytes alone.
        const quint8 d = quint8(text[i]) ^ highByte(k);
        out[i] = char(d);
        k = nextKey(k, d);
    }
    return out;
}

QByteArray UnscrambleWithKey(const QByteArray &scrambled, quint16 k)
{
    QByteArray out(scrambled.size(), '\0');
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const quint8 d = quint8(scrambled[i]);
        out[i] = char(d ^ highByte(k));
        // Both directions advance the key from the scrambled byte.
        k = nextKey(k, d);
    }
    return out;
}

QByteArray ScrambleWithPrefix(const QByteArray &text, quint16 startKey)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    // Start key 0x0102 gives the prefix bytes 0x02, 0x01.
    out.append(char(startKey & 0xFF));
    out.append(char(startKey >> 8));
    out.append(ScrambleWithKey(text, startKey));
    return out;
}

QByteArray Scramble(const QByteArray &text)
{
    // The start key only makes equal texts look different; the system
    // generator is seeded once per process.
    const quint16 k = quint16(QRandomGenerator::system()->bounded(0x10000));
    return ScrambleWithPrefix(text, k);
}

QByteArray Unscramble(const QByteArray &scrambled)
{
    // ScrambleWithPrefix of the empty text yields exactly two bytes, so this early return still
    // gives back the original empty text.
    if (scrambled.size() < 3)
        return QByteArray();
    const quint16 k = quint16(quint8(scrambled[0]) | (quint16(quint8(scrambled[1])) << 8));
    return UnscrambleWithKey(scrambled.mid(2), k);
}

} // namespace qgt::crypt
