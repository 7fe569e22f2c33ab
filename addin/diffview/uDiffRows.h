// Rows of the difference viewer: one row per line of a compared file, plus
// filler rows where the other file has lines this one lacks. After a
// difference listing has been applied, the left and right side lists have
// the same length and rows at the same index belong together.
#pragma once

#include <QString>
#include <vector>

// The numbers matter: every row no listing entry touches keeps 3, and the
// viewer treats every other value as a difference.
enum TDiffLineKind : int {
    dkDeleted = 0,   // the left line has no counterpart on the right
    dkChanged = 1,   // the line differs between the two files
    dkInserted = 2,  // the right line has no counterpart on the left
    dkUnchanged = 3, // no listing entry concerns the row
};

struct TDiffRow {
    int Number = 0; // 1-based line number; 0 for a filler row
    QString Text;   // the line, every TAB replaced by two blanks
    TDiffLineKind Kind = dkUnchanged;

    bool IsFiller() const { return Number == 0; }
    // The number left-aligned in a field of five characters (six from line
    // 100000 on), directly followed by the text; a single blank for a filler.
    // The viewer's text search runs over these strings.
    QString DisplayString() const;
};

// The rows of one side, in order. Kept as a gap buffer: the listing inserts
// fillers front to back, so each insertion only moves the rows between the
// previous insertion and this one, and applying a listing to a long file
// costs time in proportion to the file, not to file length times fillers.
class TDiffSideList {
public:
    int Count() const { return int(m_rows.size()) - gapLength(); }
    const TDiffRow &At(int index) const { return m_rows[physical(index)]; }
    TDiffRow &At(int index) { return m_rows[physical(index)]; }

    void Clear();
    // Makes room for `rows` rows in all, so that appending up to there moves
    // no row.
    void Reserve(int rows);
    void Append(TDiffRow row);
    // Inserts a filler row before `index` (0 <= index <= Count()).
    void InsertFiller(int index);

    // The index of the row numbered `number`: searched from index number-1
    // (0 for number 0) towards the end, passing over fillers and rows with
    // lower numbers; a row with a higher number ends the search. -1 when not
    // found.
    int LookUp(int number) const;

private:
    int gapLength() const { return m_gapEnd - m_gapStart; }
    size_t physical(int index) const { return size_t(index < m_gapStart ? index : index + gapLength()); }
    void insertAt(int index, TDiffRow row);
    void moveGapTo(int index);
    void grow();
    void growTo(int capacity);

    std::vector<TDiffRow> m_rows; // rows, with the unused slots [gapStart, gapEnd)
    int m_gapStart = 0;
    int m_gapEnd = 0;
};
