#include "vcl/FloatText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace qgt::vcl;

namespace {

QByteArray extended(uint64_t mantissa, uint16_t signAndExponent)
{
    unsigned char bytes[10];
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(mantissa >> (8 * i));
    bytes[8] = uint8_t(signAndExponent);
    bytes[9] = uint8_t(signAndExponent >> 8);
    return extendedToText(bytes);
}

struct FloatCase {
    const char *what;
    bool negative;
    uint64_t mantissa;
    int exponent2;
    const char *expected;
};

} // namespace

TEST(FloatText, ValuesAreWrittenAsFloatToStrWritesThem)
{
    // Expected texts: the exact binary value rounded to 18 digits (ties to
    // even), then to 15 (ties up), in FloatToStr's general format.
    const FloatCase cases[] = {
        {"a half", false, 3, -1, "1.5"},
        {"a whole number", false, 100, 0, "100"},
        {"fifteen digits stay fixed", false, 0xe0910c1bbef20000ull, -17, "123456789012345"},
        {"sixteen digits go scientific", false, 0x8c5aa79157580000ull, -13, "1.23456789012346E15"},
        {"ten to the fifteenth", false, 1000000000000000ull, 0, "1E15"},
        {"one tenth", false, 0xcccccccccccccccdull, -67, "0.1"},
        {"a thousandth of a tenth stays fixed", false, 0xd1b71758e219652cull, -77, "0.0001"},
        {"smaller goes scientific", false, 0xa7c5ac471b478423ull, -80, "1E-5"},
        {"a negative small value", true, 0x8637bd05af6c69b6ull, -85, "-2.5E-7"},
        {"a third rounds down", false, 0xaaaaaaaaaaaaaaabull, -65, "0.333333333333333"},
        {"two thirds round up", false, 0xaaaaaaaaaaaaaaabull, -64, "0.666666666666667"},
        {"rounding carries into a new digit", false, 0x9fffffffffffff8dull, -60, "10"},
        {"18-digit rounding comes first", false, 0x9e06521462cee6cfull, -63, "1.23456789012345"},
        {"the largest extended", false, ~0ull, 16383 - 63, "1.18973149535723E4932"},
        {"the smallest denormal", false, 1, 1 - 16383 - 63, "3.64519953188247E-4951"},
        // Outputs of FloatToStr that Delphi users have published:
        {"below 0.0001 goes scientific", false, 0xb9a56d4807b95b83ull, -78, "4.42615029219009E-5"},
        {"from 0.0001 up stays fixed", false, 0xe80ec89a09a7b264ull, -75, "0.000442615029219009"},
        {"fixed with fifteen digits", false, 0x932c05a43f35ba6eull, -33, "1234567890.12346"},
        {"too many digits before the point", false, 0x8c5aa791575803f0ull, -13, "1.23456789012346E15"},
        {"zero", false, 0, 0, "0"},
        {"negative zero", true, 0, 0, "0"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(floatToText(c.negative, c.mantissa, c.exponent2), QByteArray(c.expected)) << c.what;
}

TEST(FloatText, ExtendedBytesAreDecodedWithSignExponentAndSpecialValues)
{
    EXPECT_EQ(extended(0xC000000000000000ull, 0x3FFF), "1.5");
    EXPECT_EQ(extended(0xC000000000000000ull, 0xBFFF), "-1.5");
    EXPECT_EQ(extended(0xcccccccccccccccdull, 0x3FFB), "0.1");
    EXPECT_EQ(extended(0x0000000000000001ull, 0x0000), "3.64519953188247E-4951");
    EXPECT_EQ(extended(0x8000000000000000ull, 0x7FFF), "INF");
    EXPECT_EQ(extended(0x8000000000000000ull, 0xFFFF), "-INF");
    EXPECT_EQ(extended(0xC000000000000000ull, 0xFFFF), "NAN");
    EXPECT_EQ(extended(0, 0), "0");
}

TEST(FloatText, SingleDoubleAndIntegerValuesUseTheSameFormat)
{
    const float single = 0.1f;
    unsigned char singleBytes[4];
    std::memcpy(singleBytes, &single, 4); // the host is little-endian, as the stream is
    EXPECT_EQ(singleToText(singleBytes), "0.100000001490116");

    const double dates[] = {36526.5, -1.0, 1e300};
    const char *expected[] = {"36526.5", "-1", "1E300"};
    for (int i = 0; i < 3; ++i) {
        unsigned char bytes[8];
        std::memcpy(bytes, &dates[i], 8);
        EXPECT_EQ(doubleToText(bytes), QByteArray(expected[i]));
    }
    const unsigned char infinity[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x7F};
    EXPECT_EQ(doubleToText(infinity), "INF");

    EXPECT_EQ(integerAsFloatToText(15000), "15000");
    EXPECT_EQ(integerAsFloatToText(-1), "-1");
    EXPECT_EQ(integerAsFloatToText(INT64_MIN), "-9.22337203685478E18");
}
