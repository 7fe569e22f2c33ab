#include "win/Environment.h"
#include "win/FileNames.h"

#include <gtest/gtest.h>

using namespace qgt::win;

struct NameCase {
    const char *given;
    const char *program;
    const char *library;
};

class PlatformFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlatformFileNames, MapWindowsNamesToThisPlatform)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(programFileName(QString::fromLatin1(c.given)), QString::fromLatin1(c.program));
    EXPECT_EQ(libraryFileName(QString::fromLatin1(c.given)), QString::fromLatin1(c.library));
}

INSTANTIATE_TEST_SUITE_P(Names, PlatformFileNames,
                         ::testing::Values(NameCase{"SS", "SS", "SS.so"}, NameCase{"SS.EXE", "SS", "SS.EXE.so"},
                                           NameCase{"SSAPI.DLL", "SSAPI.DLL", "SSAPI.so"},
                                           NameCase{"VssD3.dll", "VssD3.dll", "VssD3.so"},
                                           NameCase{"VssB3.so", "VssB3.so", "VssB3.so"},
                                           NameCase{"QGTUpd.exe", "QGTUpd", "QGTUpd.exe.so"}));

TEST(PlatformFileNames, InstallerSearchPatternGetsTheLibrarySuffix)
{
    EXPECT_EQ(libraryPattern(QStringLiteral("Vss*")), QStringLiteral("Vss*.so"));
}

TEST(PlatformPaths, JoinAddsOneSeparatorOnly)
{
    EXPECT_EQ(joinPath(QStringLiteral("/a/b"), QStringLiteral("c")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(joinPath(QStringLiteral("/a/b/"), QStringLiteral("c")), QStringLiteral("/a/b/c"));
    EXPECT_EQ(joinPath(QString(), QStringLiteral("c")), QStringLiteral("c"));
}

TEST(PlatformPaths, DirectoryAndNameSplitOnEitherSeparator)
{
    EXPECT_EQ(extractFileDir(QStringLiteral("/db/one/srcsafe.ini")), QStringLiteral("/db/one"));
    EXPECT_EQ(extractFileDir(QStringLiteral("C:\\VSS\\srcsafe.ini")), QStringLiteral("C:\\VSS"));
    EXPECT_EQ(extractFileDir(QStringLiteral("/srcsafe.ini")), QStringLiteral("/"));
    EXPECT_EQ(extractFileDir(QStringLiteral("srcsafe.ini")), QString());
    EXPECT_EQ(extractFileName(QStringLiteral("C:\\VSS\\srcsafe.ini")), QStringLiteral("srcsafe.ini"));
}

TEST(PlatformEnvironment, VariablesCanBeSetReadAndRemoved)
{
    setEnvironmentVariable(QStringLiteral("QGT_TEST_VARIABLE"), QStringLiteral("value 1"));
    EXPECT_EQ(environmentVariable(QStringLiteral("QGT_TEST_VARIABLE")), QStringLiteral("value 1"));
    unsetEnvironmentVariable(QStringLiteral("QGT_TEST_VARIABLE"));
    EXPECT_TRUE(environmentVariable(QStringLiteral("QGT_TEST_VARIABLE")).isEmpty());
}

TEST(PlatformEnvironment, UserNameAndTempFolderAreKnown)
{
    EXPECT_FALSE(userName().isEmpty());
    EXPECT_TRUE(tempDirectory().endsWith(QLatin1Char('/')));
}
