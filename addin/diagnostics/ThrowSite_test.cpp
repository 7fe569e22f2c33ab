// The throw-site hook: throws of the add-in's code carry their address.
#include "diagnostics/uQGTMapLookup.h"
#include "vcl/ModuleInfo.h"
#include "vcl/ThrowSite.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

int g_throwLine = 0;

__attribute__((noinline)) void throwFromHere()
{
    g_throwLine = __LINE__ + 1;
    throw std::runtime_error("thrown here");
}

std::exception_ptr caught(void (*thrower)())
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ThrowSite, IsNotedForAThrowOfOurCodeAndResolvesThroughTheMapToItsLine)
{
    const std::exception_ptr error = caught(&throwFromHere);
    const auto site = qgt::vcl::throwSiteOf(error);
    ASSERT_TRUE(site.has_value());
    const auto module = qgt::vcl::moduleAt(*site);
    ASSERT_TRUE(module.has_value());
    EXPECT_EQ(module->filePath, QCoreApplication::applicationFilePath());

    QFile map(qgt::test::binDir() + QStringLiteral("/diagnostics_tests.map"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly)) << "the build writes the tests' own map";
    const auto found = qgt::diag::LookupAddress(map.readAll(), static_cast<qint64>(*site - module->codeStart));
    EXPECT_EQ(found.lineText, QStringLiteral("Unit: addin/diagnostics/ThrowSite_test.cpp Line: %1").arg(g_throwLine));
    EXPECT_TRUE(found.functionName.contains(QStringLiteral("throwFromHere"))) << found.functionName.toStdString();
}

TEST(ThrowSite, SurvivesRethrowingAndCopyingTheExceptionPointer)
{
    std::exception_ptr copy;
    try {
        try {
            throwFromHere();
        } catch (...) {
            throw;
        }
    } catch (...) {
        copy = std::current_exception();
    }
    const auto first = qgt::vcl::throwSiteOf(copy);
    ASSERT_TRUE(first.has_value());
    std::exception_ptr again;
    try {
        std::rethrow_exception(copy);
    } catch (...) {
        again = std::current_exception();
    }
    EXPECT_EQ(qgt::vcl::throwSiteOf(again), first);
}

TEST(ThrowSite, IsForgottenWhenTheExceptionObjectDies)
{
    const void *object = nullptr;
    try {
        throwFromHere();
    } catch (const std::exception &e) {
        object = dynamic_cast<const void *>(&e);
        EXPECT_TRUE(qgt::vcl::throwSiteOfObject(object).has_value());
    }
    EXPECT_FALSE(qgt::vcl::throwSiteOfObject(object).has_value());
}

TEST(ThrowSite, IsUnknownForThrowsOfOtherLibrariesAndForNonStandardExceptions)
{
    const std::exception_ptr fromLibrary = caught([] {
        std::vector<int> empty;
        (void)empty.at(3); // thrown inside the C++ library
    });
    ASSERT_TRUE(fromLibrary);
    EXPECT_FALSE(qgt::vcl::throwSiteOf(fromLibrary).has_value());
    const std::exception_ptr number = caught([] { throw 42; });
    EXPECT_FALSE(qgt::vcl::throwSiteOf(number).has_value());
    EXPECT_FALSE(qgt::vcl::throwSiteOf(nullptr).has_value());
}

} // namespace
