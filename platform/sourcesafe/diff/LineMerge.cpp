/*
 * Merges three texts by lines: `MergeInput` reduces base, theirs and yours to line classes and
 * diffs the base against each side. `regionsOf` walks both hunk lists in base order through two
 * `SideWalk` cursors, joining hunks that overlap or touch into one region and filling the gaps
 * with Unchanged regions. `mergeTexts` writes each region through `MergeWriter`: yours' lines for
 * Unchanged, Yours and Both, theirs' lines for Theirs, and a marked block for Conflict, whose
 * position it records. When either difference is empty it returns the other side's bytes
 * unchanged.
 */
#include "LineMerge.h"

#include "LineClasses.h"
#include "LineDiff.h"

#include <algorithm>
#include <cstring>

namespace qgt::ssdiff {

namespace {

// The three texts reduced to shared line classes, and the two differences
// with the base.
struct MergeInput {
    std::vector<int> base, theirs, yours;
    std::vector<DiffHunk> toTheirs, toYours;

    MergeInput(const std::vector<std::string_view> &b, const std::vector<std::string_view> &t,
               const std::vector<std::string_view> &y)
    {
        // One `LineClasses` object classifies all three texts, so equal class numbers mean equal
        // lines across texts; `sameChange` relies on this.
        LineClasses classes(false, false, b.size() + t.size() + y.size());
        base = classes.classify(b);
        theirs = classes.classify(t);
        yours = classes.classify(y);
        toTheirs = diffClasses(base, theirs);
        toYours = diffClasses(base, yours);
    }
};

// One side's hunks as the walk over the base consumes them. `offset` is
// the side's line number minus the base's, after the hunks consumed.
struct SideWalk {
    const std::vector<DiffHunk> &hunks;
    size_t next = 0;
    // After each hunk is consumed, `offset` grows by its rightCount − leftCount, so base line n
    // maps to side line n + offset in the following unchanged stretch.
    int offset = 0;

    bool more() const { return next < hunks.size(); }
    // A hunk that starts exactly at `baseLine` also counts, which is how a change touching the
    // region joins it.
    bool startsBy(int baseLine) const { return more() && hunks[next].leftStart <= baseLine; }
    int nextStart() const { return hunks[next].leftStart; }
};

bool sameChange(const DiffHunk &t, const DiffHunk &y, const MergeInput &in)
{
    // The two changes must replace the same base lines with the same classes; `rightStart` may
    // differ between the sides, because earlier hunks can leave different offsets.
    return t.leftStart == y.leftStart && t.leftCount == y.leftCount && t.rightCount == y.rightCount
           && std::equal(in.theirs.begin() + t.rightStart, in.theirs.begin() + t.rightStart + t.rightCount,
                         in.yours.begin() + y.rightStart);
}

// Walks both sides' hunks in base order, gathering each group of hunks that
// overlap or touch one another into one region.
std::vector<MergeRegion> regionsOf(const MergeInput &in)
{
    using Kind = MergeRegion::Kind;
    std::vector<MergeRegion> regions;
    SideWalk t{in.toTheirs}, y{in.toYours};
    int basePos = 0; // the first base line no region holds yet
    // Emits an Unchanged region from `basePos` up to `end`, with each side shifted by its current
    // offset; an empty stretch emits nothing.
    auto unchangedUpTo = [&](int end) {
        if (end > basePos)
            regions.push_back({Kind::Unchanged,
                               {basePos, end - basePos},
                               {basePos + t.offset, end - basePos},
                               {basePos + y.offset, end - basePos}});
        basePos = end;
    };
    while (t.more() || y.more()) {
        // On a tie theirs is taken first, but the growing loop absorbs both sides' hunks at that
        // start either way.
        const bool theirsFirst = t.more() && (!y.more() || t.nextStart() <= y.nextStart());
        const int start = theirsFirst ? t.nextStart() : y.nextStart();
        unchangedUpTo(start);
        // The indices and offsets from before the region give its first lines in each side.
        const size_t firstT = t.next, firstY = y.next;
        const int offsetT = t.offset, offsetY = y.offset;
        // Hunks of one side never touch each other (an unchanged line lies
        // between them), so whatever touches the region so far touches a
        // hunk of the other side.
        int end = start;
        // The loop repeats until neither side adds a hunk, since each absorbed hunk may extend
        // `end` and reach further hunks. For example, base "a b c d e" with theirs changing b and
        // d and yours changing c: b gives end 2, c starts at 2 and gives 3, and d starts at 3 and
        // gives 4.
        for (bool grew = true; grew;) {
            grew = false;
            for (SideWalk *side : {&t, &y}) {
                while (side->startsBy(end)) {
                    const DiffHunk &h = side->hunks[side->next++];
                    end = std::max(end, h.leftStart + h.leftCount);
                    side->offset += h.rightCount - h.leftCount;
                    grew = true;
                }
            }
        }
        const size_t countT = t.next - firstT, countY = y.next - firstY;
        // A region with hunks of only one side takes that side; two identical single hunks take
        // the change once; anything else conflicts.
        Kind kind = Kind::Conflict;
        if (countY == 0)
            kind = Kind::Theirs;
        else if (countT == 0)
            kind = Kind::Yours;
        else if (countT == 1 && countY == 1 && sameChange(t.hunks[firstT], y.hunks[firstY], in))
            kind = Kind::Both;
        const int length = end - start;
        regions.push_back({kind,
                           {start, length},
                           {start + offsetT, length + t.offset - offsetT},
                           {start + offsetY, length + y.offset - offsetY}});
        basePos = end;
    }
    unchangedUpTo(int(in.base.size()));
    return regions;
}

// Appends lines to the merged text, giving a line that had no terminator
// one when another line follows it.
class MergeWriter {
public:
    explicit MergeWriter(std::string_view eol, size_t expectedBytes) : m_eol(eol) { m_out.reserve(expectedBytes); }

    void line(std::string_view text, std::string_view terminator)
    {
        // A pending line without a terminator gets `m_eol` before the next line, so only the final
        // line can end unterminated.
        if (m_unterminated)
            m_out.append(m_eol);
        m_out.append(text);
        m_out.append(terminator);
        m_unterminated = terminator.empty();
        ++m_lines;
    }
    void lines(const TextLines &from, const LineRange &range)
    {
        for (int i = range.start; i < range.end(); ++i)
            line(from[size_t(i)], from.terminator(size_t(i)));
    }
    void marker(const char *sign, const std::string &label)
    {
        // Seven copies of the sign, such as "<<<<<<<", followed by a space and the label when the
        // label is given.
        std::string text(7, *sign);
        if (!label.empty())
            text += ' ' + label;
        line(text, m_eol);
    }
    int lineCount() const { return m_lines; }
    // Moves the buffer out; the writer is not used again afterwards.
    std::string take() { return std::move(m_out); }

private:
    std::string_view m_eol;
    std::string m_out;
    bool m_unterminated = false;
    int m_lines = 0;
};

std::string_view firstTerminator(const TextLines &text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (!text.terminator(i).empty())
            return text.terminator(i);
    return {};
}

std::string_view lineEndOf(const TextLines &yours, const TextLines &theirs)
{
    // The first terminator found in yours is preferred, then the first in theirs; "\n" is used
    // when neither has one.
    for (const TextLines *text : {&yours, &theirs})
        if (const std::string_view eol = firstTerminator(*text); !eol.empty())
            return eol;
    return "\n";
}

} // namespace

std::vector<MergeRegion> mergeRegions(const std::vector<std::string_view> &base,
                                      const std::vector<std::string_view> &theirs,
                                      const std::vector<std::string_view> &yours)
{
    return regionsOf(MergeInput(base, theirs, yours));
}

MergedText mergeTexts(const TextLines &base, const TextLines &theirs, const TextLines &yours, const MergeLabels &labels)
{
    const MergeInput in(base.lines(), theirs.lines(), yours.lines());
    MergedText result;
    // Yours is tested first, so when neither side changed anything the result is theirs' bytes.
    if (in.toYours.empty()) {
        result.bytes = std::string(theirs.bytes());
        return result;
    }
    if (in.toTheirs.empty()) {
        result.bytes = std::string(yours.bytes());
        return result;
    }
    // Reserves yours' size plus a sixteenth of theirs' as the expected output size.
    MergeWriter out(lineEndOf(yours, theirs), yours.bytes().size() + theirs.bytes().size() / 16);
    using Kind = MergeRegion::Kind;
    for (const MergeRegion &r : regionsOf(in)) {
        switch (r.kind) {
        case Kind::Unchanged:
        case Kind::Yours:
        case Kind::Both:
            out.lines(yours, r.yours);
            break;
        case Kind::Theirs:
            out.lines(theirs, r.theirs);
            break;
        case Kind::Conflict: {
            // `first` is the merged-text line index of the "<<<<<<<" marker; the recorded range
            // runs through the ">>>>>>>" marker.
            const int first = out.lineCount();
            out.marker("<", labels.yours);
            out.lines(yours, r.yours);
            out.marker("|", labels.base);
            out.lines(base, r.base);
            out.marker("=", std::string());
            out.lines(theirs, r.theirs);
            out.marker(">", labels.theirs);
            result.conflicts.push_back({r.base, r.theirs, r.yours, {first, out.lineCount() - first}});
            break;
        }
        }
    }
    result.bytes = out.take();
    return result;
}

// Any NUL byte makes the text binary; empty bytes are not binary.
bool isBinaryText(std::string_view bytes) { return std::memchr(bytes.data(), 0, bytes.size()) != nullptr; }

} // namespace qgt::ssdiff
