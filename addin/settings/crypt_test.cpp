/*
 * Checks the scrambler's round trip, prefix layout, short-input handling and random start keys. A
 * fixed two-byte case pins the key update, so values already stored keep reading back.
 */
#include "settings/crypt.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qgt::crypt;

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

TEST(Scrambler, ScrambledTextIsTwoLongerAndUnscramblesBackForEveryStartKey)
{
    const QByteArray texts[] = {QByteArray(), QByteArray("a"), QByteArray("secret"),
                                QByteArray("P\xE4sswort mit Umlaut"), allBytes()};
    // These keys sit at the byte boundaries and the extremes, so both prefix bytes and the
    // high-byte XOR are exercised.
    const quint16 keys[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0xFFFF, 0x1234};
    for (const QByteArray &text : texts) {
        for (quint16 k : keys) {
            const QByteArray scrambled = ScrambleWithPrefix(text, k);
            EXPECT_EQ(scrambled.size(), text.size() + 2);
            EXPECT_EQ(Unscramble(scrambled), text) << "start key " << k;
        }
        const QByteArray randomlyKeyed = Scramble(text);
        EXPECT_EQ(randomlyKeyed.size(), text.size() + 2);
        EXPECT_EQ(Unscramble(randomlyKeyed), text);
    }
}

TEST(Scrambler, StartKeyIsStoredLowByteFirstAndDrivesTheKeyUpdate)
{
    // Pins the multiplier and addend: the update checker and every stored
    // value depend on them.
    EXPECT_EQ(ScrambleWithPrefix("A", 0x0102), QByteArray("\x02\x01\x40", 3));
    // 'A' (0x41) XOR high byte 0x01 gives 0x40. The key becomes (0x0102 + 0x40) * 0x9E37 + 0x7F4A,
    // which is 0x8078 modulo 65536. So 'B' (0x42) XOR 0x80 gives 0xC2.
    EXPECT_EQ(ScrambleWithPrefix("AB", 0x0102), QByteArray("\x02\x01\x40\xC2", 4));
}

TEST(Scrambler, TextsShorterThanThreeUnscrambleToEmpty)
{
    EXPECT_TRUE(Unscramble(QByteArray()).isEmpty());
    EXPECT_TRUE(Unscramble(QByteArray("x")).isEmpty());
    EXPECT_TRUE(Unscramble(QByteArray("xy")).isEmpty());
}

TEST(Scrambler, SameTextScramblesDifferentlyOnEachWrite)
{
    QSet<QByteArray> seen;
    // With 65536 possible start keys, sixteen scrambles that all come out equal would be a
    // near-impossible coincidence.
    for (int i = 0; i < 16; ++i)
        seen.insert(Scramble("secret"));
    EXPECT_GT(seen.size(), 1);
}

TEST(Scrambler, FixedKeyDirectionsAreInverse)
{
    const QByteArray address("http://updates.example/Update.ini");
    EXPECT_EQ(UnscrambleWithKey(ScrambleWithKey(address, 0xBEEF), 0xBEEF), address);
    // Fixed-key scrambling without a prefix must still change the text.
    EXPECT_NE(ScrambleWithKey(address, 0xBEEF), address);
}
