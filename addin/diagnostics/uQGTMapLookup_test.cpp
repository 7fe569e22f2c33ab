// The map search on small map texts in the linker's shape.
#include "diagnostics/uQGTMapLookup.h"

#include <gtest/gtest.h>

#include <random>

using namespace qgt::diag;

namespace {

// Addresses follow the prefix "0001:", whose four digits never make an eight-digit run. The
// segment table's 00002000H lies before both markers, so no search sees it.
const QByteArray kMap = "\r\n Start         Length     Name                   Class\r\n"
                        " 0001:00000000 00002000H .text                   CODE\r\n"
                        "\r\n\r\n  Address         Publics by Value\r\n\r\n"
                        " 0001:00000100       TQGTClient::QueryVerbCount()\r\n"
                        " 0001:00000180       TQGTClient::NotifyProjectChanged()\r\n"
                        " 0001:00000400       qgt::Helper(int)\r\n"
                        "\r\n"
                        "Line numbers for uQGTClient(addin/core/uQGTClient.cpp) segment .text\r\n\r\n"
                        "    40 0001:00000100    41 0001:00000108    43 0001:00000120    58 0001:00000180\r\n"
                        "    60 0001:00000190\r\n"
                        "\r\n"
                        "Line numbers for uHelper(addin/core/uHelper.cpp) segment .text\r\n\r\n"
                        "     7 0001:00000400    12 0001:00000420\r\n";

TEST(LookupAddress, ResolvesAListedAddressToItsLineAndFunction)
{
    // 0x108 is a listed line entry, but the publics list only 0x100 below it, so the function
    // comes from the nearest lower public.
    const MapLookupResult found = LookupAddress(kMap, 0x108);
    EXPECT_EQ(found.lineText, "Unit: addin/core/uQGTClient.cpp Line: 41");
    EXPECT_EQ(found.functionName, "TQGTClient::QueryVerbCount()");
}

TEST(LookupAddress, ResolvesAnUnlistedAddressToTheNearestListedAddressBelow)
{
    // Each region is searched on its own: 0x1A0 takes line entry 0x190 but public 0x180. 0x1FFF
    // lies beyond every entry and takes the last ones, 0x420 and 0x400.
    const struct {
        qint64 address;
        const char *line;
        const char *function;
    } cases[] = {
        {0x10F, "Unit: addin/core/uQGTClient.cpp Line: 41", "TQGTClient::QueryVerbCount()"},
        {0x17F, "Unit: addin/core/uQGTClient.cpp Line: 43", "TQGTClient::QueryVerbCount()"},
        {0x1A0, "Unit: addin/core/uQGTClient.cpp Line: 60", "TQGTClient::NotifyProjectChanged()"},
        {0x433, "Unit: addin/core/uHelper.cpp Line: 12", "qgt::Helper(int)"},
        {0x1FFF, "Unit: addin/core/uHelper.cpp Line: 12", "qgt::Helper(int)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const MapLookupResult found = LookupAddress(kMap, c.address);
        EXPECT_EQ(found.lineText, c.line);
        EXPECT_EQ(found.functionName, c.function);
    }
}

TEST(LookupAddress, FindsNothingBelowTheFirstListedAddress)
{
    // 0xFF is below both 0x100 entries and zero is never a candidate, so both fields stay empty.
    const MapLookupResult found = LookupAddress(kMap, 0xFF);
    EXPECT_EQ(found.lineText, "");
    EXPECT_EQ(found.functionName, "");
}

TEST(LookupAddress, LeavesTheLineEmptyWithoutLineNumbers)
{
    // Without the line marker, the publics region runs to the end of the text.
    const QByteArray map = kMap.left(kMap.indexOf("Line numbers"));
    const MapLookupResult found = LookupAddress(map, 0x190);
    EXPECT_EQ(found.lineText, "");
    EXPECT_EQ(found.functionName, "TQGTClient::NotifyProjectChanged()");
}

TEST(LookupAddress, LeavesTheFunctionEmptyWithoutPublicsByValue)
{
    QByteArray map = kMap;
    // The replacement has the same length, so every other offset in the map stays unchanged.
    map.replace("Publics by Value", "Publics by Name ");
    const MapLookupResult found = LookupAddress(map, 0x190);
    EXPECT_EQ(found.lineText, "Unit: addin/core/uQGTClient.cpp Line: 60");
    EXPECT_EQ(found.functionName, "");
}

TEST(LookupAddress, ReadsTheTextOnlyUpToTheFirstZeroByte)
{
    QByteArray map = kMap;
    // The zero byte hides everything after it, the "Line numbers" marker included, so this behaves
    // like a map that ends there.
    map.insert(map.indexOf("Line numbers"), '\0');
    const MapLookupResult found = LookupAddress(map, 0x190);
    EXPECT_EQ(found.lineText, "");
    EXPECT_EQ(found.functionName, "TQGTClient::NotifyProjectChanged()");
}

TEST(FindPublicName, IsEmptyWhenTheNameHasNoLineEndWithinItsWindow)
{
    // 300 name bytes push the '\r' beyond the 255-byte window.
    const QByteArray map =
        "  Address         Publics by Value\r\n\r\n 0001:00000010       " + QByteArray(300, 'x') + "\r\n";
    // The start is the 1-based marker position, as LookupAddress passes it; an end of 0 means the
    // end of the text.
    EXPECT_EQ(FindPublicName(map, map.indexOf("Publics") + 1, 0, 0x10), "");
    const QByteArray shortName = "Publics by Value\r\n 0001:00000010       Short()\r\n";
    EXPECT_EQ(FindPublicName(shortName, 1, 0, 0x10), "Short()");
}

TEST(FindLineInfo, SkipsEmptyBracketsAndTakesTheNearestHeadingWithAName)
{
    const QByteArray map = "Line numbers for uA(addin/uA.cpp) segment .text\r\n\r\n"
                           "    10 0001:00000010\r\n"
                           "Line numbers for odd() segment .text\r\n\r\n"
                           "    20 0001:00000020\r\n";
    // 0x21 resolves to entry 0x20 under "odd()". Its empty brackets are skipped, so the unit comes
    // from the earlier uA heading, while the line number, 20, still comes from the found entry.
    EXPECT_EQ(FindLineInfo(map, 1, 0x21), "Unit: addin/uA.cpp Line: 20");
}

TEST(FindCandidate, WorksOnNegativeAndTinyAddressesOnlyExactly)
{
    const QByteArray region = " 00000000 00000001 FFFFFFFB 00000005 ";
    EXPECT_EQ(FindCandidate(region, -5), region.indexOf("FFFFFFFB"));
    EXPECT_EQ(FindCandidate(region, 1), region.indexOf("00000001"));
    EXPECT_EQ(FindCandidate(region, 0), region.indexOf("00000000"));
    // -1 looks only for FFFFFFFF and tries no lower value, so 00000005 is not found.
    EXPECT_EQ(FindCandidate(" 00000005 ", -1), std::nullopt);
    // Address 4 takes the full search: 00000005 and FFFFFFFB are too high and 00000000 is below 1,
    // which leaves 00000001.
    EXPECT_EQ(FindCandidate(region, 4), region.indexOf("00000001"));
}

// The one-pass search must find exactly what trying each candidate in turn
// finds, hex runs longer than eight digits included.
TEST(FindCandidate, AgreesWithTryingEveryCandidateInTurn)
{
    // "x000001234A" and "1000000200" are runs longer than eight digits, so inner windows such as
    // 0001234A and 00000200 must be found just as indexOf finds them.
    const QByteArray region = " 0001:00000120 0001:0000ABCD x000001234A 0001:00000100 00000120 "
                              "0001:000001FF 1000000200 ";
    auto naive = [&](qint64 address) -> std::optional<qsizetype> {
        for (qint64 candidate = address; candidate >= 1; --candidate) {
            const qsizetype at = region.indexOf(QByteArray::number(candidate, 16).toUpper().rightJustified(8, '0'));
            if (at >= 0)
                return at;
        }
        return std::nullopt;
    };
    // A fixed seed gives the same addresses on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Listed values, their neighbours just above and below, and 0x2, which has no candidate in the
    // region.
    std::vector<qint64> addresses = {0x100, 0x11F, 0x120, 0x1FF, 0x200, 0x201, 0x1234, 0x1234A, 0xABCD, 0xABCE, 0x2};
    for (int i = 0; i < 40; ++i)
        addresses.push_back(std::uniform_int_distribution<qint64>(2, 0x12000)(random));
    for (qint64 address : addresses)
        EXPECT_EQ(FindCandidate(region, address), naive(address)) << std::hex << address;
}

TEST(HexAddress, WritesEightUpperCaseDigitsAndNegativesInTwosComplement)
{
    EXPECT_EQ(HexAddress(0x1a2b), "00001A2B");
    EXPECT_EQ(HexAddress(0), "00000000");
    EXPECT_EQ(HexAddress(-1), "FFFFFFFF");
    EXPECT_EQ(HexAddress(-0x1000), "FFFFF000");
    // A value that needs twelve digits keeps all of them rather than being cut to eight.
    EXPECT_EQ(HexAddress(0x7F12345678AB), "7F12345678AB");
}

} // namespace
