#include "vcl/FileMask.h"

#include <gtest/gtest.h>

using qgt::vcl::matchesAnyMask;
using qgt::vcl::matchesMask;

struct MaskCase {
    const char *name;
    const char *mask;
    bool matches;
};

class FileMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMasks, MatchAsTheVclDoes)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(matchesMask(QString::fromLatin1(c.name), QString::fromLatin1(c.mask)), c.matches)
        << c.name << " against " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileMasks,
                         ::testing::Values(MaskCase{"Unit1.pas", "*.pas", true}, MaskCase{"UNIT1.PAS", "*.pas", true},
                                           MaskCase{"Unit1.dfm", "*.pas", false},
                                           MaskCase{"Unit1.pas", "unit?.pas", true},
                                           MaskCase{"Unit12.pas", "unit?.pas", false}, MaskCase{"a.bak", "*.~*", false},
                                           MaskCase{"a.~pa", "*.~*", true}, MaskCase{"b.pas", "[abc].pas", true},
                                           MaskCase{"d.pas", "[a-c].pas", false}, MaskCase{"d.pas", "[!a-c].pas", true},
                                           MaskCase{"anything", "*", true}, MaskCase{"", "*", true},
                                           MaskCase{"x", "", false}, MaskCase{"noext", "*.*", false},
                                           MaskCase{"a.b.c", "*.c", true}));

TEST(FileMasksList, AnyMaskOfTheListMatches)
{
    const QStringList masks{QStringLiteral("*.dfm"), QStringLiteral("*.res")};
    EXPECT_TRUE(matchesAnyMask(QStringLiteral("Project1.RES"), masks));
    EXPECT_FALSE(matchesAnyMask(QStringLiteral("Project1.dpr"), masks));
    EXPECT_FALSE(matchesAnyMask(QStringLiteral("x"), {}));
}

TEST(FileMasksList, AnUnterminatedSetIsReportedNotGuessed)
{
    EXPECT_THROW(matchesMask(QStringLiteral("a"), QStringLiteral("[abc")), std::invalid_argument);
}
