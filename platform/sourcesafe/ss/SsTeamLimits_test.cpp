// A team on one database: a teammate frozen half-way through a write, or a
// server that stops answering, holds the others up for seconds, never for
// good; readers never wait for writers; check-ins of different files by
// different users go side by side on a server.
#include "SsTestDatabase.h"

#include "PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <memory>

namespace {

// The state letter of a process ('T' when stopped), or 0 when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line[close + 2] : 0;
}

bool waitUntilStopped(QProcess &p)
{
    for (int i = 0; i < 600; ++i) {
        if (processState(p.processId()) == 'T')
            return true;
        if (p.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
}

class SsTeam : public SsTestDatabase, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            moveDatabaseToServer();
        if (IsSkipped())
            return;
        openAs(QStringLiteral("Admin"), m_adminPassword)
            ->AddUser(QStringLiteral("joe"), QStringLiteral("joe-pw"), false);
        ok({"Create", "$/proj", "-C-"});
        ok({"Workfold", "$/proj", work("admin")});
        ok({"CP", "$/proj"});
        QStringList add{"Add", "-C-"};
        for (const QString &name : QStringList{"f1.txt", "f2.txt", "f3.txt", "joe.txt"}) {
            writeFile(work("admin/") + name, "first " + name.toUtf8() + "\n");
            add << work("admin/") + name;
        }
        ok(add);
    }
    void TearDown() override
    {
        // A test that failed half-way leaves nothing stopped behind.
        if (m_stopped) {
            ::kill(pid_t(m_stopped->processId()), SIGCONT);
            m_stopped->waitForFinished(60000);
        }
    }

    QString ok(const QStringList &args, const QProcessEnvironment &env = {})
    {
        const SsRun r = ss(args, env);
        EXPECT_EQ(r.exitCode, 0) << args.join(' ').toStdString() << "\n" << r.out.toStdString() << r.err.toStdString();
        return r.out;
    }
    QProcessEnvironment as(const QString &user, const QString &password) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("SSUSER"), user);
        env.insert(QStringLiteral("SSPWD"), password);
        return env;
    }
    QProcessEnvironment joe() const { return as(QStringLiteral("joe"), QStringLiteral("joe-pw")); }

    // Admin's recursive check-in of f1..f3, frozen (SIGSTOP) once f1 is
    // checked in but not committed: it holds what a writer holds.
    QProcess &adminFrozenHalfWayThroughACheckIn()
    {
        ok({"Checkout", "$/proj/f1.txt", "$/proj/f2.txt", "$/proj/f3.txt", "-C-"});
        for (const QString &name : QStringList{"f1.txt", "f2.txt", "f3.txt"})
            writeFile(work("admin/") + name, "second " + name.toUtf8() + "\n");
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QGT_TEST_STOP_AFTER_OPERATIONS"), QStringLiteral("1"));
        m_stopped.reset(startSs({"Checkin", "$/proj", "-R", "-CAdmin's change"}, env));
        EXPECT_TRUE(waitUntilStopped(*m_stopped)) << m_stopped->readAllStandardError().toStdString();
        return *m_stopped;
    }

    // The command's outcome, waiting at most `limitMs` (a hang fails the test).
    SsRun within(int limitMs, const QStringList &args, const QProcessEnvironment &env)
    {
        std::unique_ptr<QProcess> p(startSs(args, env));
        SsRun r;
        if (!p->waitForFinished(limitMs)) {
            p->kill();
            p->waitForFinished();
            ADD_FAILURE() << args.join(' ').toStdString() << " still waiting after " << limitMs << " ms";
            return r;
        }
        r.exitCode = p->exitCode();
        r.out = QString::fromLocal8Bit(p->readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p->readAllStandardError());
        return r;
    }

    std::unique_ptr<QProcess> m_stopped;
};

// A writer waits up to a minute for another on a file, so a reader that
// waited would still be waiting after these bounds.
constexpr int ReaderBoundMs = 30000;

TEST_P(SsTeam, GetAndStatusCompleteWhileAnotherClientIsFrozenHalfWayThroughAWrite)
{
    adminFrozenHalfWayThroughACheckIn();
    const SsRun get = within(ReaderBoundMs, {"Get", "$/proj", "-R", "-GL" + work("joe")}, joe());
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(readFile(work("joe/f1.txt")), "first f1.txt\n"); // nothing uncommitted is seen
    const SsRun status = within(ReaderBoundMs, {"Status", "$/proj", "-R"}, joe());
    EXPECT_TRUE(status.out.contains(QStringLiteral("f2.txt"))) << status.out.toStdString() << status.err.toStdString();
    const SsRun history = within(ReaderBoundMs, {"History", "$/proj/f1.txt"}, joe());
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
}

TEST_P(SsTeam, OnAServerOtherFilesAreCheckedOutAndInBesideAFrozenWriterAndBothCheckInsLand)
{
    if (!GetParam())
        GTEST_SKIP() << "a database file has one writer at a time";
    QProcess &admin = adminFrozenHalfWayThroughACheckIn();
    // joe checks out and in a file of his own while Admin's check-in is
    // open: side by side, so Admin's session is still there to finish it.
    SsRun r = within(ReaderBoundMs, {"Checkout", "$/proj/joe.txt", "-GL" + work("joe"), "-C-"}, joe());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    writeFile(work("joe/joe.txt"), "joe's change\n");
    r = within(ReaderBoundMs, {"Checkin", "$/proj/joe.txt", "-GL" + work("joe"), "-Cjoe's"}, joe());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    ::kill(pid_t(admin.processId()), SIGCONT);
    ASSERT_TRUE(admin.waitForFinished(60000))
        << processState(admin.processId()) << " " << admin.readAllStandardError().toStdString();
    const QString err = QString::fromLocal8Bit(admin.readAllStandardError());
    const std::unique_ptr<QProcess> finished = std::move(m_stopped);
    EXPECT_EQ(admin.exitCode(), 0) << err.toStdString();
    for (const QString &item : QStringList{"$/proj/f1.txt", "$/proj/f3.txt", "$/proj/joe.txt"})
        EXPECT_TRUE(ok({"History", item}).contains(QStringLiteral("Version 2"))) << item.toStdString();
}

TEST_P(SsTeam, OnAServerAWriterFrozenInsideItsTransactionHoldsTheOthersUpForSecondsAndLosesNothing)
{
    if (!GetParam())
        GTEST_SKIP() << "a database file has one writer at a time";
    QProcess &admin = adminFrozenHalfWayThroughACheckIn();
    // Creating a project waits for every writer; the server ends the
    // frozen client's transaction after its idle limit, and joe goes on.
    const SsRun create = within(ReaderBoundMs, {"Create", "$/other", "-C-"}, joe());
    EXPECT_EQ(create.exitCode, 0) << create.out.toStdString() << create.err.toStdString();

    ::kill(pid_t(admin.processId()), SIGCONT);
    ASSERT_TRUE(admin.waitForFinished(60000))
        << processState(admin.processId()) << " " << admin.readAllStandardError().toStdString();
    const QString err = QString::fromLocal8Bit(admin.readAllStandardError());
    const std::unique_ptr<QProcess> finished = std::move(m_stopped);
    EXPECT_EQ(admin.exitCode(), 100);
    EXPECT_TRUE(err.contains(QStringLiteral("was lost"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("damaged"))) << err.toStdString();
    // Nothing of the ended transaction was kept: f1 is still checked out at
    // version 1, and Admin can check it in again.
    EXPECT_FALSE(ok({"History", "$/proj/f1.txt"}).contains(QStringLiteral("Version 2")));
    ok({"Checkin", "$/proj", "-R", "-Cagain"});
    EXPECT_TRUE(ok({"History", "$/proj/f1.txt"}).contains(QStringLiteral("Version 2")));
}

TEST_P(SsTeam, AServerThatStopsAnsweringGivesAClearMessageNamingItInsteadOfAHang)
{
    if (!GetParam())
        GTEST_SKIP() << "a database file has no server";
    auto *server = qgt::ss::test::PgTestServer::instance();
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->freeze(true));
    const SsRun dir = within(ReaderBoundMs, {"Dir", "$/proj"}, joe());
    server->freeze(false);
    EXPECT_EQ(dir.exitCode, 100);
    EXPECT_TRUE(dir.err.contains(QStringLiteral("server"))) << dir.err.toStdString();
    EXPECT_TRUE(dir.err.contains(QStringLiteral(".s.PGSQL."))) << dir.err.toStdString();
    EXPECT_TRUE(dir.err.contains(QStringLiteral("timeout"))) << dir.err.toStdString();
    EXPECT_FALSE(dir.err.contains(QStringLiteral("damaged"))) << dir.err.toStdString();
    // Once it answers again, so does everything else.
    EXPECT_TRUE(ok({"Dir", "$/proj"}).contains(QStringLiteral("f1.txt")));
}

INSTANTIATE_TEST_SUITE_P(Stores, SsTeam, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) {
                             return std::string(param.param ? "Server" : "File");
                         });

} // namespace
