#include "win/Processes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace qgt::win;

TEST(Processes, ARunningChildCountsAsRunningUntilItEnds)
{
    QProcess child;
    child.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(child.waitForStarted(10000));
    EXPECT_TRUE(processRunning(child.processId()));
    const qint64 pid = child.processId();
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_FALSE(processRunning(pid));
}

TEST(Processes, NoIdentifierOrAGoneOneCountsAsEnded)
{
    EXPECT_FALSE(processRunning(0));
    EXPECT_FALSE(processRunning(-5));
    EXPECT_FALSE(processRunning(4194304 + 7)); // above any pid_max
}

TEST(Processes, AProgramThatCannotStartRaisesTheSystemsText)
{
    try {
        startProgram(QStringLiteral("/nonexistent/program"), {});
        FAIL() << "no error";
    } catch (const ProcessStartError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(Processes, AStartedProgramGetsItsArgumentsAsTheyAre)
{
    // The program writes its arguments into a pipe the test reads, which
    // also waits for it without any timer.
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("args"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const qint64 pid =
        startProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""),
                                                 pipe, QStringLiteral("a b"), QStringLiteral("\"c\" $HOME")});
    EXPECT_GT(pid, 0);
    QFile reader(pipe);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.readAll(), QByteArray("a b|\"c\" $HOME|"));
}

TEST(Processes, WaitingForAnEndReturnsWhenTheProgramEndsOrTheTimeIsUp)
{
    // A detached "cat" of a pipe runs until someone writes the pipe and closes it.
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const qint64 pid = startProgram(QStringLiteral("cat"), {pipe});
    EXPECT_FALSE(waitForProcessEnd(pid, 50)) << "still waiting for its input";
    EXPECT_TRUE(processRunning(pid)) << "left running when the time is up";
    QFile writer(pipe);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.close();
    EXPECT_TRUE(waitForProcessEnd(pid, 10000));
}
