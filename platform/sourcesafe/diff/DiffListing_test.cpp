/*
 * Checks the exact report text. Each test splits two strings into TextLines, diffs them with
 * diffLines and formats the result with the names left.pas and right.pas, or a given left name.
 */
#include "DiffListing.h"

#include <gtest/gtest.h>

using namespace qgt::ssdiff;

namespace {

std::string listing(const std::string &l, const std::string &r, ListingFormat format,
                    const std::string &leftName = "left.pas")
{
    // TextLines are locals that outlive formatListing, which only holds pointers to them.
    TextLines left(l), right(r);
    const auto hunks = diffLines(left.lines(), right.lines());
    return formatListing({leftName, "right.pas", &left, &right, &hunks}, format);
}

TEST(DiffListing, SourceSafeListingPairsChangesThenListsTheSurplus)
{
    // One hunk replaces left lines b,c (index 1, 2 lines) by B,C,x,y (4 lines). Two pairs use left
    // numbers 2 and 3; the surplus x,y uses right numbers 4 and 5.
    EXPECT_EQ(listing("a\nb\nc\nd\n", "a\nB\nC\nx\ny\nd\n", ListingFormat::SourceSafe), "Diffing: left.pas\n"
                                                                                        "Against: right.pas\n"
                                                                                        "\n"
                                                                                        "2      Change: b\n"
                                                                                        "       To:     B\n"
                                                                                        "3      Change: c\n"
                                                                                        "       To:     C\n"
                                                                                        "4      Ins:    x\n"
                                                                                        "5      Ins:    y\n");
}

TEST(DiffListing, DeletionsCarryTheLeftLineNumber)
{
    // Two left lines against none: only Del entries, numbered by their left lines.
    EXPECT_EQ(listing("a\nb\nc\nd\n", "a\nd\n", ListingFormat::SourceSafe), "Diffing: left.pas\nAgainst: right.pas\n\n"
                                                                            "2      Del:    b\n"
                                                                            "3      Del:    c\n");
}

TEST(DiffListing, EqualFilesSayNoDifferences)
{
    // The test expects "a\n" and "a" to compare equal, so a missing final newline alone is no
    // difference.
    EXPECT_EQ(listing("a\n", "a", ListingFormat::SourceSafe),
              "Diffing: left.pas\nAgainst: right.pas\n\nNo differences.\n");
}

TEST(DiffListing, ControlCharactersInNamesCannotAddLines)
{
    // The newline in the name must come out as '?', keeping the heading on one line.
    const std::string out = listing("a", "b", ListingFormat::SourceSafe, "evil\n5 Del: x.pas");
    EXPECT_EQ(out.substr(0, out.find('\n')), "Diffing: evil?5 Del: x.pas");
}

TEST(DiffListing, UnixFormatMatchesTheDiffUtility)
{
    EXPECT_EQ(listing("a\nb\nc\nd\ne\n", "a\nB\nc\ne\nf\ng\n", ListingFormat::Unix), "2c2\n< b\n---\n> B\n"
                                                                                     "4d3\n< d\n"
                                                                                     "5a5,6\n> f\n> g\n");
}

TEST(DiffListing, WritingIntoAMissingFolderFails)
{
    // fopen fails when the folder is missing, which must surface as DiffError.
    EXPECT_THROW(writeTextFile("/nonexistent/folder/Diff.txt", "x"), DiffError);
}

} // namespace
