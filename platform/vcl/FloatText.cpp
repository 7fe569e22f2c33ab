#include "FloatText.h"

#include <string>
#include <vector>

namespace qgt::vcl {

namespace {

constexpr int Precision = 15;    // FloatToStr's significant digits
constexpr int PackedDigits = 18; // digits of the x87 packed-decimal store

// A non-negative integer in base 10^9, least significant limb first; just
// enough arithmetic to print m * 2^e or m * 5^k exactly.
class BigDecimal {
public:
    explicit BigDecimal(uint64_t value)
    {
        do {
            m_limbs.push_back(uint32_t(value % Base));
            value /= Base;
        } while (value != 0);
    }

    void multiply(uint32_t factor) // factor < 2^32 keeps limb * factor + carry in 64 bits
    {
        uint64_t carry = 0;
        for (uint32_t &limb : m_limbs) {
            const uint64_t product = uint64_t(limb) * factor + carry;
            limb = uint32_t(product % Base);
            carry = product / Base;
        }
        while (carry != 0) {
            m_limbs.push_back(uint32_t(carry % Base));
            carry /= Base;
        }
    }

    void multiplyByPowerOf2(int count)
    {
        for (; count >= 29; count -= 29)
            multiply(1u << 29);
        if (count > 0)
            multiply(1u << count);
    }

    void multiplyByPowerOf5(int count)
    {
        for (; count >= 13; count -= 13)
            multiply(1220703125u); // 5^13
        uint32_t rest = 1;
        for (; count > 0; --count)
            rest *= 5;
        multiply(rest);
    }

    std::string toString() const
    {
        std::string text = std::to_string(m_limbs.back());
        for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it) {
            const std::string part = std::to_string(*it);
            text += std::string(9 - part.size(), '0') + part;
        }
        return text;
    }

private:
    static constexpr uint32_t Base = 1000000000u;
    std::vector<uint32_t> m_limbs;
};

// digits (no leading zero) with value 0.digits * 10^exponent
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal exactDecimal(uint64_t mantissa, int exponent2)
{
    BigDecimal number(mantissa);
    int shift = 0; // power of ten to divide by
    if (exponent2 >= 0) {
        number.multiplyByPowerOf2(exponent2);
    } else {
        // m / 2^k = m * 5^k / 10^k
        number.multiplyByPowerOf5(-exponent2);
        shift = -exponent2;
    }
    Decimal result;
    result.digits = number.toString();
    result.exponent = int(result.digits.size()) - shift;
    return result;
}

// Adds one unit in the last place of digits; a carry out of the first digit
// becomes a new leading "1" and raises the exponent.
void incrementLastDigit(Decimal &decimal)
{
    for (auto i = decimal.digits.size(); i-- > 0;) {
        if (decimal.digits[i] != '9') {
            ++decimal.digits[i];
            return;
        }
        decimal.digits[i] = '0';
    }
    decimal.digits.insert(decimal.digits.begin(), '1');
    decimal.digits.pop_back();
    ++decimal.exponent;
}

void roundToNearestEven(Decimal &decimal, size_t count)
{
    if (decimal.digits.size() <= count)
        return;
    const char first = decimal.digits[count];
    const bool restIsZero = decimal.digits.find_first_not_of('0', count + 1) == std::string::npos;
    const bool lastIsOdd = (decimal.digits[count - 1] - '0') % 2 == 1;
    const bool up = first > '5' || (first == '5' && (!restIsZero || lastIsOdd));
    decimal.digits.resize(count);
    if (up)
        incrementLastDigit(decimal);
}

void roundHalfUp(Decimal &decimal, size_t count)
{
    if (decimal.digits.size() <= count)
        return;
    const bool up = decimal.digits[count] >= '5';
    decimal.digits.resize(count);
    if (up)
        incrementLastDigit(decimal);
}

QByteArray formatGeneral(bool negative, const Decimal &decimal)
{
    const std::string &d = decimal.digits;
    const int e = decimal.exponent;
    std::string text = negative ? "-" : "";
    if (e > Precision || e < -3) {
        text += d[0];
        if (d.size() > 1)
            text += '.' + d.substr(1);
        text += 'E' + std::to_string(e - 1);
    } else if (e <= 0) {
        text += "0." + std::string(size_t(-e), '0') + d;
    } else if (d.size() <= size_t(e)) {
        text += d + std::string(size_t(e) - d.size(), '0');
    } else {
        text += d.substr(0, size_t(e)) + '.' + d.substr(size_t(e));
    }
    return QByteArray::fromStdString(text);
}

uint64_t littleEndian(const unsigned char *bytes, int count)
{
    uint64_t value = 0;
    for (int i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

QByteArray floatToText(bool negative, uint64_t mantissa, int exponent2)
{
    if (mantissa == 0)
        return QByteArrayLiteral("0");
    Decimal decimal = exactDecimal(mantissa, exponent2);
    roundToNearestEven(decimal, PackedDigits);
    roundHalfUp(decimal, Precision);
    const auto last = decimal.digits.find_last_not_of('0');
    decimal.digits.resize(last + 1);
    return formatGeneral(negative, decimal);
}

QByteArray extendedToText(const unsigned char bytes[10])
{
    const uint64_t mantissa = littleEndian(bytes, 8);
    const unsigned signAndExponent = unsigned(littleEndian(bytes + 8, 2));
    const bool negative = (signAndExponent & 0x8000u) != 0;
    const int exponent = int(signAndExponent & 0x7FFFu);
    if (exponent == 0x7FFF) {
        if ((mantissa << 1) != 0)
            return QByteArrayLiteral("NAN");
        return negative ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");
    }
    // The integer bit is explicit; denormals use the smallest exponent.
    return floatToText(negative, mantissa, (exponent == 0 ? 1 : exponent) - 16383 - 63);
}

QByteArray doubleToText(const unsigned char bytes[8])
{
    const uint64_t bits = littleEndian(bytes, 8);
    const bool negative = (bits >> 63) != 0;
    const int exponent = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (exponent == 0x7FF) {
        if (fraction != 0)
            return QByteArrayLiteral("NAN");
        return negative ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");
    }
    if (exponent == 0)
        return floatToText(negative, fraction, 1 - 1023 - 52);
    return floatToText(negative, fraction | (uint64_t(1) << 52), exponent - 1023 - 52);
}

QByteArray singleToText(const unsigned char bytes[4])
{
    const uint32_t bits = uint32_t(littleEndian(bytes, 4));
    const bool negative = (bits >> 31) != 0;
    const int exponent = int((bits >> 23) & 0xFF);
    const uint32_t fraction = bits & ((1u << 23) - 1);
    if (exponent == 0xFF) {
        if (fraction != 0)
            return QByteArrayLiteral("NAN");
        return negative ? QByteArrayLiteral("-INF") : QByteArrayLiteral("INF");
    }
    if (exponent == 0)
        return floatToText(negative, fraction, 1 - 127 - 23);
    return floatToText(negative, fraction | (1u << 23), exponent - 127 - 23);
}

QByteArray integerAsFloatToText(int64_t value)
{
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? ~uint64_t(value) + 1 : uint64_t(value);
    return floatToText(negative, magnitude, 0);
}

} // namespace qgt::vcl
