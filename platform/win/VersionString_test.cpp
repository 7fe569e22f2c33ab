#include "win/FileNames.h"
#include "win/VersionString.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qgt::win;

namespace {

QString fixture() { return joinPath(qgt::test::binDir(), libraryFileName(QStringLiteral("qgt_versionfixture"))); }

} // namespace

TEST(VersionString, IsReadFromTheLibraryFileWithoutLoadingIt)
{
    EXPECT_EQ(fileVersionString(fixture()), QStringLiteral("1.4.0.7"));
}

TEST(VersionString, ARestampedCopyTellsItsNewVersion)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("VssD3.so"));
    ASSERT_TRUE(QFile::copy(fixture(), copy));
    const QString stamp = dir.filePath(QStringLiteral("version"));
    QFile file(stamp);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("1.5.0.12", 9)); // with its terminating zero
    file.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("objcopy"),
                                {QStringLiteral("--update-section"), QStringLiteral(".qgt_version=") + stamp, copy}),
              0);
    EXPECT_EQ(fileVersionString(copy), QStringLiteral("1.5.0.12"));
}

TEST(VersionString, IsEmptyForMissingForeignOrUnversionedFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x7f"
               "ELF but not really");
    file.close();
    EXPECT_TRUE(fileVersionString(dir.filePath(QStringLiteral("missing.so"))).isEmpty());
    EXPECT_TRUE(fileVersionString(text).isEmpty());
    // A real ELF file without the section: the test program itself.
    EXPECT_TRUE(fileVersionString(QStringLiteral("/proc/self/exe")).isEmpty());
}
