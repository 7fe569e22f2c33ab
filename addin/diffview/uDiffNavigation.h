// The difference viewer's decisions, kept apart from its widgets so that they
// can be called and checked directly: where the next and previous difference
// blocks start, which top row centres a row, which row a search finds, where
// a search text occurs in a row, and what a key does.
//
// A difference block is a maximal run of consecutive rows whose kind is not
// dkUnchanged.
#pragma once

#include "uDiffRows.h"

#include <QString>
#include <Qt>
#include <utility>
#include <vector>

// The first row of the next block after `selected` (-1: none selected), or -1
// when there is none. Rows of the block `selected` lies in are passed over.
int NextDifferenceRow(const TDiffSideList &rows, int selected);

// Where PreviousDifference goes from `selected`: the first row of the block
// `selected` lies in (when it is not its first row), else of the block before.
// Row is -1 when nothing moves (no selection, row 0, no earlier block). A
// block that begins at row 0 is reached with Centre false: row 0 is selected
// without scrolling.
struct TPreviousDifference {
    int Row = -1;
    bool Centre = true;
};
TPreviousDifference PreviousDifferenceRow(const TDiffSideList &rows, int selected);

// The top row that puts `row` in the middle of a pane showing
// paneHeight / rowHeight whole rows; never below 0.
int CentredTopRow(int row, int paneHeight, int rowHeight);

// The first row after `selected` (from row 0 when -1) whose display string in
// capitals contains `upperText`; -1 when none does or the text is empty. No
// wrap-around.
int FindRowContaining(const TDiffSideList &rows, int selected, const QString &upperText);

// Every occurrence of `searchText` in `text`, without regard to case, each
// search going on from the end of the previous match: (start, length) pairs.
std::vector<std::pair<int, int>> SearchMatches(const QString &text, const QString &searchText);

// What a key press does in the viewer window. `inPane`: one of the two panes
// has the focus (the search keys work only there).
enum class TDiffKeyAction { None, NextDifference, PreviousDifference, Close, Find, FindNext };
TDiffKeyAction DiffKeyAction(int key, Qt::KeyboardModifiers modifiers, bool inPane);
