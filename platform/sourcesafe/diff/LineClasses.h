// Reduces lines to small integers, equal lines getting equal numbers, so the
// difference search compares integers instead of text.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qgt::ssdiff {

class LineClasses {
public:
    LineClasses(bool ignoreWhiteSpace, bool ignoreCase, size_t expectedLines);

    // Classes of `lines`, in order; a class number is shared across calls.
    std::vector<int> classify(const std::vector<std::string_view> &lines);
    int classCount() const { return int(m_slots.size()); }

private:
    int classOf(std::string_view key);
    void grow();

    struct Slot {
        unsigned long long hash;
        std::string_view key;
    };
    bool m_ignoreWhiteSpace;
    bool m_ignoreCase;
    std::vector<int> m_table;       // open addressing: -1 or an index into m_slots
    std::vector<Slot> m_slots;      // one per class
    std::deque<std::string> m_keys; // owned stripped keys; a deque never moves them
    std::string m_scratch;
};

} // namespace qgt::ssdiff
