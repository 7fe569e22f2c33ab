// Writes a difference report in one of the shapes SourceSafe's command line
// offers.
//
// SourceSafe format (the listing the add-in's viewer reads back):
//
//     Diffing: <left name>
//     Against: <right name>
//     <blank line>
//     12     Change: <left line 12>
//            To:     <right line 14>
//     15     Del:    <left line 15>
//     20     Ins:    <right line 20>
//
// The first two lines are the heading. Every entry starts with a 1-based
// line number: the LEFT line for "Change:" and "Del:", the RIGHT line for
// "Ins:"; the "To:" line after a change carries the new text and starts with
// a word, so readers that take only numbered lines pass over it. When the
// texts are equal the heading is followed by "No differences.".
//
// Entries stand in file order, hunk by hunk. A hunk that replaces k left lines
// by m right lines is written as min(k, m) "Change:" entries pairing the hunk's
// first lines in order, then the left surplus as "Del:" entries (ascending) or
// the right surplus as "Ins:" entries (ascending). A reader that lines both
// files up row by row, inserting an empty row on the right for every "Del:"
// at the deleted line's row, and on the left for every "Ins:" at the inserted
// line's row, therefore keeps both sides aligned after every hunk: the changes
// pair rows that already face each other, and each filler lands exactly
// where the surplus line faces the next unpaired line of the other side.
//
// Unix format: the normal output of the Unix diff utility ("5c5", "< old",
// "---", "> new", "3a4,5", "7d6").
//
// Names in the heading have control characters replaced by '?', so that no
// file name can add lines to the listing.
#pragma once

#include "DiffError.h"
#include "LineDiff.h"
#include "TextLines.h"

#include <string>
#include <vector>

namespace qgt::ssdiff {

enum class ListingFormat { SourceSafe, Unix };

struct ListingInput {
    std::string leftName;
    std::string rightName;
    const TextLines *left = nullptr;
    const TextLines *right = nullptr;
    const std::vector<DiffHunk> *hunks = nullptr;
};

// The whole report as bytes (lines end with LF).
std::string formatListing(const ListingInput &input, ListingFormat format);

// Writes `text` to `path`, replacing the file; throws DiffError on failure.
void writeTextFile(const std::string &path, const std::string &text);

} // namespace qgt::ssdiff
