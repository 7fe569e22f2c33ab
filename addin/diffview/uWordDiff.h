// Which characters differ between the two sides of a changed row: the
// viewer paints them in a stronger shade of the change colour.
//
// The lines are compared word by word first (a word is a run of letters,
// digits and '_', a run of blanks, or any other single character); where a
// stretch of words was replaced by another stretch, the two stretches are
// compared again character by character, and the character-level result is
// kept when the stretches still share enough to make it readable (half of
// the shorter one); otherwise the whole stretches count as changed.
#pragma once

#include <QStringView>
#include <vector>

// Characters [Start, Start + Length) of a line.
struct TTextRun {
    int Start = 0;
    int Length = 0;
    bool operator==(const TTextRun &) const = default;
};

struct TWordDifference {
    std::vector<TTextRun> Left;  // runs of the left line that the right lacks
    std::vector<TTextRun> Right; // runs of the right line that the left lacks
};

// The differing runs of two lines, each side's runs in order, adjacent runs
// joined. Equal lines give none; lines that share nothing give each whole
// line (an empty line gives no run).
TWordDifference WordDifference(QStringView left, QStringView right);

// The runs of `line` as pieces of text, for tests and diagnostics.
std::vector<QStringView> RunTexts(QStringView line, const std::vector<TTextRun> &runs);
