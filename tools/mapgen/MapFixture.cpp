// Functions at known lines for the map generator's tests. The tests find
// each function's line by the marker comment on it, so this file may change
// freely as long as the markers stay on the lines they name.
#include <stdexcept>
#include <string>

namespace qgt::mapfixture {

__attribute__((noinline)) int alpha(int value) // marker: alpha
{
    int result = value * 3;
    if (result > 100)
        result -= 7;
    return result;
}

__attribute__((noinline)) std::string beta(const std::string &text) // marker: beta
{
    std::string copy = text;
    copy += "!";
    return copy;
}

__attribute__((noinline)) void gamma(bool fail) // marker: gamma
{
    if (fail)
        throw std::runtime_error("gamma failed"); // marker: gamma-throw
}

static __attribute__((noinline)) int delta(int a, int b) // marker: delta
{
    return a * b + alpha(a);
}

} // namespace qgt::mapfixture

extern "C" int qgt_mapfixture_entry(int value)
{
    qgt::mapfixture::gamma(false);
    return qgt::mapfixture::delta(value, 2) + static_cast<int>(qgt::mapfixture::beta("x").size());
}
