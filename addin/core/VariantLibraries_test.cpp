// The two add-in libraries as the IDE gets them: they load with every symbol
// resolved, and they export nothing but their entry points.
#include "TestSupport.h"
#include "win/FileNames.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The entry points the add-in libraries export by name.
const QSet<QString> entrySymbols = {QStringLiteral("QGTENTRY")};

// Markers the linker defines in every shared library.
const QSet<QString> linkerSymbols = {QStringLiteral("_init"), QStringLiteral("_fini"), QStringLiteral("_edata"),
                                     QStringLiteral("_end"), QStringLiteral("__bss_start")};

// The library lives in the build's binary folder; its platform file name is formed from the base
// name by libraryFileName.
QString libraryPath(const char *base)
{
    return qgt::test::binDir() + QLatin1Char('/') + qgt::win::libraryFileName(QString::fromLatin1(base));
}

// Runs nm -D --defined-only on the library and keeps the last space-separated field of each line,
// the symbol name: "0000000000001139 T QGTENTRY" yields "QGTENTRY". A timeout after 30 s or a
// nonzero exit is recorded as a failure, but the list read so far, possibly empty, is still
// returned.
QStringList definedDynamicSymbols(const QString &library)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library});
    EXPECT_TRUE(nm.waitForFinished(30000));
    EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    const QStringList lines =
        QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        names << line.section(QLatin1Char(' '), -1);
    return names;
}

// Parameterised by the library's base name; the instantiation at the end runs every case once per
// library.
class VariantLibraryTest : public ::testing::TestWithParam<const char *> {};

} // namespace

// Every defined dynamic symbol must be an entry point or a linker marker; any other name would be
// a symbol that escaped the hidden default visibility.
TEST_P(VariantLibraryTest, ExportsOnlyEntryPoints)
{
    const QStringList symbols = definedDynamicSymbols(libraryPath(GetParam()));
    for (const QString &symbol : symbols)
        EXPECT_TRUE(entrySymbols.contains(symbol) || linkerSymbols.contains(symbol))
            << "unexpected export " << symbol.toStdString();
}

TEST_P(VariantLibraryTest, ExportsTheIdeEntry)
{
    EXPECT_TRUE(definedDynamicSymbols(libraryPath(GetParam())).contains(QStringLiteral("QGTENTRY")));
}

// RTLD_NOW makes dlopen resolve every undefined reference at load time, so a missing symbol fails
// here instead of at its first call.
TEST_P(VariantLibraryTest, LoadsWithEverySymbolResolvedAndUnloads)
{
    const QByteArray path = libraryPath(GetParam()).toLocal8Bit();
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlclose(handle), 0) << dlerror();
}

// The map beside a library lists every function it holds.
QByteArray mapOf(const char *base)
{
    // The map sits beside the library as base name plus ".map"; if it cannot be opened, the
    // expectation fails and readAll gives an empty array.
    QFile map(qgt::test::binDir() + QLatin1Char('/') + QLatin1String(base) + QStringLiteral(".map"));
    EXPECT_TRUE(map.open(QIODevice::ReadOnly)) << map.fileName().toStdString();
    return map.readAll();
}

// A plain substring search finds the trigger's name in any form it takes in the map, so the
// product libraries must not mention it at all.
TEST_P(VariantLibraryTest, HoldsNoTestCode) { EXPECT_FALSE(mapOf(GetParam()).contains("RaiseTestException")); }

TEST(TestBuildOfTheLibrary, HoldsTheDebugTriggerThatTheProductLacks)
{
    // The diagnostic build's map must show the trigger under its qualified signature, so the
    // absence checked above cannot come from how maps spell names.
    EXPECT_TRUE(mapOf("VssD3Diag").contains("qgt::diag::RaiseTestException()"));
}

INSTANTIATE_TEST_SUITE_P(BothIdes, VariantLibraryTest, ::testing::Values("VssD3", "VssB3"));
