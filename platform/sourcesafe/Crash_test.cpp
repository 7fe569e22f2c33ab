#include "SsTestFixture.h"

#include "Integrity.h"
#include "Session.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace qgt::ss::test {

// A child process checks in a large file and is killed (SIGKILL) while the
// check-in writes; the database must hold the previous version, intact.
TEST_F(SsTest, AKilledCheckInLeavesThePreviousVersionIntact)
{
    auto db = open();
    db->LookUpItem(QStringLiteral("$/"))->CreateSubproject(QStringLiteral("P"), QString());
    auto file = addFile(db, QStringLiteral("$/P"), QStringLiteral("big.bin"), "small first version");
    const QString local = work(QStringLiteral("big.bin"));
    file->CheckOutFile(QString(), local, VSSFLAG_REPREPLACE);
    ASSERT_TRUE(writeRandomFile(local, 300)); // incompressible, so the check-in takes a while
    db.reset();
    file.reset();
    const QString wal = dbFolder + QStringLiteral("/data/vss.db-wal");
    const qint64 walBefore = QFileInfo(wal).size();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No connection was opened across the fork: the child opens its own.
        try {
            auto childDb = CreateVSSDatabaseObject();
            childDb->OpenDatabase(iniPath(), QStringLiteral("Admin"), QString());
            childDb->LookUpItem(QStringLiteral("$/P/big.bin"))->CheckInFile(QStringLiteral("big"), local, 0);
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    // Kill it once the check-in has written a good part of the file.
    for (int i = 0; i < 6000 && QFileInfo(wal).size() < walBefore + (50 << 20); ++i)
        QThread::msleep(5);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the check-in finished before it could be killed";

    auto after = open();
    auto item = after->LookUpItem(QStringLiteral("$/P/big.bin"));
    EXPECT_EQ(item->LatestVersion(), 1);
    EXPECT_EQ(item->CheckoutStatus(), VSSFILE_CHECKEDOUT_ME);
    QString got = work(QStringLiteral("v1.bin"));
    item->FetchFile(got, 0);
    EXPECT_EQ(readFile(got), QByteArray("small first version"));
    auto session = Session::open(iniPath(), QStringLiteral("Admin"), QString());
    EXPECT_EQ(checkIntegrity(*session->db), QStringList());
    // And the check-in can simply be done again.
    item->CheckInFile(QStringLiteral("big"), local, 0);
    EXPECT_EQ(item->LatestVersion(), 2);
    EXPECT_EQ(checkIntegrity(*session->db), QStringList());
}

} // namespace qgt::ss::test
