/*
 * Tests `diffLines` and `diffClasses` four ways: fixed small cases against exact hunks, the two
 * `DiffOptions` flags, random pairs checked for a shortest script, and a large shuffled input
 * checked only for a valid one. `checkScript` replays the hunks over both inputs, and `lcsLength`
 * supplies the edit count a shortest script must reach, |a| + |b| − 2·LCS.
 */
#include "LineDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using qgt::ssdiff::diffClasses;
using qgt::ssdiff::DiffHunk;
using qgt::ssdiff::diffLines;
using qgt::ssdiff::DiffOptions;

namespace {

std::vector<std::string_view> views(const std::vector<std::string> &lines) { return {lines.begin(), lines.end()}; }

// Longest common subsequence by the usual table, kept to two rows of b.size() + 1 entries; an
// empty input gives 0.
int lcsLength(const std::vector<int> &a, const std::vector<int> &b)
{
    std::vector<int> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        // After the swap `prev` holds row i; `cur` is rewritten from index 1 on the next pass, and
        // `cur[0]` stays 0 as the table's first column needs.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// Walks the script: the lines between hunks must be equal pairwise, the hunks
// in order and inside the texts. Returns the number of lines edited.
int checkScript(const std::vector<int> &a, const std::vector<int> &b, const std::vector<DiffHunk> &hunks)
{
    int i = 0, j = 0, edited = 0;
    for (const DiffHunk &h : hunks) {
        EXPECT_GE(h.leftStart, i);
        // The gap before a hunk is an equal run, so it must be equally long in both texts.
        EXPECT_EQ(h.leftStart - i, h.rightStart - j) << "equal runs differ in length";
        // A hunk that changes no line is not allowed.
        EXPECT_GT(h.leftCount + h.rightCount, 0);
        for (; i < h.leftStart; ++i, ++j)
            EXPECT_EQ(a[i], b[j]) << "unchanged pair " << i << "/" << j;
        i += h.leftCount;
        j += h.rightCount;
        edited += h.leftCount + h.rightCount;
    }
    // The equal run after the last hunk must also be equally long on both sides.
    EXPECT_EQ(int(a.size()) - i, int(b.size()) - j);
    for (; i < int(a.size()) && j < int(b.size()); ++i, ++j)
        EXPECT_EQ(a[i], b[j]) << "unchanged tail pair " << i << "/" << j;
    return edited;
}

struct KnownCase {
    const char *name;
    std::vector<std::string> left, right;
    std::vector<DiffHunk> hunks;
};

class LineDiffKnown : public ::testing::TestWithParam<KnownCase> {};

TEST_P(LineDiffKnown, FindsTheExpectedHunks)
{
    const KnownCase &c = GetParam();
    EXPECT_EQ(diffLines(views(c.left), views(c.right)), c.hunks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDiffKnown,
    ::testing::Values(KnownCase{"EqualTextsHaveNoHunks", {"a", "b"}, {"a", "b"}, {}},
                      KnownCase{"BothEmpty", {}, {}, {}},
                      KnownCase{"LeftEmptyIsOneInsertion", {}, {"a", "b"}, {{0, 0, 0, 2}}},
                      KnownCase{"RightEmptyIsOneDeletion", {"a", "b"}, {}, {{0, 2, 0, 0}}},
                      KnownCase{"OneLineChanged", {"a", "b", "c"}, {"a", "x", "c"}, {{1, 1, 1, 1}}},
                      KnownCase{"LineInsertedInTheMiddle", {"a", "c"}, {"a", "b", "c"}, {{1, 0, 1, 1}}},
                      KnownCase{"LastLineDeleted", {"a", "b", "c"}, {"a", "b"}, {{2, 1, 2, 0}}},
                      KnownCase{"TwoSeparateHunks",
                                {"a", "b", "c", "d", "e"},
                                {"a", "B", "c", "d", "E", "f"},
                                {{1, 1, 1, 1}, {4, 1, 4, 2}}},
                      KnownCase{"AllDifferent", {"a", "b"}, {"c", "d", "e"}, {{0, 2, 0, 3}}}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(LineDiff, IgnoringWhiteSpaceTreatsBlanksAndTabsAsAbsent)
{
    const std::vector<std::string> left{"begin", "  x := 1;", "end", "a b"};
    const std::vector<std::string> right{"begin", "\tx:=1;  ", "end", "ab", " "};
    EXPECT_EQ(diffLines(views(left), views(right), DiffOptions{true}), (std::vector<DiffHunk>{{4, 0, 4, 1}}))
        << "only the extra line of blanks is left, as an insertion";
    EXPECT_EQ(diffLines(views(left), views(right), DiffOptions{false}).size(), 2u);
}

TEST(LineDiff, IgnoringCaseFoldsLetters)
{
    const std::vector<std::string> left{"Begin", "END;"};
    const std::vector<std::string> right{"begin", "end;"};
    // Options `{false, true}` set only `ignoreCase`.
    EXPECT_TRUE(diffLines(views(left), views(right), DiffOptions{false, true}).empty());
    // Both lines differ and are adjacent, so they form a single hunk.
    EXPECT_EQ(diffLines(views(left), views(right)).size(), 1u);
}

TEST(LineDiff, RandomPairsGetAShortestValidScript)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        // Alphabets of 1 to 6 values give many repeated lines and so many shortest scripts to
        // choose between.
        const int alphabet = 1 + int(rng() % 6);
        std::vector<int> a(rng() % 40), b(rng() % 40);
        for (int &x : a)
            x = int(rng() % alphabet);
        // Half the time derive b from a by small edits, as real revisions are.
        if (round % 2) {
            b = a;
            for (int e = int(rng() % 5); e > 0; --e) {
                // `pos` may equal b.size(), which can only insert at the end; an erase needs a
                // position inside `b`.
                const size_t pos = b.empty() ? 0 : rng() % (b.size() + 1);
                if (rng() % 2 && pos < b.size())
                    b.erase(b.begin() + long(pos));
                else
                    b.insert(b.begin() + long(pos), int(rng() % (alphabet + 2)));
            }
        } else {
            for (int &x : b)
                x = int(rng() % alphabet);
        }
        const auto hunks = diffClasses(a, b);
        SCOPED_TRACE("round " + std::to_string(round));
        const int edited = checkScript(a, b, hunks);
        // For example a = {0, 1} and b = {1, 0} have an LCS of 1, so a shortest script edits 2 + 2
        // − 2 = 2 lines.
        EXPECT_EQ(edited, int(a.size() + b.size()) - 2 * lcsLength(a, b)) << "not a shortest script";
    }
}

TEST(LineDiff, ShuffledLargeInputStaysCorrectUnderTheCostLimit)
{
    // Every line matches somewhere but in scrambled order: the worst case for
    // the search, which must end with a valid (if not shortest) script.
    std::mt19937 rng(7);
    // Each of the 5000 classes occurs four times, so no line is unique to one side and none can be
    // set aside before the search.
    std::vector<int> a(20000);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = int(i % 5000);
    std::vector<int> b = a;
    std::shuffle(b.begin(), b.end(), rng);
    // The edited count is ignored here, because past the cost limit the script need not be
    // shortest.
    checkScript(a, b, diffClasses(a, b));
}

} // namespace
