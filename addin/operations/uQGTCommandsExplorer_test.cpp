// "Execute SourceSafe" with the real SSEXP program: started by the command,
// found again through its socket, replaced after it was killed.
#include "operations/uQGTCommands.h"

#include "TestSupport.h"
#include "ide/uQGTCommandsFactory.h"
#include "registry/Registry.h"
#include "sourcesafe/ModelTestSupport.h"
#include "win/FileNames.h"
#include "win/Processes.h"
#include "win/TitledWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs RunSourceSafeExplorer against the real SSEXP in an environment of the test's own. Every
// Explorer that raiseRunning found is killed in TearDown.
class SourceSafeExplorerCommand : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A temporary folder of the test's own holds the Explorer's socket.
        m_savedTmp = qgetenv("TMPDIR");
        // Whether TMPDIR was set is kept apart from its value, so TearDown can unset it instead of
        // leaving it empty.
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QDir().mkpath(path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        // The Explorer runs off screen and logs in by itself, as Admin.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
        title = QGTGlobals().ExplorerTitle;
    }

    void TearDown() override
    {
        // The command returns no process identifier, so only those recorded by raiseRunning are
        // killed here, each waited for up to 10 s.
        for (qint64 pid : std::as_const(started))
            if (qgt::win::processRunning(pid)) {
                ::kill(pid_t(pid), SIGKILL);
                qgt::win::waitForProcessEnd(pid, 10000);
            }
        if (m_hadTmp)
            qputenv("TMPDIR", m_savedTmp);
        else
            qunsetenv("TMPDIR");
        ModelTest::TearDown();
    }

    // The running SSEXP programs of the build that this test started (they
    // inherit its temporary folder; tests running beside it start their
    // own), by process identifier.
    QList<qint64> explorerProcesses() const
    {
        // Both sides are canonical paths, so a link to the program still compares equal to
        // /proc/<pid>/exe.
        const QString program = QFileInfo(qgt::test::programPath(QStringLiteral("SSEXP"))).canonicalFilePath();
        const QByteArray ownTmp = "TMPDIR=" + QFile::encodeName(path("tmp"));
        QList<qint64> pids;
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            // Entries that are not numbers are not processes and fail the conversion.
            const qint64 pid = entry.toLongLong(&number);
            if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
                continue;
            QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
            // environ holds NUL-separated NAME=value entries, so an exact match picks only
            // Explorers that run under this test's temporary folder.
            if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(ownTmp))
                pids << pid;
        }
        return pids;
    }

    // Asks the running Explorer to come to the front; its identifier.
    qint64 raiseRunning()
    {
        // 0 when no Explorer answers within 5 s.
        const qint64 pid = qgt::win::raiseTitledWindow(title, 5000);
        if (pid != 0 && !started.contains(pid))
            started << pid;
        return pid;
    }

    QString title;
    QList<qint64> started;

private:
    QByteArray m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(SourceSafeExplorerCommand, RunTwiceItIsOneProgramWhoseWindowComesToTheFront)
{
    ASSERT_TRUE(QFileInfo::exists(qgt::win::joinPath(serverFolder, qgt::win::programFileName("SSEXP.EXE"))));
    QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer();
    const qint64 first = raiseRunning();
    // No extra wait comes before this raise: the command itself must have waited until the
    // Explorer listened.
    ASSERT_NE(first, 0) << "the command waits until the started Explorer listens";
    EXPECT_EQ(explorerProcesses(), QList<qint64>{first});

    QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer();
    EXPECT_EQ(raiseRunning(), first);
    EXPECT_EQ(explorerProcesses(), QList<qint64>{first}) << "the second run raised the first window";
}

TEST_F(SourceSafeExplorerCommand, AfterTheExplorerWasKilledTheCommandStartsANewOne)
{
    QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer();
    const qint64 first = raiseRunning();
    ASSERT_NE(first, 0);
    // The Explorer is killed so that it cannot remove its socket, which the next run must pass
    // over.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(qgt::win::waitForProcessEnd(first, 10000));
    EXPECT_TRUE(QFileInfo::exists(qgt::win::titledWindowSocket(title))) << "the killed Explorer left its socket";

    QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer();
    const qint64 second = raiseRunning();
    EXPECT_NE(second, 0) << "the stale socket did not block the new start";
    EXPECT_NE(second, first);
    EXPECT_EQ(explorerProcesses(), QList<qint64>{second});
}

TEST_F(SourceSafeExplorerCommand, AnExplorerThatCannotBeStartedIsNotReported)
{
    qgt::test::RecordingResponder ui;
    {
        qgt::reg::Registry reg(qgt::reg::Hive::LocalMachine);
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Microsoft\\SourceSafe"), true));
        // SourceSafe's server path points into a folder that does not exist, so no Explorer can be
        // started from it.
        reg.writeString(QStringLiteral("SCCServerPath"), path("nothing-here/SSSCC.so"));
    }
    QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer();
    // No question or message reached the responder: the failure stays silent.
    EXPECT_TRUE(ui.requests().empty());
    EXPECT_EQ(raiseRunning(), 0);
}

} // namespace
