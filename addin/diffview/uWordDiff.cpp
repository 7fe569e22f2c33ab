#include "uWordDiff.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Above this many cells the table of a longest common subsequence is not
// built: the middle part of such lines counts as changed as a whole.
constexpr std::int64_t kMaxTableCells = 4'000'000;

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The words of a line as runs: letters/digits/'_' runs, blank runs, and
// every other character alone.
std::vector<TTextRun> words(QStringView line)
{
    std::vector<TTextRun> out;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        int j = i + 1;
        if (isWordChar(line[i])) {
            while (j < n && isWordChar(line[j]))
                ++j;
        } else if (line[i] == QLatin1Char(' ')) {
            while (j < n && line[j] == QLatin1Char(' '))
                ++j;
        }
        out.push_back({i, j - i});
        i = j;
    }
    return out;
}

// Pairs (a, b) of a longest common subsequence of two sequences of `na` and
// `nb` elements, in order. Common ends are matched first; a middle too large
// for the table stays unmatched.
std::vector<std::pair<int, int>> commonPairs(int na, int nb, const std::function<bool(int, int)> &equal)
{
    std::vector<std::pair<int, int>> pairs;
    int head = 0;
    while (head < na && head < nb && equal(head, head))
        pairs.emplace_back(head, head), ++head;
    int tail = 0;
    while (tail < na - head && tail < nb - head && equal(na - 1 - tail, nb - 1 - tail))
        ++tail;
    const int a0 = head, a1 = na - tail, b0 = head, b1 = nb - tail;
    const int rows = a1 - a0, cols = b1 - b0;
    if (rows > 0 && cols > 0 && std::int64_t(rows + 1) * (cols + 1) <= kMaxTableCells) {
        // lengths[i][j]: the longest common subsequence of a[a0+i..a1) and b[b0+j..b1).
        std::vector<int> lengths(size_t(rows + 1) * size_t(cols + 1), 0);
        auto at = [&](int i, int j) -> int & { return lengths[size_t(i) * size_t(cols + 1) + size_t(j)]; };
        for (int i = rows - 1; i >= 0; --i)
            for (int j = cols - 1; j >= 0; --j)
                at(i, j) = equal(a0 + i, b0 + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        int i = 0, j = 0;
        while (i < rows && j < cols) {
            if (equal(a0 + i, b0 + j)) {
                pairs.emplace_back(a0 + i, b0 + j);
                ++i, ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (int k = tail; k > 0; --k)
        pairs.emplace_back(na - k, nb - k);
    return pairs;
}

void addRun(std::vector<TTextRun> &runs, int start, int length)
{
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().Start + runs.back().Length == start)
        runs.back().Length += length;
    else
        runs.push_back({start, length});
}

// The characters of two replaced stretches compared one by one: adds their
// differing characters and says true, or adds nothing and says false when
// the stretches share too little for that to read well.
bool characterRuns(QStringView left, int leftStart, QStringView right, int rightStart, TWordDifference &out)
{
    const QStringView a = left.mid(leftStart), b = right.mid(rightStart);
    const auto pairs = commonPairs(int(a.size()), int(b.size()), [&](int i, int j) { return a[i] == b[j]; });
    if (pairs.empty() || pairs.size() * 2 < size_t(std::min(a.size(), b.size())))
        return false;
    int i = 0, j = 0;
    for (const auto &[pi, pj] : pairs) {
        addRun(out.Left, leftStart + i, pi - i);
        addRun(out.Right, rightStart + j, pj - j);
        i = pi + 1;
        j = pj + 1;
    }
    addRun(out.Left, leftStart + i, int(a.size()) - i);
    addRun(out.Right, rightStart + j, int(b.size()) - j);
    return true;
}

} // namespace

TWordDifference WordDifference(QStringView left, QStringView right)
{
    TWordDifference out;
    const std::vector<TTextRun> lw = words(left), rw = words(right);
    auto text = [](QStringView line, const TTextRun &w) { return line.mid(w.Start, w.Length); };
    auto pairs = commonPairs(int(lw.size()), int(rw.size()),
                             [&](int i, int j) { return text(left, lw[size_t(i)]) == text(right, rw[size_t(j)]); });
    // A sentinel pair past both ends closes the last stretch.
    pairs.emplace_back(int(lw.size()), int(rw.size()));
    int i = 0, j = 0;
    for (const auto &[pi, pj] : pairs) {
        // Words [i, pi) on the left were replaced by words [j, pj) on the right.
        const int ls = i < pi ? lw[size_t(i)].Start : 0,
                  le = i < pi ? lw[size_t(pi - 1)].Start + lw[size_t(pi - 1)].Length : 0;
        const int rs = j < pj ? rw[size_t(j)].Start : 0,
                  re = j < pj ? rw[size_t(pj - 1)].Start + rw[size_t(pj - 1)].Length : 0;
        const bool both = i < pi && j < pj;
        if (!both || !characterRuns(left.first(le), ls, right.first(re), rs, out)) {
            if (i < pi)
                addRun(out.Left, ls, le - ls);
            if (j < pj)
                addRun(out.Right, rs, re - rs);
        }
        i = pi + 1;
        j = pj + 1;
    }
    return out;
}

std::vector<QStringView> RunTexts(QStringView line, const std::vector<TTextRun> &runs)
{
    std::vector<QStringView> out;
    for (const TTextRun &r : runs)
        out.push_back(line.mid(r.Start, r.Length));
    return out;
}
