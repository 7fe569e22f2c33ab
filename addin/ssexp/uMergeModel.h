// TMergeModel: what the merge window decides, without a widget. It merges
// the version a check-out started from (base), SourceSafe's latest version
// (theirs) and the working file (yours) with SourceSafe's own three-way line
// merge, lays the three texts out in aligned rows for the window's panes, and
// keeps the result, in which every conflict not yet decided is a conflict
// block (<<<<<<< yours / ||||||| version B / ======= / >>>>>>> version N).
//
// The result text is the truth: a conflict is left as long as its block is
// in the result, whether the user decides it with Take Theirs / Yours / Both
// or edits the block away by hand. The current conflict is an index into the
// blocks left, so deciding one makes the next one current.
//
// Bytes are bytes: the texts are shown as UTF-8 when all three are valid
// UTF-8, else as Latin-1, which gives every byte back unchanged.
#pragma once

#include "LineMerge.h"
#include "diffview/uDiffRows.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

class TMergeModel {
public:
    // A conflict block of the result: its lines in the result and the rows
    // of the aligned panes it stands for (-1 when its lines are no longer
    // those of a conflict the merge found, after editing by hand).
    struct Block {
        int FirstLine = 0;
        int LineCount = 0;
        int Original = -1; // index of the merge's conflict; -1 unknown
        // Lines of the result between its markers.
        qgt::ssdiff::LineRange Yours, Base, Theirs;
    };
    // Rows of the panes that a conflict of the merge takes.
    struct ConflictRows {
        int FirstRow = 0;
        int RowCount = 0;
    };

    TMergeModel(const QByteArray &base, const QByteArray &theirs, const QByteArray &yours, int baseVersion,
                int theirsVersion);

    // The aligned rows of the three panes (the same count each).
    const TDiffSideList &BaseRows() const { return m_baseRows; }
    const TDiffSideList &TheirsRows() const { return m_theirsRows; }
    const TDiffSideList &YoursRows() const { return m_yoursRows; }
    // The merge's conflicts in the panes, in order.
    const std::vector<ConflictRows> &Conflicts() const { return m_conflictRows; }
    // The conflict of the merge the row belongs to, -1 none.
    int ConflictOfRow(int row) const;

    // Conflict blocks still in the result, in order.
    const std::vector<Block> &BlocksLeft() const { return m_blocks; }
    int ConflictsLeft() const { return int(m_blocks.size()); }
    // Whether the merge's conflict `original` still has its block in the result.
    bool ConflictOpen(int original) const;
    bool CanSave() const { return m_blocks.empty(); }

    // Index into BlocksLeft(), -1 when none is left.
    int Current() const { return m_current; }
    // The merge's conflict that is current, -1 when none (or unknown).
    int CurrentOriginal() const { return m_current < 0 ? -1 : m_blocks[size_t(m_current)].Original; }
    // Moves to the next / previous block left; false (and no move) at the end.
    bool Next();
    bool Previous();

    // Replace the current block by their lines, your lines, or theirs
    // followed by yours. Nothing when no block is left.
    void TakeTheirs();
    void TakeYours();
    void TakeBoth();

    // The result as bytes, and as the text the result pane edits.
    const std::string &Result() const { return m_result; }
    QByteArray ResultBytes() const { return QByteArray(m_result.data(), qsizetype(m_result.size())); }
    QString ResultText() const { return decode(m_result); }
    // The result as a text editor holds it: every line ended by "\n".
    QString EditorText() const;
    // The user edited the result pane: `text` (lines ended by "\n", as a
    // text editor gives them) becomes the result, its lines ending as the
    // merge's marker lines do.
    void SetResultText(const QString &text);

    int BaseVersion() const { return m_baseVersion; }
    int TheirsVersion() const { return m_theirsVersion; }
    bool ShownAsUtf8() const { return m_utf8; }

private:
    enum class Side { Theirs, Yours, Both };
    void take(Side side);
    void buildRows();
    void findBlocks();
    bool matchesAt(const qgt::ssdiff::TextLines &lines, int at, int original) const;
    std::string linesOf(const qgt::ssdiff::TextLines &text, qgt::ssdiff::LineRange range, bool last) const;
    QString decode(std::string_view bytes) const;

    qgt::ssdiff::TextLines m_base, m_theirs, m_yours;
    int m_baseVersion = 0;
    int m_theirsVersion = 0;
    bool m_utf8 = true;
    std::string m_eol; // how marker lines and edited lines end

    std::vector<qgt::ssdiff::MergeConflict> m_merged;   // the merge's conflicts, in order
    std::vector<std::vector<std::string>> m_blockLines; // each conflict's block as first written
    TDiffSideList m_baseRows, m_theirsRows, m_yoursRows;
    std::vector<ConflictRows> m_conflictRows;

    std::string m_result;
    std::vector<Block> m_blocks; // found again after every change of m_result
    int m_current = -1;
};
