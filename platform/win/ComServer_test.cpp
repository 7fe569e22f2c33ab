#include "win/ComServer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

bool isLoaded(const QString &library)
{
    void *handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

struct RegistrationCase {
    const char *result; // what the fixture's DllRegisterServer answers
    bool throws;
};

} // namespace

// Registering only writes the registry: however it ends, the library it
// loaded to ask is let go.
TEST(ServerRegistration, LetsTheLibraryGoHoweverRegisteringEnds)
{
    const QString library = QDir(qgt::test::binDir()).filePath(QStringLiteral("qgt_serverfixture.so"));
    for (const RegistrationCase &c : {RegistrationCase{"0", false}, RegistrationCase{"5", true}}) {
        SCOPED_TRACE(c.result);
        qputenv("QGT_FIXTURE_REGISTER_RESULT", c.result);
        ASSERT_FALSE(isLoaded(library)) << "loaded before registering";
        if (c.throws)
            EXPECT_THROW(qgt::win::registerServerLibrary(library), qgt::win::ComServerError);
        else
            EXPECT_TRUE(qgt::win::registerServerLibrary(library));
        EXPECT_FALSE(isLoaded(library));
    }
    qunsetenv("QGT_FIXTURE_REGISTER_RESULT");
}

TEST(ServerRegistration, LetsALibraryWithoutTheEntryPointGo)
{
    const QString library = QDir(qgt::test::binDir()).filePath(QStringLiteral("qgt_versionfixture.so"));
    ASSERT_FALSE(isLoaded(library));
    EXPECT_FALSE(qgt::win::registerServerLibrary(library));
    EXPECT_FALSE(isLoaded(library));
}
