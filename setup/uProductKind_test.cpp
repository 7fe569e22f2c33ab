/*
 * Checks ProductKindOf against a table of library names, including lowercase, unknown-letter and
 * non-digit names. It also checks the empty-name default, the product title, and how
 * FindAddinLibrary picks a library out of a folder as files are added one by one.
 */
#include "uProductKind.h"

#include "SetupTestSupport.h"

#include <gtest/gtest.h>

namespace qgt::setup {
namespace {

// One row: the library name and every field ProductKindOf must derive from it. Empty strings stand
// for the empty display name and IDE key of an unknown kind.
struct KindCase {
    const char *library;
    int kindCode;
    const char *displayName;
    const char *ideKey;
    const char *entryName;
    const char *mapName;
};

class ProductKindOfLibrary : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProductKindOfLibrary, FollowsTheLetterAndDigitOfTheName)
{
    const KindCase &c = GetParam();
    const TProductKind kind = ProductKindOf(QLatin1String(c.library));
    EXPECT_EQ(kind.KindCode, c.kindCode);
    // Family is the tens part of the code: 23 / 10 = 2, and 103 / 10 = 10.
    EXPECT_EQ(kind.Family(), c.kindCode / 10);
    EXPECT_EQ(kind.DisplayName, QLatin1String(c.displayName));
    EXPECT_EQ(kind.IdeKey, QLatin1String(c.ideKey));
    EXPECT_EQ(kind.EntryName, QLatin1String(c.entryName));
    EXPECT_EQ(kind.MapName, QLatin1String(c.mapName));
    EXPECT_EQ(kind.LibraryName, QLatin1String(c.library));
}

// The last four rows leave the table. X scores 10, so VssX3 gives 10 x 10 + 3 = 103. VssDx gives
// 10 and the entry QGTD0. VssD5 gives 15, a code with no row.
INSTANTIATE_TEST_SUITE_P(
    Names, ProductKindOfLibrary,
    ::testing::Values(KindCase{"VssD3.so", 13, "Delphi 3", "Delphi\\3.0", "QGTD3.so", "VssD3.map"},
                      KindCase{"VssD4.so", 14, "Delphi 4", "Delphi\\4.0", "QGTD4.so", "VssD4.map"},
                      KindCase{"VssB3.so", 23, "C++ Builder 3", "C++Builder\\3.0", "QGTB3.so", "VssB3.map"},
                      KindCase{"VssB4.so", 24, "C++ Builder 4", "C++Builder\\4.0", "QGTB4.so", "VssB4.map"},
                      // The letter is upper-cased; a letter outside the table counts 10.
                      KindCase{"vssd3.so", 13, "Delphi 3", "Delphi\\3.0", "QGTD3.so", "vssd3.map"},
                      KindCase{"VssX3.so", 103, "", "", "QGTX3.so", "VssX3.map"},
                      // A fifth character that is no digit counts 0.
                      KindCase{"VssDx.so", 10, "", "", "QGTD0.so", "VssDx.map"},
                      KindCase{"VssD5.so", 15, "", "", "QGTD5.so", "VssD5.map"}));

TEST(ProductKind, WithoutALibraryIsKindTenWithEmptyNames)
{
    // ProductKindOf skips KindCodeOf for an empty name, so the code is 10 rather than the 100
    // KindCodeOf would give for it.
    const TProductKind kind = ProductKindOf(QString());
    EXPECT_EQ(kind.KindCode, 10);
    EXPECT_EQ(kind.Family(), 1);
    EXPECT_TRUE(kind.LibraryName.isEmpty());
    EXPECT_TRUE(kind.EntryName.isEmpty());
    EXPECT_TRUE(kind.MapName.isEmpty());
    EXPECT_TRUE(kind.DisplayName.isEmpty());
    EXPECT_TRUE(kind.IdeKey.isEmpty());
}

TEST(ProductKind, TitleNamesTheDisplayName)
{
    EXPECT_EQ(ProductTitleOf(ProductKindOf(u"VssB3.so"_qs)), u"Quillgate 1.4 for C++ Builder 3"_qs);
    EXPECT_EQ(ProductTitleOf(ProductKindOf(u"VssD3.so"_qs)), u"Quillgate 1.4 for Delphi 3"_qs);
}

TEST(FindAddinLibrary, TakesTheFirstVssLibraryByNameIgnoringLetterCase)
{
    test::SetupPlaces places;
    const QString folder = places.path(u"dist"_qs);
    test::writeFile(folder + u"/Readme.txt"_qs, "x");
    // Neither the text file nor a map file matches the library pattern, not even the map whose
    // name starts with "Vss".
    EXPECT_TRUE(FindAddinLibrary(folder).isEmpty());
    test::writeFile(folder + u"/VssD3.map"_qs, "x");
    EXPECT_TRUE(FindAddinLibrary(folder).isEmpty());
    test::writeFile(folder + u"/vssd3.so"_qs, "x");
    // The lowercase library is found although the pattern is written "Vss*".
    EXPECT_EQ(FindAddinLibrary(folder), u"vssd3.so"_qs);
    test::writeFile(folder + u"/VssB3.so"_qs, "x");
    // With both present, the first by sorted name wins: "VssB3.so" sorts before "vssd3.so".
    EXPECT_EQ(FindAddinLibrary(folder), u"VssB3.so"_qs);
}

} // namespace
} // namespace qgt::setup
