// The string scrambler of stored settings: a keyed byte-by-byte transformation
// driven by a 16-bit running key. Scramble puts a random start key in front
// of the text; the update checker decodes its data file with the same
// transformation from a fixed start key.
//
// It hides a text from a casual look and nothing more: anybody with this code
// can reverse it. Passwords are therefore no longer written in this form (see
// uStoredPasswords.h); it is kept so values written that way still read.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qgt::crypt {

// Key update after each byte: k := (k + scrambled byte) * Multiplier + Addend,
// modulo 65536. Values written by one build read only in a build with the same
// two constants; the update checker carries them too.
inline constexpr quint16 Multiplier = 0x9E37; // 40503, odd: every key is reachable
inline constexpr quint16 Addend = 0x7F4A;     // 32586

// Scrambles every byte of `text` starting from key `k`, without a prefix.
QByteArray ScrambleWithKey(const QByteArray &text, quint16 k);
// The inverse of ScrambleWithKey for the same start key.
QByteArray UnscrambleWithKey(const QByteArray &scrambled, quint16 k);

// Two prefix bytes (the random start key, low byte first) followed by the
// scrambled text: always two bytes longer than the text.
QByteArray Scramble(const QByteArray &text);
// Reads the start key from the first two bytes; fewer than three bytes give
// the empty result.
QByteArray Unscramble(const QByteArray &scrambled);

// As above with the start key given, for tests and for tools that must
// produce a reproducible text.
QByteArray ScrambleWithPrefix(const QByteArray &text, quint16 startKey);

} // namespace qgt::crypt
