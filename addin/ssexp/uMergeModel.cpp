/*
 * Merges base, theirs and yours once in the constructor. It keeps the merge's bytes as the
 * editable result and a copy of each conflict's block lines as first written, and builds aligned
 * pane rows from the merge regions of the same three texts. After every change of the result,
 * findBlocks scans it again. A block that still equals one the merge wrote keeps that conflict's
 * index; any other block is split at its own markers. take swaps the current block's byte span for
 * side lines and rescans, so the index then falls on the block that followed.
 */
#include "uMergeModel.h"

#include <QStringDecoder>

#include <algorithm>
#include <cassert>

using qgt::ssdiff::LineRange;
using qgt::ssdiff::MergeRegion;
using qgt::ssdiff::TextLines;

namespace {

std::string bytesOf(const QByteArray &bytes) { return std::string(bytes.constData(), size_t(bytes.size())); }

// Decodes the whole array only to read the decoder's error flag; the decoded text is thrown away.
bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// A line shorter than the marker yields a shorter substring and so never matches.
bool startsWith(std::string_view line, std::string_view marker) { return line.substr(0, marker.size()) == marker; }

// Byte offsets of lines [first, first + count) of `lines`, terminators included.
std::pair<size_t, size_t> spanOf(const TextLines &lines, int first, int count)
{
    const char *start = lines.bytes().data();
    // Offsets come from pointer differences against bytes(), so every line view must point into
    // that same buffer. count must be at least 1. Example: "a\nb\n" with first 1, count 1 gives
    // from 2 and to 2 + 1 + 1 = 4.
    const size_t from = size_t(lines[size_t(first)].data() - start);
    const size_t last = size_t(first + count - 1);
    const size_t to = size_t(lines[last].data() - start) + lines[last].size() + lines.terminator(last).size();
    return {from, to};
}

} // namespace

TMergeModel::TMergeModel(const QByteArray &base, const QByteArray &theirs, const QByteArray &yours, int baseVersion,
                         int theirsVersion)
    : m_base(bytesOf(base)), m_theirs(bytesOf(theirs)), m_yours(bytesOf(yours)), m_baseVersion(baseVersion),
      m_theirsVersion(theirsVersion), m_utf8(validUtf8(base) && validUtf8(theirs) && validUtf8(yours))
{
    // A line end is taken from yours' first line, else theirs', else "\n". An empty text or a
    // one-line text without an end gives none. Example: yours "a\r\nB2\r\n" gives "\r\n".
    if (!m_yours.empty() && !m_yours.terminator(0).empty())
        m_eol = std::string(m_yours.terminator(0));
    else if (!m_theirs.empty() && !m_theirs.terminator(0).empty())
        m_eol = std::string(m_theirs.terminator(0));
    else
        m_eol = "\n";

    // The same names SS writes on the markers, so that a block of SS Merge
    // and one of this window read alike.
    const qgt::ssdiff::MergeLabels labels{"yours", "version " + std::to_string(baseVersion),
                                          "version " + std::to_string(theirsVersion)};
    qgt::ssdiff::MergedText merged = qgt::ssdiff::mergeTexts(m_base, m_theirs, m_yours, labels);
    m_result = std::move(merged.bytes);
    m_merged = std::move(merged.conflicts);
    // Each conflict's merged range indexes lines of the result, so its block is copied out here;
    // matchesAt later compares against these copies to tell an untouched block from a hand-edited
    // one.
    const TextLines first{std::string(m_result)};
    for (const qgt::ssdiff::MergeConflict &c : m_merged) {
        std::vector<std::string> block;
        for (int i = c.merged.start; i < c.merged.end(); ++i)
            block.emplace_back(first[size_t(i)]);
        m_blockLines.push_back(std::move(block));
    }
    buildRows();
    findBlocks();
    m_current = m_blocks.empty() ? -1 : 0;
}

QString TMergeModel::decode(std::string_view bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                  : QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

void TMergeModel::buildRows()
{
    const std::vector<MergeRegion> regions =
        qgt::ssdiff::mergeRegions(m_base.lines(), m_theirs.lines(), m_yours.lines());
    // Emits exactly `height` rows for one side. Rows past range.count are fillers with no Number
    // or Text. Number is 1-based, and tabs become two spaces.
    auto append = [this](TDiffSideList &rows, const TextLines &text, LineRange range, int height, bool changed) {
        const TDiffLineKind kind = changed ? dkChanged : dkUnchanged;
        for (int k = 0; k < height; ++k) {
            TDiffRow row;
            row.Kind = kind;
            if (k < range.count) {
                row.Number = range.start + k + 1;
                row.Text = decode(text[size_t(range.start + k)]).replace(QLatin1Char('\t'), QStringLiteral("  "));
            }
            rows.Append(std::move(row));
        }
    };
    for (const MergeRegion &r : regions) {
        using Kind = MergeRegion::Kind;
        // Every side gets the tallest side's row count. Example: base 1 line, theirs 2, yours 1
        // gives height 2, so base and yours each get one filler row.
        const int height = std::max({r.base.count, r.theirs.count, r.yours.count});
        const bool conflict = r.kind == Kind::Conflict;
        if (conflict)
            m_conflictRows.push_back({m_baseRows.Count(), height});
        // Base rows are marked changed only inside a conflict; a side's rows are marked changed
        // when that side or both changed the region.
        const bool theirsChanged = conflict || r.kind == Kind::Theirs || r.kind == Kind::Both;
        const bool yoursChanged = conflict || r.kind == Kind::Yours || r.kind == Kind::Both;
        append(m_baseRows, m_base, r.base, height, conflict);
        append(m_theirsRows, m_theirs, r.theirs, height, theirsChanged);
        append(m_yoursRows, m_yours, r.yours, height, yoursChanged);
    }
    // The merged text and the regions come from one merge: a conflict each.
    assert(m_conflictRows.size() == m_merged.size());
}

// Linear scan over half-open row ranges [FirstRow, FirstRow + RowCount).
int TMergeModel::ConflictOfRow(int row) const
{
    for (size_t i = 0; i < m_conflictRows.size(); ++i)
        if (row >= m_conflictRows[i].FirstRow && row < m_conflictRows[i].FirstRow + m_conflictRows[i].RowCount)
            return int(i);
    return -1;
}

bool TMergeModel::ConflictOpen(int original) const
{
    return std::any_of(m_blocks.begin(), m_blocks.end(), [original](const Block &b) { return b.Original == original; });
}

// Compares line contents without their terminators, so a block whose only change is its line ends
// still counts as the merge's.
bool TMergeModel::matchesAt(const TextLines &lines, int at, int original) const
{
    const std::vector<std::string> &block = m_blockLines[size_t(original)];
    // Keeps a block near the end of the result from reading past the last line.
    if (size_t(at) + block.size() > lines.size())
        return false;
    for (size_t k = 0; k < block.size(); ++k)
        if (lines[size_t(at) + k] != block[k])
            return false;
    return true;
}

void TMergeModel::findBlocks()
{
    m_blocks.clear();
    const TextLines lines{std::string(m_result)};
    const int count = int(lines.size());
    int nextOriginal = 0;
    for (int i = 0; i < count;) {
        if (!startsWith(lines[size_t(i)], "<<<<<<<")) {
            ++i;
            continue;
        }
        Block b;
        b.FirstLine = i;
        // Starts after the last conflict already matched, so each conflict is matched at most once
        // and in order. A later one still matches when earlier blocks were decided.
        for (int j = nextOriginal; j < int(m_merged.size()) && b.Original < 0; ++j)
            if (matchesAt(lines, i, j))
                b.Original = j;
        if (b.Original >= 0) {
            const qgt::ssdiff::MergeConflict &c = m_merged[size_t(b.Original)];
            b.LineCount = int(m_blockLines[size_t(b.Original)].size());
            b.Yours = {i + 1, c.yours.count};
            b.Base = {b.Yours.end() + 1, c.base.count};
            b.Theirs = {b.Base.end() + 1, c.theirs.count};
            nextOriginal = b.Original + 1;
        } else {
            // A block changed by hand: its parts are what lies between its
            // markers; an opening marker that is never closed is no block.
            int end = i + 1, bar = -1, equals = -1;
            // Only a ||||||| before any ======= counts, and only the first ======= counts.
            for (; end < count && !startsWith(lines[size_t(end)], ">>>>>>>"); ++end) {
                if (bar < 0 && equals < 0 && startsWith(lines[size_t(end)], "|||||||"))
                    bar = end;
                if (equals < 0 && startsWith(lines[size_t(end)], "======="))
                    equals = end;
            }
            // Skips just the opening line and scans on, so later blocks are still found.
            if (end == count) {
                ++i;
                continue;
            }
            const int yoursEnd = bar >= 0 ? bar : (equals >= 0 ? equals : end);
            b.Yours = {i + 1, yoursEnd - i - 1};
            b.Base = bar >= 0 ? LineRange{bar + 1, (equals >= 0 ? equals : end) - bar - 1} : LineRange{yoursEnd, 0};
            b.Theirs = equals >= 0 ? LineRange{equals + 1, end - equals - 1} : LineRange{end, 0};
            b.LineCount = end - i + 1;
        }
        m_blocks.push_back(b);
        i = b.FirstLine + b.LineCount;
    }
    // Keeps the index. After block i is decided, the block that followed it sits at i; deciding
    // the last block moves to the new last one.
    if (m_blocks.empty())
        m_current = -1;
    else
        m_current = std::clamp(m_current, 0, int(m_blocks.size()) - 1);
}

bool TMergeModel::Next()
{
    // Fails with no block left or when already at the last one.
    if (m_current < 0 || m_current + 1 >= int(m_blocks.size()))
        return false;
    ++m_current;
    return true;
}

bool TMergeModel::Previous()
{
    if (m_current <= 0)
        return false;
    --m_current;
    return true;
}

void TMergeModel::TakeTheirs() { take(Side::Theirs); }
void TMergeModel::TakeYours() { take(Side::Yours); }
void TMergeModel::TakeBoth() { take(Side::Both); }

// Returns the range's bytes with their terminators, or nothing for an empty range. `last` means
// these lines end the result.
std::string TMergeModel::linesOf(const TextLines &text, LineRange range, bool last) const
{
    if (range.count == 0)
        return {};
    const auto [from, to] = spanOf(text, range.start, range.count);
    std::string out(text.bytes().substr(from, to - from));
    // A last line without terminator that no longer ends the text gets one.
    if (!last && text.terminator(size_t(range.end() - 1)).empty())
        out += m_eol;
    return out;
}

void TMergeModel::take(Side side)
{
    if (m_current < 0)
        return;
    const Block b = m_blocks[size_t(m_current)];
    const TextLines lines{std::string(m_result)};
    const auto [from, to] = spanOf(lines, b.FirstLine, b.LineCount);
    // When the block ends the result, the last part taken may keep its missing final line end.
    const bool atEnd = to == m_result.size();
    // A block the merge wrote takes the sides' own lines, terminators and
    // all; a block edited by hand takes what is between its markers.
    auto part = [&](Side s, bool last) {
        // A block the merge wrote takes lines from the source text, keeping that text's own line
        // ends.
        if (b.Original >= 0) {
            const qgt::ssdiff::MergeConflict &c = m_merged[size_t(b.Original)];
            return s == Side::Theirs ? linesOf(m_theirs, c.theirs, last) : linesOf(m_yours, c.yours, last);
        }
        return linesOf(lines, s == Side::Theirs ? b.Theirs : b.Yours, last);
    };
    std::string with;
    if (side == Side::Both) {
        // Theirs counts as last only when yours adds nothing after it. Example: theirs "a\nB1" and
        // yours "a\nB2" give "a\nB1\nB2" for Both.
        const bool yoursEmpty = (b.Original >= 0 ? m_merged[size_t(b.Original)].yours.count : b.Yours.count) == 0;
        with = part(Side::Theirs, atEnd && yoursEmpty) + part(Side::Yours, atEnd);
    } else {
        with = part(side, atEnd);
    }
    // The result changed, so blocks and the current index must be found again.
    m_result.replace(from, to - from, with);
    findBlocks();
}

// Only occurrences of m_eol are turned into "\n"; with "\n" files the text stays as it is.
QString TMergeModel::EditorText() const
{
    QString text = ResultText();
    if (m_eol != "\n")
        text.replace(QString::fromLatin1(m_eol.data(), qsizetype(m_eol.size())), QStringLiteral("\n"));
    return text;
}

void TMergeModel::SetResultText(const QString &text)
{
    // Encodes the same way decode read the text, so Latin-1 bytes come back unchanged.
    const QByteArray encoded = m_utf8 ? text.toUtf8() : text.toLatin1();
    std::string bytes;
    bytes.reserve(size_t(encoded.size()));
    for (const char c : encoded) {
        // Every "\n" becomes the file's line end. Example: "a\nmine\n" with "\r\n" becomes
        // "a\r\nmine\r\n".
        if (c == '\n')
            bytes += m_eol;
        else
            bytes += c;
    }
    m_result = std::move(bytes);
    findBlocks();
}
