/*
 * Maps lines to class numbers with an open-addressed hash table. m_table holds -1 or an index into
 * m_slots, and m_slots holds each class's hash and key in order of first sight, so classes are
 * numbered 0, 1, 2 and so on. When whitespace or case is ignored, each line is normalised in
 * m_scratch first, and new keys are copied into m_keys. Otherwise keys are views into the caller's
 * lines, which must outlive the object.
 */
#include "LineClasses.h"

#include <cstring>

namespace qgt::ssdiff {

namespace {

unsigned long long mix(unsigned long long h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A fast 64-bit hash taking eight bytes per step; collisions are resolved by
// comparing the text, so quality only affects speed.
unsigned long long hashBytes(std::string_view s)
{
    unsigned long long h = 0x9e3779b97f4a7c15ULL ^ s.size();
    const char *p = s.data();
    size_t n = s.size();
    while (n >= 8) {
        unsigned long long w;
        std::memcpy(&w, p, 8);
        // Each 8-byte word is mixed before it is folded in, so every input bit spreads through the
        // hash.
        h = (h ^ mix(w)) * 0x100000001b3ULL;
        p += 8;
        n -= 8;
    }
    unsigned long long tail = 0;
    // The last 0 to 7 bytes go into a zeroed word. The count in the top byte keeps tails such as
    // "a" and "a\0" apart.
    std::memcpy(&tail, p, n);
    return mix(h ^ tail ^ (n << 56));
}

// Only space, tab, form feed and vertical tab count; a carriage return is kept as text.
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

} // namespace

LineClasses::LineClasses(bool ignoreWhiteSpace, bool ignoreCase, size_t expectedLines)
    : m_ignoreWhiteSpace(ignoreWhiteSpace), m_ignoreCase(ignoreCase)
{
    // The size is a power of two, at least 64 and at least twice the expected lines, so masking
    // replaces modulo. Example: 100 expected lines give 256.
    size_t size = 64;
    while (size < expectedLines * 2)
        size *= 2;
    m_table.assign(size, -1);
    m_slots.reserve(expectedLines);
}

std::vector<int> LineClasses::classify(const std::vector<std::string_view> &lines)
{
    std::vector<int> classes;
    classes.reserve(lines.size());
    for (std::string_view line : lines) {
        if (!m_ignoreWhiteSpace && !m_ignoreCase) {
            classes.push_back(classOf(line));
            continue;
        }
        m_scratch.clear();
        for (char c : line) {
            if (m_ignoreWhiteSpace && isWhiteSpace(c))
                continue;
            // Only ASCII A–Z are lowered; other bytes compare as they are.
            m_scratch.push_back(m_ignoreCase && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
        classes.push_back(classOf(m_scratch));
    }
    return classes;
}

int LineClasses::classOf(std::string_view key)
{
    const unsigned long long h = hashBytes(key);
    size_t mask = m_table.size() - 1;
    // Linear probing with wrap-around. It always ends, since the table is never more than half
    // full and a -1 cell exists.
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const int c = m_table[i];
        if (c < 0) {
            if (m_ignoreWhiteSpace || m_ignoreCase) {
                // The normalised text lives in scratch space: keep a copy.
                m_keys.emplace_back(key);
                key = m_keys.back();
            }
            m_table[i] = int(m_slots.size());
            m_slots.push_back({h, key});
            // Doubling once more than half full keeps the probe chains short.
            if (m_slots.size() * 2 > m_table.size())
                grow();
            return int(m_slots.size()) - 1;
        }
        // The stored hash screens candidates cheaply; the text comparison decides.
        if (m_slots[c].hash == h && m_slots[c].key == key)
            return c;
    }
}

void LineClasses::grow()
{
    // Rehashes from the stored hashes. Slot order is untouched, so every class keeps its number.
    m_table.assign(m_table.size() * 2, -1);
    const size_t mask = m_table.size() - 1;
    for (size_t c = 0; c < m_slots.size(); ++c) {
        size_t i = m_slots[c].hash & mask;
        while (m_table[i] >= 0)
            i = (i + 1) & mask;
        m_table[i] = int(c);
    }
}

} // namespace qgt::ssdiff
