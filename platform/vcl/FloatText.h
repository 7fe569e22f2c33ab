// Floating-point values written as the class library's FloatToStr writes
// them: general format with 15 significant digits, trailing zeros dropped,
// fixed notation for values from 0.0001 up with at most 15 digits before the
// point, otherwise scientific notation with a bare exponent ("1E15",
// "1.5E-5"); infinities and not-a-number as "INF", "-INF" and "NAN". Values
// that need more than 15 digits are rounded, as the class library does.
//
// The digits come from the exact binary value, rounded first to 18 digits
// (to nearest, ties to even, as the x87 packed-decimal store does) and then
// to 15 digits (ties away from zero), the two steps the class library takes.
// Works on any host: the 80-bit extended format is decoded by hand.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace qgt::vcl {

// value = (negative ? -1 : 1) * mantissa * 2^exponent2
QByteArray floatToText(bool negative, uint64_t mantissa, int exponent2);

QByteArray extendedToText(const unsigned char bytes[10]); // little-endian 80-bit extended
QByteArray doubleToText(const unsigned char bytes[8]);    // little-endian IEEE double
QByteArray singleToText(const unsigned char bytes[4]);    // little-endian IEEE single
QByteArray integerAsFloatToText(int64_t value);           // e.g. a currency's raw count

} // namespace qgt::vcl
