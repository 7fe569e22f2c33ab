// Three-way merge of text files by lines: the changes from a common base to
// "theirs" (the version checked in meanwhile) and to "yours" (the working
// file) are combined; where both sides changed the same lines differently
// the result holds a conflict block:
//
//     <<<<<<< yours
//     <your lines>
//     ||||||| version 3
//     <the base's lines>
//     =======
//     <their lines>
//     >>>>>>> version 5
//
// Lines are cut and compared as SS Diff does (TextLines.h: LF, CR LF and a
// lone CR end a line; the terminator is not part of the line), over the
// line difference of LineDiff.h. A change of line ends alone is therefore no
// change. Bytes are bytes: no encoding is assumed. A file holding a NUL byte
// is binary (the rule by which the database keeps a file as binary) and is
// never merged: callers check isBinaryText first.
//
// Which changes conflict: a change of one side (a hunk of its difference
// with the base) that overlaps or touches a change of the other side in the
// base is merged with it into one region, transitively. A region of one
// side's change alone takes that side; two changes of the same base lines to
// the same new lines take that change once; any other region is a conflict.
// Touching counts: an insertion right after a line the other side changed
// conflicts, since the order of the two sides' lines there is a guess.
#pragma once

#include "TextLines.h"

#include <string>
#include <string_view>
#include <vector>

namespace qgt::ssdiff {

// Lines [start, start + count) of a text, 0-based.
struct LineRange {
    int start = 0;
    int count = 0;
    int end() const { return start + count; }
    bool operator==(const LineRange &) const = default;
};

// One stretch of the merge. The regions of a merge follow one another and
// cover all three texts: each line of each text is in exactly one region.
struct MergeRegion {
    enum class Kind {
        Unchanged, // equal in all three (yours' lines are taken)
        Yours,     // only yours changed here
        Theirs,    // only theirs changed here
        Both,      // both made the same change (yours' lines are taken)
        Conflict,  // both changed, differently
    };
    Kind kind = Kind::Unchanged;
    LineRange base;
    LineRange theirs;
    LineRange yours;
    bool operator==(const MergeRegion &) const = default;
};

// The regions of merging `theirs` and `yours` over `base`.
std::vector<MergeRegion> mergeRegions(const std::vector<std::string_view> &base,
                                      const std::vector<std::string_view> &theirs,
                                      const std::vector<std::string_view> &yours);

// The names written on the marker lines: "<<<<<<< yours", "||||||| version
// 3", ">>>>>>> version 5".
struct MergeLabels {
    std::string yours = "yours";
    std::string base = "base";
    std::string theirs = "theirs";
};

// A conflict of a merged text: its lines in the three texts and its block in
// the merged text (from the "<<<<<<<" line to the ">>>>>>>" line).
struct MergeConflict {
    LineRange base;
    LineRange theirs;
    LineRange yours;
    LineRange merged;
};

struct MergedText {
    std::string bytes;
    std::vector<MergeConflict> conflicts; // in order; empty for a clean merge
};

// The merged text. Each line keeps the terminator it has in the text it comes
// from (unchanged lines: yours'); marker lines, and a line without
// terminator that is no longer the last, end as yours' first line does (else
// theirs', else LF). When one side made no change the other side comes back
// byte for byte.
MergedText mergeTexts(const TextLines &base, const TextLines &theirs, const TextLines &yours,
                      const MergeLabels &labels);

// True when `bytes` hold a NUL byte: binary, never merged.
bool isBinaryText(std::string_view bytes);

} // namespace qgt::ssdiff
