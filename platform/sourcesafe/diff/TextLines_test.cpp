#include "TextLines.h"

#include <gtest/gtest.h>

using qgt::ssdiff::TextLines;

namespace {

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
    ASSERT_EQ(t.size(), c.lines.size());
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(std::string(t[i]), c.lines[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLinesSplit,
                         ::testing::Values(SplitCase{"EmptyFileHasNoLines", "", {}},
                                           SplitCase{"LastLineWithoutTerminatorCounts", "a\nb", {"a", "b"}},
                                           SplitCase{"FinalTerminatorAddsNoLine", "a\nb\n", {"a", "b"}},
                                           SplitCase{"CrLfIsOneLineEnd", "a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"LoneCrEndsALine", "a\rb", {"a", "b"}},
                                           SplitCase{"LfCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
                                           SplitCase{"EmptyLinesAreKept", "\n\n", {"", ""}},
                                           SplitCase{"TabsAndBlanksAreText", " \ta \n", {" \ta "}}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(TextLines, ReadingAMissingFileNamesTheFile)
{
    try {
        TextLines::fromFile("/nonexistent/folder/left.pas");
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder/left.pas"), std::string::npos);
    }
}

TEST(TextLines, MovedLinesStillPointAtTheirText)
{
    TextLines a(std::string("short\nx"));
    TextLines b = std::move(a);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "short");
    EXPECT_EQ(b[1], "x");
}

} // namespace
