// Values written by the settings sections are ordinary registry values: the
// `reg` tool, a separate program, reads them back.
#include "settings/SettingsTestSupport.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegUser.h"

#include <QFile>
#include <QProcess>

namespace {

using RegToolTest = SettingsTest;

// exitCode stays -1 when the process does not finish within the wait, so a hang fails the
// exit-code check instead of passing.
struct RegRun {
    int exitCode = -1;
    QString out;
};

RegRun runReg(const QStringList &arguments)
{
    QProcess process;
    process.start(qgt::test::programPath(QStringLiteral("reg")), arguments);
    RegRun run;
    // The wait is 30000 ms. It also returns false when the program cannot start, leaving the run
    // at -1 with empty output.
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

} // namespace

TEST_F(RegToolTest, RegQueryShowsAnOptionWrittenByTheSettings)
{
    // Checking for the program first makes a missing tool fail plainly, rather than through a -1
    // exit code.
    ASSERT_TRUE(QFile::exists(qgt::test::programPath(QStringLiteral("reg"))));
    // The options section is a temporary and is destroyed at the end of this statement, before reg
    // runs.
    QGTRegFactory().CreateOptionsSettings()->WriteUseReadOnly(1);
    const RegRun run =
        runReg({QStringLiteral("query"), QStringLiteral("HKCU\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options"),
                QStringLiteral("/v"), QStringLiteral("UseReadOnly")});
    EXPECT_EQ(run.exitCode, 0);
    // The output line is expected as name, type and hexadecimal value, separated by four spaces.
    EXPECT_TRUE(run.out.contains(QStringLiteral("UseReadOnly    REG_DWORD    0x1"))) << run.out.toStdString();
}

TEST_F(RegToolTest, RegQueryShowsAStoredPasswordOnlyInItsProtectedForm)
{
    QGTRegFactory().CreateUserSettings()->WritePassword(QString(), QStringLiteral("hunter2"));
    const RegRun run =
        runReg({QStringLiteral("query"), QStringLiteral("HKCU\\Software\\Tessaline\\Quillgate\\Delphi\\3.0\\User"),
                QStringLiteral("/v"), QStringLiteral("-Pass")});
    EXPECT_EQ(run.exitCode, 0);
    // Only the protected prefix is checked, because the rest of the stored text is not fixed.
    EXPECT_TRUE(run.out.contains(QStringLiteral("-Pass    REG_SZ    QGTP1:"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("hunter2")));
}
