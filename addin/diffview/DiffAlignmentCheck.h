// Checks that two side lists, after a listing has been applied, line the
// two files up correctly. Shared by the in-process property test here and
// the one that runs the real SS program.
#pragma once

#include "diffview/uDiffRows.h"

#include <QStringList>
#include <string>

namespace diffcheck {

// The lines of a file as the viewer shows them (TAB as two blanks), or as
// they stand in the file (`expandTabs` false).
QStringList viewerLines(const std::string &bytes, bool expandTabs = true);

// Empty when the alignment is right, else a description of the first fault:
// equal length; the non-filler rows of each side are that file's lines in
// order, unchanged; rows that no entry touched face a line of equal text
// (equal once blanks and tabs are removed when `ignoreWhiteSpace`); every
// changed pair really differs (both compared as they stand in the files, since
// widening tabs can make different lines look alike), every deleted row faces a filler on the right
// and every inserted row a filler on the left.
std::string alignmentFault(const TDiffSideList &left, const TDiffSideList &right, const std::string &leftFile,
                           const std::string &rightFile, bool ignoreWhiteSpace);

// A random pair of texts, seeded: lines drawn from a small alphabet (so that
// repeats and moves happen), sometimes derived from one another by a few
// edits, with LF, CR LF or no final terminator; `round` also selects the edge
// shapes (empty files, one empty, identical, all different).
struct TextPair {
    std::string left, right;
};
TextPair randomPair(unsigned seed, int round);

} // namespace diffcheck
