/*
 * Checks TextLines against its line-cutting rule in three ways: a table of named byte strings with
 * the lines each must give, two thousand random byte strings compared with a plain
 * character-by-character version of the rule, and moves of short and long contents. A further test
 * reads a missing file and expects the path in the error message.
 */
#include "TextLines.h"

#include <gtest/gtest.h>

#include <random>

using qgt::ssdiff::TextLines;

namespace {

// One table row: the test's name, the file's bytes and the lines they must cut into, terminators
// excluded.
struct SplitCase {
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
};

class TextLinesSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextLinesSplit, CutsLinesAtEveryKindOfLineEnd)
{
    const SplitCase &c = GetParam();
    TextLines t(c.bytes);
    // Sizes are asserted first so the loop below never indexes past either list.
    ASSERT_EQ(t.size(), c.lines.size());
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(std::string(t[i]), c.lines[i]) << "line " << i;
}

// The lambda makes each row's name the test's name, so gtest needs it to hold only letters, digits
// and underscores. "a\r\r\nb" shows the order of the checks: the first CR is not followed by LF,
// so it ends "a" alone, and the CR LF after it ends an empty line.
INSTANTIATE_TEST_SUITE_P(Cases, TextLinesSplit,
                         ::testing::Values(SplitCase{"EmptyFileHasNoLines", "", {}},
                                           SplitCase{"LastLineWithoutTerminatorCounts", "a\nb", {"a", "b"}},
                                           SplitCase{"FinalTerminatorAddsNoLine", "a\nb\n", {"a", "b"}},
                                           SplitCase{"CrLfIsOneLineEnd", "a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"LoneCrEndsALine", "a\rb", {"a", "b"}},
                                           SplitCase{"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"EmptyLinesAreKept", "\n\n", {"", ""}},
                                           SplitCase{"CrCrLfIsALineEndingAtTheFirstCr", "a\r\r\nb", {"a", "", "b"}},
                                           SplitCase{"FinalLoneCrAddsNoLine", "a\r", {"a"}},
                                           SplitCase{"LoneCrsWithoutAnyLf", "a\rb\rc", {"a", "b", "c"}},
                                           SplitCase{"TabsAndBlanksAreText", " \ta \n", {" \ta "}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(TextLines, ReadingAMissingFileNamesTheFile)
{
    try {
        TextLines::fromFile("/nonexistent/folder/left.pas");
        FAIL() << "no error";
    } catch (const std::exception &e) {
        // Any std::exception is accepted, so this checks only that the message names the path, not
        // the exception's type.
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/left.pas"), std::string::npos);
    }
}

// The rule spelled out one character at a time, to check the real cutting
// against.
std::vector<std::string> referenceLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        std::string line;
        while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r')
            line += bytes[i++];
        lines.push_back(line);
        // A CR followed by LF takes one extra step so the pair ends one line; reaching the end
        // right after a terminator leaves the outer loop without pushing an empty line.
        if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n')
            ++i;
        ++i;
    }
    return lines;
}

TEST(TextLines, CutsRandomMixturesOfLineEndsLikeTheCharacterByCharacterRule)
{
    std::mt19937 rng(4711);
    // Besides text and both line-end bytes, the alphabet holds NUL and a byte above 0x7F, which
    // must stay plain text inside a line.
    const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\n', '\0', '\xe4'};
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, so empty files and files made only of terminators can come up
        // too.
        std::string bytes(rng() % 40, 'a');
        for (char &c : bytes)
            c = alphabet[rng() % sizeof alphabet];
        TextLines t(bytes);
        const std::vector<std::string> expected = referenceLines(bytes);
        ASSERT_EQ(t.size(), expected.size()) << "round " << round;
        std::string reassembled;
        for (size_t i = 0; i < t.size(); ++i) {
            ASSERT_EQ(std::string(t[i]), expected[i]) << "round " << round << ", line " << i;
            const std::string_view end = t.terminator(i);
            EXPECT_TRUE(end == "\n" || end == "\r\n" || end == "\r" || (end.empty() && i + 1 == t.size()))
                << "round " << round << ", line " << i;
            reassembled.append(t[i]).append(end);
        }
        // Each line followed by its terminator, in order, must give back the file byte for byte,
        // so the terminators fill exactly the gaps between lines.
        EXPECT_EQ(reassembled, bytes) << "lines and their terminators are the file, round " << round;
    }
}

TEST(TextLines, MovedLinesStillPointAtTheirText)
{
    // Short contents may live inside the string object itself, long ones on
    // the heap; either way the moved lines must read the moved bytes.
    for (const std::string &second : {std::string("x"), std::string(5000, 'y')}) {
        TextLines a("short\r\n" + second);
        TextLines b = std::move(a);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0], "short");
        EXPECT_EQ(b[1], second);
        TextLines c;
        c = std::move(b);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_EQ(c[0], "short");
        EXPECT_EQ(c[1], second);
        EXPECT_EQ(b.size(), 0u) << "the moved-from text holds no lines";
    }
}

} // namespace
