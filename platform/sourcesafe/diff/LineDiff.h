// Line difference of two texts: the shortest edit script (Myers' O(ND)
// algorithm in linear space), found over lines reduced to integer classes.
//
// Speed: common leading and trailing lines are trimmed first, and lines that
// occur in only one of the two texts are set aside as changes before the
// search (they can never match, so the result is still a shortest script).
// For inputs whose edit distance is very large the search stops refining a
// region after a cost limit and splits it at the furthest point reached; the
// result is then still a correct edit script, only perhaps not the shortest.
#pragma once

#include <string_view>
#include <vector>

namespace qgt::ssdiff {

struct DiffOptions {
    // Compare lines with every blank, tab, form feed and vertical tab removed:
    // "a  b" equals "ab" and "\tab", and a line of blanks equals an empty line.
    bool ignoreWhiteSpace = false;
    // Compare lines with ASCII letters folded to lower case.
    bool ignoreCase = false;
};

// One region where the texts differ: `leftCount` lines of the left text from
// 0-based index `leftStart` are replaced by `rightCount` lines of the right
// text from `rightStart`. One count may be 0 (a pure deletion or insertion).
// The lines between two hunks are equal, pairwise and in order.
struct DiffHunk {
    int leftStart = 0;
    int leftCount = 0;
    int rightStart = 0;
    int rightCount = 0;
    bool operator==(const DiffHunk &) const = default;
};

// Hunks in file order; empty when the texts are equal.
std::vector<DiffHunk> diffLines(const std::vector<std::string_view> &left, const std::vector<std::string_view> &right,
                                const DiffOptions &options = {});

// The same over lines already reduced to classes (equal lines, equal class).
std::vector<DiffHunk> diffClasses(const std::vector<int> &left, const std::vector<int> &right);

} // namespace qgt::ssdiff
