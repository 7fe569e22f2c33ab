#include "LineDiff.h"

#include "LineClasses.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qgt::ssdiff {

namespace {

// Myers' search for the middle snake with divide and conquer, over two
// integer sequences. Marks every line that is not part of the common
// subsequence found; the marks are turned into hunks afterwards.
class MyersSearch {
public:
    MyersSearch(const std::vector<int> &a, const std::vector<int> &b, std::vector<char> &changedA,
                std::vector<char> &changedB)
        : m_a(a.data()), m_b(b.data()), m_changedA(changedA), m_changedB(changedB)
    {
        const size_t diagonals = a.size() + b.size() + 3;
        m_forward.resize(diagonals);
        m_backward.resize(diagonals);
        m_fd = m_forward.data() + b.size() + 1;
        m_bd = m_backward.data() + b.size() + 1;
        // Past this many steps a region is split at the best point reached
        // instead of searching on for the exact middle: keeps pathological
        // inputs from costing N*D time.
        m_tooExpensive = std::max(4096, int(4 * std::sqrt(double(diagonals))));
    }

    void compare(int xoff, int xlim, int yoff, int ylim);

private:
    struct Split {
        int x, y;
    };
    Split middleSnake(int xoff, int xlim, int yoff, int ylim) const;

    const int *m_a;
    const int *m_b;
    std::vector<char> &m_changedA;
    std::vector<char> &m_changedB;
    std::vector<int> m_forward, m_backward;
    int *m_fd; // furthest x reached forward, indexed by diagonal x - y
    int *m_bd; // furthest x reached backward, indexed by diagonal x - y
    int m_tooExpensive;
};

void MyersSearch::compare(int xoff, int xlim, int yoff, int ylim)
{
    // Iterative on the right half keeps the recursion depth at log(N).
    for (;;) {
        while (xoff < xlim && yoff < ylim && m_a[xoff] == m_b[yoff])
            ++xoff, ++yoff;
        while (xlim > xoff && ylim > yoff && m_a[xlim - 1] == m_b[ylim - 1])
            --xlim, --ylim;
        if (xoff == xlim || yoff == ylim) {
            std::fill(m_changedA.begin() + xoff, m_changedA.begin() + xlim, 1);
            std::fill(m_changedB.begin() + yoff, m_changedB.begin() + ylim, 1);
            return;
        }
        const Split s = middleSnake(xoff, xlim, yoff, ylim);
        const bool atStart = s.x == xoff && s.y == yoff;
        const bool atEnd = s.x == xlim && s.y == ylim;
        if (atStart || atEnd) {
            // Only the cost cut-off can land here; give the region up as one
            // change rather than loop.
            std::fill(m_changedA.begin() + xoff, m_changedA.begin() + xlim, 1);
            std::fill(m_changedB.begin() + yoff, m_changedB.begin() + ylim, 1);
            return;
        }
        compare(xoff, s.x, yoff, s.y);
        xoff = s.x;
        yoff = s.y;
    }
}

MyersSearch::Split MyersSearch::middleSnake(int xoff, int xlim, int yoff, int ylim) const
{
    int *const fd = m_fd;
    int *const bd = m_bd;
    const int dmin = xoff - ylim;
    const int dmax = xlim - yoff;
    const int fmid = xoff - yoff;
    const int bmid = xlim - ylim;
    int fmin = fmid, fmax = fmid;
    int bmin = bmid, bmax = bmid;
    const bool odd = ((fmid - bmid) & 1) != 0;

    fd[fmid] = xoff;
    bd[bmid] = xlim;

    for (int c = 1;; ++c) {
        // One more step forward on every reachable diagonal.
        if (fmin > dmin)
            fd[--fmin - 1] = -1;
        else
            ++fmin;
        if (fmax < dmax)
            fd[++fmax + 1] = -1;
        else
            --fmax;
        for (int d = fmax; d >= fmin; d -= 2) {
            const int tlo = fd[d - 1], thi = fd[d + 1];
            int x = tlo >= thi ? tlo + 1 : thi;
            int y = x - d;
            while (x < xlim && y < ylim && m_a[x] == m_b[y])
                ++x, ++y;
            fd[d] = x;
            if (odd && bmin <= d && d <= bmax && bd[d] <= x)
                return {x, y};
        }

        // One more step backward.
        if (bmin > dmin)
            bd[--bmin - 1] = INT_MAX;
        else
            ++bmin;
        if (bmax < dmax)
            bd[++bmax + 1] = INT_MAX;
        else
            --bmax;
        for (int d = bmax; d >= bmin; d -= 2) {
            const int tlo = bd[d - 1], thi = bd[d + 1];
            int x = tlo < thi ? tlo : thi - 1;
            int y = x - d;
            while (x > xoff && y > yoff && m_a[x - 1] == m_b[y - 1])
                --x, --y;
            bd[d] = x;
            if (!odd && fmin <= d && d <= fmax && x <= fd[d])
                return {x, y};
        }

        if (c < m_tooExpensive)
            continue;

        // Too costly: take whichever end got further towards the other.
        int fxybest = -1, fxbest = xoff;
        for (int d = fmax; d >= fmin; d -= 2) {
            int x = std::min(fd[d], xlim);
            int y = x - d;
            if (ylim < y)
                x = ylim + d, y = ylim;
            if (fxybest < x + y)
                fxybest = x + y, fxbest = x;
        }
        int bxybest = INT_MAX, bxbest = xlim;
        for (int d = bmax; d >= bmin; d -= 2) {
            int x = std::max(xoff, bd[d]);
            int y = x - d;
            if (y < yoff)
                x = yoff + d, y = yoff;
            if (x + y < bxybest)
                bxybest = x + y, bxbest = x;
        }
        if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff))
            return {fxbest, fxybest - fxbest};
        return {bxbest, bxybest - bxbest};
    }
}

// Lines whose class never occurs on the other side cannot match anything:
// mark them changed at once and leave them out of the search.
std::vector<int> keepMatchable(const std::vector<int> &seq, const std::vector<int> &countOther,
                               std::vector<char> &changed, std::vector<int> &originalIndex)
{
    std::vector<int> kept;
    kept.reserve(seq.size());
    originalIndex.clear();
    originalIndex.reserve(seq.size());
    for (size_t i = 0; i < seq.size(); ++i) {
        if (countOther[seq[i]] == 0) {
            changed[i] = 1;
        } else {
            kept.push_back(seq[i]);
            originalIndex.push_back(int(i));
        }
    }
    return kept;
}

std::vector<DiffHunk> hunksFromMarks(const std::vector<char> &changedA, const std::vector<char> &changedB)
{
    std::vector<DiffHunk> hunks;
    const int n = int(changedA.size()), m = int(changedB.size());
    int i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !changedA[i] && !changedB[j]) {
            ++i, ++j;
            continue;
        }
        DiffHunk h;
        h.leftStart = i;
        h.rightStart = j;
        while (i < n && changedA[i])
            ++i;
        while (j < m && changedB[j])
            ++j;
        h.leftCount = i - h.leftStart;
        h.rightCount = j - h.rightStart;
        hunks.push_back(h);
    }
    return hunks;
}

} // namespace

std::vector<DiffHunk> diffClasses(const std::vector<int> &left, const std::vector<int> &right)
{
    const int classes = 1
                        + std::max(left.empty() ? 0 : *std::max_element(left.begin(), left.end()),
                                   right.empty() ? 0 : *std::max_element(right.begin(), right.end()));
    std::vector<int> countLeft(classes, 0), countRight(classes, 0);
    for (int c : left)
        ++countLeft[c];
    for (int c : right)
        ++countRight[c];

    std::vector<char> changedLeft(left.size(), 0), changedRight(right.size(), 0);
    std::vector<int> indexLeft, indexRight;
    const std::vector<int> a = keepMatchable(left, countRight, changedLeft, indexLeft);
    const std::vector<int> b = keepMatchable(right, countLeft, changedRight, indexRight);

    std::vector<char> markA(a.size(), 0), markB(b.size(), 0);
    MyersSearch search(a, b, markA, markB);
    search.compare(0, int(a.size()), 0, int(b.size()));
    for (size_t k = 0; k < a.size(); ++k)
        if (markA[k])
            changedLeft[indexLeft[k]] = 1;
    for (size_t k = 0; k < b.size(); ++k)
        if (markB[k])
            changedRight[indexRight[k]] = 1;
    return hunksFromMarks(changedLeft, changedRight);
}

std::vector<DiffHunk> diffLines(const std::vector<std::string_view> &left, const std::vector<std::string_view> &right,
                                const DiffOptions &options)
{
    LineClasses classes(options.ignoreWhiteSpace, options.ignoreCase, left.size() + right.size());
    const std::vector<int> a = classes.classify(left);
    const std::vector<int> b = classes.classify(right);
    return diffClasses(a, b);
}

} // namespace qgt::ssdiff
