/*
 * Resolves a code address against a linker map's text. LookupAddress cuts the bytes at the first
 * zero, finds the two region markers and hands each region to FindLineInfo or FindPublicName. Both
 * use FindCandidate to find the highest eight-digit address in the region that is not above the
 * target. They then read the line number and unit heading, or the symbol name, around that
 * address.
 */
#include "uQGTMapLookup.h"

#include <algorithm>
#include <limits>

namespace qgt::diag {
namespace {

constexpr int kDigits = 8;
constexpr qsizetype kWindow = 255;

// Only upper-case digits count, as the map writes them, so a lower-case letter ends a run of hex
// digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray hex8(quint32 value) { return QByteArray::number(value, 16).toUpper().rightJustified(kDigits, '0'); }

// 1-based position of the first occurrence of a marker, 0 when absent.
qsizetype markerPosition(const QByteArray &text, const char *marker) { return text.indexOf(marker) + 1; }

} // namespace

QString HexAddress(qint64 address)
{
    // Values from -1 down to the 32-bit minimum are written as their 32-bit pattern, so -0x1000
    // becomes FFFFF000.
    if (address < 0 && address >= std::numeric_limits<qint32>::min())
        return QString::fromLatin1(hex8(static_cast<quint32>(address)));
    return QString::number(static_cast<quint64>(address), 16).toUpper().rightJustified(kDigits, QLatin1Char('0'));
}

std::optional<qsizetype> FindCandidate(const QByteArray &region, qint64 address)
{
    // Addresses of 1 or less match only exactly; -5, for example, searches for FFFFFFFB alone.
    if (address <= 1) {
        const qsizetype at = region.indexOf(hex8(static_cast<quint32>(address)));
        return at >= 0 ? std::optional<qsizetype>(at) : std::nullopt;
    }
    // Eight digits cannot write more than this; higher candidates never occur.
    const quint64 highest = std::min<quint64>(static_cast<quint64>(address), 0xFFFFFFFFULL);
    std::optional<qsizetype> best;
    quint64 bestValue = 0;
    const qsizetype size = region.size();
    const char *data = region.constData();
    // Length of the run of hex digits that ends at each position lets every
    // eight-digit window be read once.
    int run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        // Inside a longer run every eight-digit window is read, as indexOf would match it:
        // "1000000200" yields 10000002, 00000020 and 00000200.
        run = hexValue(data[i]) >= 0 ? run + 1 : 0;
        if (run < kDigits)
            continue;
        quint64 value = 0;
        for (qsizetype k = i - kDigits + 1; k <= i; ++k)
            value = value * 16 + static_cast<quint64>(hexValue(data[k]));
        // Zero and values above the address are not candidates. For address 0x17F, the entries
        // 0x180 and 0x190 are skipped and 0x120 beats 0x100.
        if (value < 1 || value > highest)
            continue;
        // Strictly higher only: an equal value keeps its first occurrence.
        if (!best || value > bestValue) {
            best = i - kDigits + 1;
            bestValue = value;
        }
    }
    return best;
}

QString FindLineInfo(const QByteArray &text, qsizetype start, qint64 address)
{
    if (start < 0 || start > text.size())
        return QString();
    const QByteArray region = text.mid(start);
    const auto found = FindCandidate(region, address);
    if (!found)
        return QString();
    // In "    41 0001:00000108" the seven-character number field starts twelve bytes before the
    // address. Near the region start a negative offset keeps only the characters that exist.
    const qsizetype numberFrom = *found - 12;
    const QByteArray lineNumber =
        (numberFrom >= 0 ? region.mid(numberFrom, 7) : region.left(std::max<qsizetype>(0, 7 + numberFrom))).trimmed();
    // Walks back through earlier '(' characters until one encloses a non-empty name. An empty pair
    // such as "odd()" is passed over, so the unit can come from an earlier heading than the found
    // entry's own block.
    for (qsizetype open = region.lastIndexOf('(', *found); open >= 0;
         open = open > 0 ? region.lastIndexOf('(', open - 1) : -1) {
        const qsizetype windowStart = std::max<qsizetype>(0, open - 2);
        const QByteArray window = region.mid(windowStart, kWindow);
        const qsizetype openInWindow = open - windowStart;
        // The ')' must lie within the window that starts two bytes before the '('; otherwise the
        // next earlier '(' is tried.
        const qsizetype close = window.indexOf(')', openInWindow + 1);
        if (close < 0)
            continue;
        const QByteArray inside = window.mid(openInWindow + 1, close - openInWindow - 1);
        if (!inside.isEmpty())
            return QStringLiteral("Unit: ") + QString::fromUtf8(inside) + QStringLiteral(" Line: ")
                   + QString::fromLatin1(lineNumber);
        if (open == 0)
            break;
    }
    return QString();
}

QString FindPublicName(const QByteArray &text, qsizetype start, qsizetype end, qint64 address)
{
    if (start < 0 || start > text.size())
        return QString();
    // LookupAddress passes 0 here when "Line numbers" is absent.
    if (end <= start || end > text.size())
        end = text.size();
    const QByteArray region = text.mid(start, end - start);
    const auto found = FindCandidate(region, address);
    if (!found)
        return QString();
    // Skips the address and one byte after it, then any blanks. The name must end with '\r' within
    // 255 bytes, or the result is empty.
    QByteArray tail = region.mid(*found + kDigits + 1, kWindow);
    qsizetype blanks = 0;
    while (blanks < tail.size() && tail[blanks] == ' ')
        ++blanks;
    tail = tail.mid(blanks);
    const qsizetype lineEnd = tail.indexOf('\r');
    return lineEnd < 0 ? QString() : QString::fromUtf8(tail.left(lineEnd));
}

MapLookupResult LookupAddress(const QByteArray &mapBytes, qint64 address)
{
    const qsizetype zero = mapBytes.indexOf('\0');
    const QByteArray text = zero >= 0 ? mapBytes.left(zero) : mapBytes;
    // Positions are 1-based, so 0 means absent and each region starts one byte past its marker's
    // first character.
    const qsizetype publics = markerPosition(text, "Publics by Value");
    const qsizetype lines = markerPosition(text, "Line numbers");
    MapLookupResult result;
    if (lines > 0)
        result.lineText = FindLineInfo(text, lines, address);
    if (publics > 0)
        result.functionName = FindPublicName(text, publics, lines, address);
    return result;
}

} // namespace qgt::diag
