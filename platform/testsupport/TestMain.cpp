// Shared main of the test executables: the test environment, a QApplication
// (offscreen unless the environment says otherwise) so widget tests run
// anywhere, then GoogleTest.
//
// The environment is set here rather than by CTest, so a test program run by
// hand behaves as under ctest: the user's data, configuration and cache
// folders always point into the build tree (no test writes into the real
// home folder); the program folder and the test data folder may be pointed
// elsewhere by the caller.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

namespace {

void setDefault(const char *name, const QByteArray &value)
{
    if (!qEnvironmentVariableIsSet(name))
        qputenv(name, value);
}

void setTestEnvironment()
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("QGT_BIN_DIR", QGT_TEST_BIN_DIR);
    setDefault("QGT_TESTDATA_DIR", QGT_TEST_DATA_DIR);
    const QByteArray home = QGT_TEST_HOME;
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_CACHE_HOME", home + "/cache");
}

} // namespace

int main(int argc, char **argv)
{
    setTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
